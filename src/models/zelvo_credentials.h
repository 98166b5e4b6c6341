#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// The provider server base address this build talks to (scheme, host and port).
QString providerBaseUrl();

using QueryParameters = QList<QPair<QString, QString>>;

// The user's credentials and every address built from them. Immutable. The server address
// travels with the credentials so that every request and stream of one session goes to the
// same server; it is the build's provider address unless a caller (a test, the demo) names
// another.
class ZelvoCredentials {
public:
    ZelvoCredentials(QString username, QString password, QString server = providerBaseUrl());

    const QString& username() const { return m_username; }
    const QString& password() const { return m_password; }
    const QString& server() const { return m_server; }

    // Every builder throws FormatFailure when the joined text cannot be read as an address.
    QUrl apiUri(const QueryParameters& extra = {}) const;
    // The provider's whole programme guide (XMLTV).
    QUrl guideUri() const;
    QUrl liveStreamUri(const QString& streamId,
                       const QString& extension = QStringLiteral("ts")) const;
    QUrl movieUri(const QString& streamId, const QString& extension) const;
    QUrl seriesUri(const QString& episodeId, const QString& extension) const;
    QUrl catchupUri(const QString& streamId, int durationMinutes, const QString& start) const;

    bool operator==(const ZelvoCredentials&) const = default;

private:
    QUrl playbackUri(const QString& kind, const QStringList& segments) const;

    QString m_username;
    QString m_password;
    QString m_server;
};

// Form encoding of a query name or value: UTF-8, unreserved bytes kept, space as "+", every
// other byte as %XX.
QByteArray formEncode(const QString& text);
