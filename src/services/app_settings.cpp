/*
 * Loads and saves preferences through a store obtained anew in each call, and supplies the
 * translated labels and the list of languages on offer. The two halves meet only in the language
 * code: a caller awaits the stored code and passes it to the label lookup, which reads a built-in
 * table and never waits. Reads take their value directly once the store is there, while writes
 * also await the store's own write.
 */
#include "app_settings.h"

#include "preference_store.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {
// The prefix goes on here, so callers pass the bare name: "clock" becomes "zelvo.clock".
QString storedKey(const QString& name) {
    return QStringLiteral("zelvo.") + name;
}
// The same key storedKey("language") would give, so text() or setText() called with the name
// "language" reaches this very entry.
const QString languageKey = QStringLiteral("zelvo.language");
} // namespace

// The parameters are copies because the coroutine may suspend before using them, when a caller's
// temporary could be gone.
QCoro::Task<bool> AppSettings::boolean(QString name, bool fallback) {
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    // The fallback replaces only a missing value: a stored false stays false even with a fallback
    // of true.
    co_return prefs->boolean(storedKey(name)).value_or(fallback);
}

QCoro::Task<> AppSettings::setBoolean(QString name, bool value) {
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    // Awaited so that the task ends after the write, and an exception from it reaches whoever
    // awaits this task.
    co_await prefs->setBoolean(storedKey(name), value);
}

QCoro::Task<QString> AppSettings::text(QString name, QString fallback) {
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    co_return prefs->text(storedKey(name)).value_or(fallback);
}

QCoro::Task<> AppSettings::setText(QString name, QString value) {
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    co_await prefs->setText(storedKey(name), value);
}

QCoro::Task<QString> AppSettings::language() {
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    co_return prefs->text(languageKey).value_or(QStringLiteral("en"));
}

// The code is not checked against zelvoLanguages(); one without a table entry gets English labels
// from zelvoText.
QCoro::Task<> AppSettings::setLanguage(QString code) {
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    co_await prefs->setText(languageKey, code);
}

QString zelvoText(const QString& language, const QString& key) {
    using Table = QHash<QString, QHash<QString, QString>>;
    // Built once, on the first call. A new key needs at least an "en" text, or the key itself is
    // shown.
    static const Table table = {
        {u"en"_s,
         {{u"live"_s, u"Live TV"_s},
          {u"guide"_s, u"TV Guide"_s},
          {u"movies"_s, u"Movies"_s},
          {u"series"_s, u"Series"_s},
          {u"recordings"_s, u"Recordings"_s},
          {u"favorites"_s, u"Favorites"_s},
          {u"settings"_s, u"Settings"_s},
          {u"logout"_s, u"Log out"_s},
          {u"account"_s, u"ZELVO IPTV account"_s},
          {u"language"_s, u"Language"_s}}},
        {u"bs"_s,
         {{u"live"_s, u"TV uživo"_s},
          {u"guide"_s, u"TV vodič"_s},
          {u"movies"_s, u"Filmovi"_s},
          {u"series"_s, u"Serije"_s},
          {u"recordings"_s, u"Snimke"_s},
          {u"favorites"_s, u"Favoriti"_s},
          {u"settings"_s, u"Postavke"_s},
          {u"logout"_s, u"Odjava"_s},
          {u"account"_s, u"ZELVO IPTV račun"_s},
          {u"language"_s, u"Jezik"_s}}},
        {u"de"_s,
         {{u"live"_s, u"Live-TV"_s},
          {u"guide"_s, u"TV-Programm"_s},
          {u"movies"_s, u"Filme"_s},
          {u"series"_s, u"Serien"_s},
          {u"recordings"_s, u"Aufnahmen"_s},
          {u"favorites"_s, u"Favoriten"_s},
          {u"settings"_s, u"Einstellungen"_s},
          {u"logout"_s, u"Abmelden"_s},
          {u"account"_s, u"ZELVO IPTV-Konto"_s},
          {u"language"_s, u"Sprache"_s}}},
        {u"sl"_s,
         {{u"live"_s, u"TV v živo"_s},
          {u"guide"_s, u"TV-spored"_s},
          {u"movies"_s, u"Filmi"_s},
          {u"series"_s, u"Serije"_s},
          {u"recordings"_s, u"Posnetki"_s},
          {u"favorites"_s, u"Priljubljene"_s},
          {u"settings"_s, u"Nastavitve"_s},
          {u"logout"_s, u"Odjava"_s},
          {u"account"_s, u"Račun ZELVO IPTV"_s},
          {u"language"_s, u"Jezik"_s}}},
        {u"it"_s,
         {{u"live"_s, u"TV in diretta"_s},
          {u"guide"_s, u"Guida TV"_s},
          {u"movies"_s, u"Film"_s},
          {u"series"_s, u"Serie"_s},
          {u"recordings"_s, u"Registrazioni"_s},
          {u"favorites"_s, u"Preferiti"_s},
          {u"settings"_s, u"Impostazioni"_s},
          {u"logout"_s, u"Esci"_s},
          {u"account"_s, u"Account ZELVO IPTV"_s},
          {u"language"_s, u"Lingua"_s}}},
    };
    // A missing language and a missing key both fall through to English: "fr" with "movies" gives
    // "Movies".
    if (auto texts = table.constFind(language); texts != table.cend())
        if (auto text = texts->constFind(key); text != texts->cend())
            return *text;
    // On a const QHash this lookup inserts nothing and returns a copy, which the reference keeps
    // alive until the function ends.
    const auto& english = table[u"en"_s];
    return english.value(key, key);
}

// Each code here has its own block in zelvoText's table; keep the two in step when adding a
// language.
const QList<ZelvoLanguage>& zelvoLanguages() {
    static const QList<ZelvoLanguage> languages = {
        {u"en"_s, u"English"_s},  {u"bs"_s, u"Bosanski / Hrvatski / Srpski"_s},
        {u"de"_s, u"Deutsch"_s},  {u"sl"_s, u"Slovenščina"_s},
        {u"it"_s, u"Italiano"_s},
    };
    return languages;
}
