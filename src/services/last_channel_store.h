#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class PreferenceStore;

// The live channel watched last and the list it was watched from: where the live page opens
// when the program starts with the last channel.
struct LastChannel {
    enum class List { All, Favorites, Category };
    QString streamId;
    List list = List::All;
    QString categoryId; // of List::Category
};

// Keeps one account's last channel, the account's that watched last: another account's sign-in
// finds none, so that a channel of one provider's list never starts on another's. The account
// is the user name at the server, never the password.
class LastChannelStore {
public:
    explicit LastChannelStore(PreferenceStore* preferences = nullptr)
        : m_preferences(preferences) {}

    // None when the account has none, or what is stored is not one.
    QCoro::Task<std::optional<LastChannel>> read(QString account);
    // Throws StorageFailure when it could not be stored.
    QCoro::Task<> save(QString account, LastChannel channel);

private:
    PreferenceStore* m_preferences;
};
