#include "zelvo_credentials.h"

#include "failures.h"

#ifndef ZELVO_PROVIDER_BASE_URL
#error "ZELVO_PROVIDER_BASE_URL must be set by the build"
#endif

QString providerBaseUrl() {
    return QStringLiteral(ZELVO_PROVIDER_BASE_URL);
}

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void appendEscaped(QByteArray& out, unsigned char c) {
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 0xF];
}

// A path segment: characters that may stand in an address path stay as they are; the rest is
// percent-encoded from its UTF-8 bytes. "/", "?", "#" and "%" are encoded too, so that a user
// name, password or id can never change which path, query or fragment the address names.
QByteArray pathSegment(const QString& text) {
    static const QByteArray allowed = QByteArrayLiteral("!$&'()*+,;=:@");
    // "." and ".." are read as "this folder" and "the folder above" (an address keeps no
    // percent-encoded dots): such a user name or password would drop segments from the path.
    if (text == u"." || text == u"..")
        throw FormatFailure(QStringLiteral("No stream address can be made for this account."));
    QByteArray out;
    for (unsigned char c : text.toUtf8()) {
        if (isUnreserved(c) || allowed.contains(char(c)))
            out += char(c);
        else
            appendEscaped(out, c);
    }
    return out;
}

QByteArray baseBytes(const QString& server) {
    QByteArray base = server.toUtf8();
    while (base.endsWith('/'))
        base.chop(1);
    return base;
}

QUrl readAddress(const QByteArray& text) {
    QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw FormatFailure(QStringLiteral("The provider address is not a valid address."));
    return url;
}

} // namespace

QByteArray formEncode(const QString& text) {
    QByteArray out;
    for (unsigned char c : text.toUtf8()) {
        if (isUnreserved(c))
            out += char(c);
        else if (c == ' ')
            out += '+';
        else
            appendEscaped(out, c);
    }
    return out;
}

ZelvoCredentials::ZelvoCredentials(QString username, QString password, QString server)
    : m_username(std::move(username)), m_password(std::move(password)),
      m_server(std::move(server)) {}

QUrl ZelvoCredentials::apiUri(const QueryParameters& extra) const {
    QByteArray text = baseBytes(m_server) + "/player_api.php?username=" + formEncode(m_username) +
                      "&password=" + formEncode(m_password);
    for (const auto& [name, value] : extra)
        text += '&' + formEncode(name) + '=' + formEncode(value);
    return readAddress(text);
}

QUrl ZelvoCredentials::guideUri() const {
    return readAddress(baseBytes(m_server) + "/xmltv.php?username=" + formEncode(m_username) +
                       "&password=" + formEncode(m_password));
}

QUrl ZelvoCredentials::playbackUri(const QString& kind, const QStringList& segments) const {
    QByteArray text = baseBytes(m_server) + '/' + kind.toUtf8() + '/' + pathSegment(m_username) +
                      '/' + pathSegment(m_password);
    for (const auto& segment : segments)
        text += '/' + pathSegment(segment);
    return readAddress(text);
}

QUrl ZelvoCredentials::liveStreamUri(const QString& streamId, const QString& extension) const {
    return playbackUri(QStringLiteral("live"), {streamId + u'.' + extension});
}

QUrl ZelvoCredentials::movieUri(const QString& streamId, const QString& extension) const {
    return playbackUri(QStringLiteral("movie"), {streamId + u'.' + extension});
}

QUrl ZelvoCredentials::seriesUri(const QString& episodeId, const QString& extension) const {
    return playbackUri(QStringLiteral("series"), {episodeId + u'.' + extension});
}

QUrl ZelvoCredentials::catchupUri(const QString& streamId, int durationMinutes,
                                  const QString& start) const {
    return playbackUri(QStringLiteral("timeshift"),
                       {QString::number(durationMinutes), start, streamId + QStringLiteral(".ts")});
}
