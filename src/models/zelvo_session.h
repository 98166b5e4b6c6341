#pragma once

#include "provider_record.h"
#include "zelvo_credentials.h"

// A successful sign-in: the credentials that signed in and the provider's "user_info" object,
// unchanged. Immutable.
class ZelvoSession {
public:
    ZelvoSession(ZelvoCredentials credentials, ProviderRecord userInfo)
        : m_credentials(std::move(credentials)), m_userInfo(std::move(userInfo)) {}

    const ZelvoCredentials& credentials() const { return m_credentials; }
    const ProviderRecord& userInfo() const { return m_userInfo; }

    // The provider's own account name when it gives a non-blank one, else the typed one.
    QString displayName() const;

private:
    ZelvoCredentials m_credentials;
    ProviderRecord m_userInfo;
};
