#pragma once

#include "provider_record.h"
#include "zelvo_credentials.h"

#include <optional>

// A successful sign-in: the credentials that signed in, the provider's "user_info" and
// "server_info" objects unchanged, and how far the server's clock was from this machine's.
// Immutable.
class ZelvoSession {
public:
    // What is read at most: no subscription sells more, and a count stays small.
    static constexpr int maximumStreamBudget = 100;

    ZelvoSession(ZelvoCredentials credentials, ProviderRecord userInfo,
                 ProviderRecord serverInfo = {}, std::optional<qint64> clockAheadSeconds = {})
        : m_credentials(std::move(credentials)), m_userInfo(std::move(userInfo)),
          m_serverInfo(std::move(serverInfo)), m_clockAhead(clockAheadSeconds) {}

    const ZelvoCredentials& credentials() const { return m_credentials; }
    const ProviderRecord& userInfo() const { return m_userInfo; }
    const ProviderRecord& serverInfo() const { return m_serverInfo; }
    // The server's clock minus this machine's at sign-in; none when the server gave no time.
    std::optional<qint64> clockAheadSeconds() const { return m_clockAhead; }

    // Whose playback history this is: the user name at the server, never the password.
    QString historyAccount() const {
        return m_credentials.username() + u'@' + m_credentials.server();
    }

    // The provider's own account name when it gives a non-blank one, else the typed one.
    QString displayName() const;
    // How many streams the account may hold at once: the sign-in answer's `max_connections`,
    // a whole number as a number or a text; missing, anything else, or below 1 reads as 1.
    int streamBudget() const;

private:
    ZelvoCredentials m_credentials;
    ProviderRecord m_userInfo;
    ProviderRecord m_serverInfo;
    std::optional<qint64> m_clockAhead;
};
