#include "credential_store.h"

#include "preference_store.h"
#include "secret_store.h"

namespace {
const QString usernameKey = QStringLiteral("zelvo.username");
const QString passwordKey = QStringLiteral("zelvo.password");

SecretStore& defaultSecrets() {
    static SecretStore store;
    return store;
}
} // namespace

CredentialStore::CredentialStore() : m_secrets(&defaultSecrets()) {}

CredentialStore::CredentialStore(PreferenceStore* preferences, SecretStore* secrets)
    : m_preferences(preferences), m_secrets(secrets) {}

// Each operation copies the store pointers before its first wait: the CredentialStore may be
// gone (its page closed) before the operation ends.

QCoro::Task<std::optional<ZelvoCredentials>> CredentialStore::read() {
    SecretStore* secrets = m_secrets;
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    const auto username = prefs->text(usernameKey);

    // Older runs kept the password in the preference file: move it into the vault once.
    if (const auto legacy = prefs->text(passwordKey)) {
        if (!co_await secrets->read(passwordKey))
            co_await secrets->write(passwordKey, *legacy);
        co_await prefs->remove(passwordKey);
    }

    const auto password = co_await secrets->read(passwordKey);
    if (!username || !password)
        co_return std::nullopt;
    co_return ZelvoCredentials(*username, *password);
}

QCoro::Task<> CredentialStore::save(ZelvoCredentials credentials) {
    SecretStore* secrets = m_secrets;
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    // The remembered pair is broken first: were the vault to fail after a new user name was
    // stored, the next start would pair that name with the previous user's password.
    co_await prefs->remove(usernameKey);
    co_await secrets->write(passwordKey, credentials.password());
    co_await prefs->setText(usernameKey, credentials.username());
    if (prefs->text(passwordKey))
        co_await prefs->remove(passwordKey);
}

// The user name goes first, so that a vault that fails leaves nothing a later start could pair
// with the password. Each store is tried whatever the other did; the vault's failure is the one
// reported, as the password is what must not stay behind.
QCoro::Task<> CredentialStore::clear() {
    SecretStore* secrets = m_secrets;
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    std::exception_ptr preferencesFailure;
    try {
        co_await prefs->remove(usernameKey);
        if (prefs->text(passwordKey))
            co_await prefs->remove(passwordKey);
    } catch (...) {
        preferencesFailure = std::current_exception();
    }
    co_await secrets->remove(passwordKey);
    if (preferencesFailure)
        std::rethrow_exception(preferencesFailure);
}
