// Address building: any user name, password and id either makes no address or makes one that
// reads back to the same scheme, host and port, the expected number of path segments (none of
// them a dot segment), and each of the three unchanged.
#include "failures.h"
#include "zelvo_credentials.h"

#include <QHash>
#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {
void check(bool ok) {
    if (!ok)
        __builtin_trap();
}
QString segmentText(const QString& encoded) {
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    if (parts.size() < 3)
        return 0;
    const QString user = QString::fromUtf8(parts[0]);
    const QString password = QString::fromUtf8(parts[1]);
    const QString id = QString::fromUtf8(parts[2]);
    const ZelvoCredentials credentials(user, password, QStringLiteral("http://provider.test:8080"));
    const auto playback = [&](const QUrl& url, const QStringList& rest) {
        check(url.scheme() == u"http" && url.host() == u"provider.test" && url.port() == 8080);
        check(!url.hasQuery() && !url.hasFragment());
        const QStringList segments = url.path(QUrl::FullyEncoded).split(u'/');
        check(segments.size() == 4 + rest.size()); // "", kind, user, password, rest...
        for (const QString& segment : segments.mid(1))
            check(segment != u"." && segment != u"..");
        check(segmentText(segments[2]) == user && segmentText(segments[3]) == password);
        for (qsizetype i = 0; i < rest.size(); ++i)
            check(segmentText(segments[4 + i]) == rest[i]);
    };
    try {
        playback(credentials.liveStreamUri(id), {id + QStringLiteral(".ts")});
        playback(credentials.movieUri(id, QStringLiteral("mkv")), {id + QStringLiteral(".mkv")});
        playback(credentials.seriesUri(id, id), {id + u'.' + id});
        playback(
            credentials.catchupUri(id, 90, QStringLiteral("2024-03-03:07-05")),
            {QStringLiteral("90"), QStringLiteral("2024-03-03:07-05"), id + QStringLiteral(".ts")});
    } catch (const FormatFailure&) {
    }
    try {
        const QUrl api = credentials.apiUri({{QStringLiteral("series_id"), id}});
        check(api.scheme() == u"http" && api.host() == u"provider.test" &&
              api.path() == u"/player_api.php" && !api.hasFragment());
        // Read back from the bytes as sent: form encoding writes a space as "+" and a "+" as
        // "%2B". (Qt's own query decoding keeps some valid characters, such as noncharacters,
        // percent-encoded, so it cannot be the judge.)
        QHash<QString, QString> values;
        const QStringList items = api.query(QUrl::FullyEncoded).split(u'&');
        check(items.size() == 3);
        for (const QString& item : items) {
            const qsizetype equals = item.indexOf(u'=');
            check(equals > 0);
            values.insert(item.left(equals), segmentText(item.mid(equals + 1).replace(u'+', u' ')));
        }
        check(values.value(QStringLiteral("username")) == user);
        check(values.value(QStringLiteral("password")) == password);
        check(values.value(QStringLiteral("series_id")) == id);
    } catch (const FormatFailure&) {
    }
    return 0;
}
