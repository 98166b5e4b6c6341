/*
 * Reads the "episodes" value of a series answer into sorted seasons and picks the texts of single
 * episodes. seasonsOf takes an object or a list of lists, copies the episode records so that the
 * result can outlive the answer, and sorts with seasonBefore, which parses both keys with
 * wholeNumber and weighs them with compare. The episode functions each read one record through
 * textFormOr, so a missing or null value falls through to the next choice.
 */
#include "series_rules.h"

#include <algorithm>

namespace {

// A whole number written with an optional sign and decimal digits, white space around it
// ignored; any number of digits, so that no key is too long to compare.
struct WholeNumber {
    bool negative = false;
    QStringView digits; // without leading zeros; empty for zero
};

// The digits are a view into `key`, so the result must not outlive that string. " -007" gives
// negative with digits "7"; "+" alone and "1a" give nothing.
std::optional<WholeNumber> wholeNumber(const QString& key) {
    QStringView text = QStringView(key).trimmed();
    WholeNumber number;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        number.negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    while (!text.isEmpty() && text.front() == u'0')
        text = text.mid(1);
    number.digits = text;
    if (text.isEmpty())
        number.negative = false; // -0 is 0
    return number;
}

// -1, 0 or 1 as a is below, equal to or above b.
int compare(const WholeNumber& a, const WholeNumber& b) {
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    // With leading zeros gone, the longer number is the larger, and at equal length character
    // order is number order. The sign then turns the result round: for -10 and -9 the magnitude is
    // 1 and the answer -1.
    int magnitude = 0;
    if (a.digits.size() != b.digits.size())
        magnitude = a.digits.size() < b.digits.size() ? -1 : 1;
    else
        magnitude = std::clamp(a.digits.compare(b.digits), -1, 1);
    return a.negative ? -magnitude : magnitude;
}

// A season that is not a list gives no episodes, but seasonsOf still keeps it.
ProviderRecords objectsIn(const boost::json::value& season) {
    ProviderRecords episodes;
    if (const auto* list = season.if_array())
        for (const boost::json::value& item : *list)
            if (item.is_object())
                episodes.push_back(ownedCopy(item.get_object()));
    return episodes;
}

} // namespace

bool seasonBefore(const QString& a, const QString& b) {
    const std::optional<WholeNumber> x = wholeNumber(a);
    const std::optional<WholeNumber> y = wholeNumber(b);
    if (x && y)
        return compare(*x, *y) < 0;
    // Exactly one key is a number here, so `a` goes first just when it is that one: "2" before
    // "Specials".
    if (x || y)
        return bool(x);
    return a < b; // QString compares by UTF-16 code unit
}

std::optional<std::vector<Season>> seasonsOf(const ProviderRecord& answer) {
    const boost::json::value* episodes = recordValue(answer, "episodes");
    if (!episodes)
        return std::nullopt;
    std::vector<Season> seasons;
    if (const auto* byKey = episodes->if_object()) {
        for (const auto& entry : *byKey)
            seasons.push_back({QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())),
                               objectsIn(entry.value())});
    } else if (const auto* list = episodes->if_array()) {
        // One element that is not a list rejects the whole answer, so a flat list of episodes is
        // not taken for seasons.
        if (list->empty() ||
            !std::all_of(list->begin(), list->end(), [](const auto& v) { return v.is_array(); }))
            return std::nullopt;
        for (size_t i = 0; i < list->size(); ++i)
            seasons.push_back({QString::number(i), objectsIn((*list)[i])});
    } else {
        return std::nullopt;
    }
    if (seasons.empty())
        return std::nullopt;
    // Keys "10", "Specials", "2" come out as "2", "10", "Specials".
    std::stable_sort(seasons.begin(), seasons.end(),
                     [](const Season& a, const Season& b) { return seasonBefore(a.key, b.key); });
    return seasons;
}

QString episodeNumberLine(const ProviderRecord& episode) {
    // 5 and "5" both give "Episode 5", while 5.0 gives "Episode 5.0".
    return QStringLiteral("Episode ") + textFormOr(episode, {"episode_num"}, QString());
}

QString episodeRowTitle(const ProviderRecord& episode) {
    return textFormOr(episode, {"title", "name"}, episodeNumberLine(episode));
}

QString episodePlayTitle(const ProviderRecord& episode) {
    return textFormOr(episode, {"title", "name"}, QStringLiteral("Episode"));
}

QString episodeId(const ProviderRecord& episode) {
    return textFormOr(episode, {"id", "stream_id"}, QString());
}

QString episodeExtension(const ProviderRecord& episode) {
    const QString extension = textFormOr(episode, {"container_extension"}, QString());
    // textFormOr lets an empty text through as present, so it is caught here together with the
    // empty fallback.
    return extension.isEmpty() ? QStringLiteral("mp4") : extension;
}
