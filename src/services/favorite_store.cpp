/*
 * Waits for the preference store, then returns its favourites without repeats; the stored list
 * itself is not changed.
 */
#include "favorite_store.h"

#include "preference_store.h"

namespace {
const QString favoritesKey = QStringLiteral("zelvo.favorites");

QStringList storedSet(const PreferenceStore& prefs) {
    // A missing list reads as empty, not as a failure.
    QStringList set = prefs.textList(favoritesKey).value_or(QStringList());
    set.removeDuplicates(); // keeps each key at its first place
    return set;
}
} // namespace

QCoro::Task<QStringList> FavoriteStore::read() {
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    co_return storedSet(*prefs);
}
