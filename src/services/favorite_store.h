#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class PreferenceStore;

// The favourite keys as an ordered set (order of adding; a repeated key counts once, at its
// first place). Keeps nothing in memory: every toggle starts from the stored list, never from
// a page's copy, so two toggles in quick succession both survive.
class FavoriteStore {
public:
    explicit FavoriteStore(PreferenceStore* preferences = nullptr) : m_preferences(preferences) {}

    QCoro::Task<QStringList> read();
    // Removes a present key, adds an absent one at the end; gives the set once it is stored.
    QCoro::Task<QStringList> toggle(QString key);

private:
    PreferenceStore* m_preferences;
};
