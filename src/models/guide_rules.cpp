#include "guide_rules.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>

#include <algorithm>

namespace {

// A whole number of seconds, written as a number or as digits.
std::optional<qint64> unixSeconds(const boost::json::value* value) {
    if (!value)
        return std::nullopt;
    if (value->is_int64())
        return value->get_int64();
    if (value->is_uint64() && value->get_uint64() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(value->get_uint64());
    if (!value->is_string())
        return std::nullopt;
    const QString text = textForm(*value).trimmed();
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    return ok ? std::optional(seconds) : std::nullopt;
}

// Unix seconds read as an instant; only years a calendar can show.
std::optional<QDateTime> instant(qint64 seconds) {
    constexpr qint64 year9999 = 253402300799;
    if (seconds < 0 || seconds > year9999)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

std::optional<QDateTime> stamp(const ProviderRecord& entry, std::string_view key) {
    const std::optional<qint64> seconds = unixSeconds(recordValue(entry, key));
    return seconds ? instant(*seconds) : std::nullopt;
}

// A text without a zone is the viewer's wall-clock time, in the zone given.
std::optional<QDateTime> isoTime(const boost::json::value* value, const QTimeZone& zone) {
    if (!value)
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(textForm(*value), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.timeSpec() == Qt::LocalTime ? QDateTime(time.date(), time.time(), zone) : time;
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString shownTime(const ProviderRecord& entry, std::string_view key, const QTimeZone& zone) {
    const boost::json::value* value = recordValue(entry, key);
    if (const auto seconds = unixSeconds(value))
        if (const auto time = instant(*seconds))
            return time->toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return textFormOr(entry, {key}, QString());
}

// Short plain words ("Film", "Kids") are valid Base64 too; what they decode to is a few bytes of
// noise: control characters, or more ASCII punctuation than letters. A real title is neither
// (symbols beyond ASCII, an emoji, are a title's own).
bool couldBeTitle(const QString& decoded) {
    qsizetype words = 0, symbols = 0;
    for (const QChar c : decoded) {
        if (c.category() == QChar::Other_Control)
            return false;
        if (c.isLetterOrNumber())
            ++words;
        else if (c.unicode() < 0x80 && !c.isSpace())
            ++symbols;
    }
    return words >= symbols;
}

} // namespace

QString decodeGuideTitle(const boost::json::value* title) {
    const QString text = textForm(title);
    // RFC 4648 with its padding: a plain title rarely has a length that is a multiple of four.
    if (text.size() % 4 != 0)
        return text;
    const auto bytes =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = utf8.decode(*bytes);
    return !utf8.hasError() && couldBeTitle(decoded) ? decoded : text;
}

std::optional<QDateTime> guideTime(const ProviderRecord& entry, std::string_view key,
                                   const QTimeZone& zone) {
    const boost::json::value* value = recordValue(entry, key);
    if (const auto seconds = unixSeconds(value))
        return instant(*seconds);
    return isoTime(value, zone);
}

QString guideRowTimes(const ProviderRecord& entry, const QTimeZone& zone) {
    return shownTime(entry, "start", zone) + QStringLiteral("  \u2013  ") +
           shownTime(entry, "end", zone);
}

std::optional<Catchup> catchupFor(const ProviderRecord& entry, const QDateTime& now,
                                  const QTimeZone& zone) {
    const std::optional<QDateTime> start = guideTime(entry, "start", zone);
    if (!start)
        return std::nullopt;
    // The server's own instants, where it gives them, decide: its wall-clock texts are not the
    // viewer's local time.
    const std::optional<QDateTime> startStamp = stamp(entry, "start_timestamp");
    const std::optional<QDateTime> stopStamp = stamp(entry, "stop_timestamp");
    if (startStamp.value_or(*start) > now)
        return std::nullopt;

    int minutes = 60;
    std::optional<QDateTime> from = start, to = guideTime(entry, "end", zone);
    if (startStamp && stopStamp) {
        from = startStamp;
        to = stopStamp;
    }
    if (to)
        minutes = int(std::clamp<qint64>(from->msecsTo(*to) / 60000, 1, 1440));

    // The address wants the server's wall-clock fields: a text's fields as written (a zoned
    // one's in UTC); Unix seconds have no wall clock of their own, so UTC.
    const QDateTime fields = start->timeSpec() == Qt::TimeZone ? *start : start->toUTC();
    const QDate date = fields.date();
    const QTime time = fields.time();
    return Catchup{QString::number(date.year()) + u'-' + twoDigits(date.month()) + u'-' +
                       twoDigits(date.day()) + u':' + twoDigits(time.hour()) + u'-' +
                       twoDigits(time.minute()),
                   minutes};
}

QString clockForm() {
    // The system's short form decides 12 or 24 hours; some (the C locale's on Qt 6.8) carry
    // seconds, which a time that turns on the minute does not show.
    QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[:.]?s+")));
    return format;
}

namespace {
QString clockText(const QDateTime& at, const QTimeZone& zone) {
    return QLocale::system().toString(at.toTimeZone(zone).time(), clockForm());
}
} // namespace

QString Programme::startText(const QTimeZone& zone) const {
    return clockText(start, zone);
}

QString Programme::times(const QTimeZone& zone) const {
    return clockText(start, zone) + QStringLiteral(" \u2013 ") + clockText(end, zone);
}

double Programme::progress(const QDateTime& at) const {
    const qint64 length = start.msecsTo(end);
    if (length <= 0)
        return 0;
    return std::clamp(double(start.msecsTo(at)) / double(length), 0.0, 1.0);
}

namespace {
// An entry's instants: the server's Unix-second timestamps where it gives both, else its texts.
std::pair<std::optional<QDateTime>, std::optional<QDateTime>> instants(const ProviderRecord& entry,
                                                                       const QTimeZone& zone) {
    std::optional<QDateTime> start = stamp(entry, "start_timestamp");
    std::optional<QDateTime> end = stamp(entry, "stop_timestamp");
    if (start && end)
        return {start, end};
    return {guideTime(entry, "start", zone), guideTime(entry, "end", zone)};
}
} // namespace

NowAndNext nowAndNext(const ProviderRecords& entries, const QDateTime& at, const QTimeZone& zone) {
    NowAndNext found;
    for (const ProviderRecord& entry : entries) {
        const auto [start, end] = instants(entry, zone);
        if (!start || !end || *end <= *start)
            continue;
        if (*start <= at && at < *end) {
            if (!found.now || *start > found.now->start) // the later of two that overlap
                found.now = Programme{decodeGuideTitle(recordValue(entry, "title")), *start, *end};
        } else if (*start > at && (!found.next || *start < found.next->start)) {
            found.next = Programme{decodeGuideTitle(recordValue(entry, "title")), *start, *end};
        }
    }
    return found;
}

bool guideLongOver(const ProviderRecords& entries, const QDateTime& now, const QTimeZone& zone) {
    const QDateTime longAgo = now.addDays(-1);
    bool judged = false;
    for (const ProviderRecord& entry : entries) {
        const auto [start, end] = instants(entry, zone);
        const std::optional<QDateTime> last = end ? end : start;
        if (!last)
            continue;
        if (*last >= longAgo)
            return false;
        judged = true;
    }
    return judged;
}

int rowOnNow(const ProviderRecords& entries, const QDateTime& now, const QTimeZone& zone) {
    int next = -1;
    std::optional<QDateTime> nextStart;
    for (int row = 0; row < int(entries.size()); ++row) {
        const auto [start, end] = instants(entries[size_t(row)], zone);
        if (!start)
            continue;
        if (*start <= now && end && now < *end)
            return row;
        if (*start > now && (!nextStart || *start < *nextStart)) {
            next = row;
            nextStart = start;
        }
    }
    return next;
}

int rowAt(const ProviderRecords& entries, const QDateTime& at, const QTimeZone& zone) {
    for (int row = 0; row < int(entries.size()); ++row) {
        const auto [start, end] = instants(entries[size_t(row)], zone);
        if (start && end && *start <= at && at < *end)
            return row;
    }
    return -1;
}
