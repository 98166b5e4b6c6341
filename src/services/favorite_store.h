#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class PreferenceStore;

// The favourites as the program kept them before each account had its own lists: keys
// ("live:" and a channel's id) in the preferences, in the order of marking (a repeated key counts
// once, at its first place). Only read now, for the live page to take them into the account's
// lists (OwnLists::favoritesAdopted); they are left in the file for any other account.
class FavoriteStore {
public:
    explicit FavoriteStore(PreferenceStore* preferences = nullptr) : m_preferences(preferences) {}

    QCoro::Task<QStringList> read();

private:
    PreferenceStore* m_preferences;
};
