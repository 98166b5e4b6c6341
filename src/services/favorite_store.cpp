#include "favorite_store.h"

#include "preference_store.h"

namespace {
const QString favoritesKey = QStringLiteral("zelvo.favorites");

QStringList storedSet(const PreferenceStore& prefs) {
    QStringList set = prefs.textList(favoritesKey).value_or(QStringList());
    set.removeDuplicates(); // keeps each key at its first place
    return set;
}
} // namespace

QCoro::Task<QStringList> FavoriteStore::read() {
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    co_return storedSet(*prefs);
}

QCoro::Task<QStringList> FavoriteStore::toggle(QString key) {
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    // From the file as it is now: another running copy may have toggled one since. No wait
    // between reading the list and handing the new one to the store.
    prefs->reload();
    QStringList set = storedSet(*prefs);
    if (!set.removeOne(key))
        set.append(key);
    co_await prefs->setTextList(favoritesKey, set);
    co_return set;
}
