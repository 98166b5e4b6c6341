#pragma once

#include "zelvo_credentials.h"

#include <QCoro/QCoroTask>

#include <optional>

class PreferenceStore;
class SecretStore;

// Remembers the credentials between runs: the user name in the preference store, the password
// in the operating system's secret store. No state of its own; failures of either store reach
// the caller unchanged.
class CredentialStore {
public:
    CredentialStore();
    // Stores for tests: a preference store of their own and a secret store with a short limit.
    CredentialStore(PreferenceStore* preferences, SecretStore* secrets);

    // Nothing unless both values are remembered (an empty text counts as remembered).
    QCoro::Task<std::optional<ZelvoCredentials>> read();
    QCoro::Task<> save(ZelvoCredentials credentials);
    // Tries both stores; a SecretStoreFailure means the password may still be in the vault.
    QCoro::Task<> clear();

private:
    PreferenceStore* m_preferences = nullptr;
    SecretStore* m_secrets = nullptr;
};
