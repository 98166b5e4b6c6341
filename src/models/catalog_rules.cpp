/*
 * Turns provider records, whose fields may be missing, into the texts cards and players show, and
 * a page width into grid columns and tile size. The text functions fall back field by field to a
 * fixed label or an empty string. The tile width is computed from the column count, so both must
 * use the same padding and spacing.
 */
#include "catalog_rules.h"

#include <cmath>

QString posterText(const ProviderRecord& item) {
    if (const auto* icon = recordValue(item, "stream_icon"))
        return textForm(*icon);
    return textFormOr(item, {"cover"}, QString());
}

bool isImageAddress(const QString& text) {
    return text.startsWith(u"http");
}

QString channelLogo(const ProviderRecord& channel) {
    const QString text = textFormOr(channel, {"stream_icon"}, QString());
    return isImageAddress(text) ? text : QString();
}

QString channelNumber(const ProviderRecord& channel) {
    return recordValue(channel, "num") ? textForm(channel, "num") : QString();
}

QString channelTitle(const ProviderRecord& channel) {
    return textFormOr(channel, {"name"}, QStringLiteral("Live TV"));
}

// Compares the JSON values, not their text forms: the number 12 and the string "12" are different
// ids here.
bool sameStreamId(const ProviderRecord& a, const ProviderRecord& b) {
    const boost::json::value* x = recordValue(a, "stream_id");
    const boost::json::value* y = recordValue(b, "stream_id");
    if (!x || !y)
        return !x && !y;
    return *x == *y;
}

double catalogTileWidth(double width) {
    const double inner = width - 2 * catalogPadding;
    if (!(inner > 0) || !std::isfinite(inner))
        return 0;
    const int columns = catalogColumns(width);
    // At width 1000, five columns have four gaps: (952 - 56) / 5 = 179.2.
    return std::max(0.0, (inner - catalogSpacing * (columns - 1)) / columns);
}

QString itemName(const ProviderRecord& item) {
    return textFormOr(item, {"name", "title"}, QString());
}

QString cardName(const ProviderRecord& item) {
    return textFormOr(item, {"name", "title"}, QStringLiteral("Bez naziva"));
}

int catalogColumns(double width) {
    constexpr double widestTile = 210;
    const double inner = width - 2 * catalogPadding;
    // The negated test also catches NaN. Infinity must stop here too, since converting it to int
    // below is undefined.
    if (!(inner > 0) || !std::isfinite(inner))
        return 1;
    // At width 1000 the inner width is 952, and 952 / 224 = 4.25 rounds up to 5.
    return std::max(1, int(std::ceil(inner / (widestTile + catalogSpacing))));
}

bool movieOffered(const ProviderRecord& info) {
    for (const char* key : {"movie_data", "info"}) {
        const boost::json::value* part = recordValue(info, key);
        // An empty object, or a value of another kind such as an array, does not count.
        if (part && part->is_object() && !part->get_object().empty())
            return true;
    }
    return false;
}
