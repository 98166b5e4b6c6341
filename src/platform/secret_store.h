#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// The operating system's credential vault (Credential Manager, Keychain, Secret Service),
// never a plaintext fallback. Each operation throws SecretStoreFailure when the vault is missing,
// refuses, or does not answer in time: a locked keyring may otherwise wait on a prompt forever.
// The default limit leaves a person time to answer the keyring's own unlock prompt.
class SecretStore {
public:
    explicit SecretStore(std::chrono::milliseconds timeLimit = std::chrono::seconds(30));
    virtual ~SecretStore() = default;

    // Nothing when no entry has that name. Virtual for tests that need a vault that fails.
    virtual QCoro::Task<std::optional<QString>> read(QString name);
    virtual QCoro::Task<> write(QString name, QString secret);
    // Removing an entry that is not there succeeds.
    virtual QCoro::Task<> remove(QString name);

private:
    std::chrono::milliseconds m_timeLimit;
};
