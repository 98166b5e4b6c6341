#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

class PreferenceStore;

// The on/off preferences, the other choices of the settings page and the label language. Keeps
// nothing in memory: every call goes to the preference store, so any number of instances may exist
// side by side.
class AppSettings {
public:
    explicit AppSettings(PreferenceStore* preferences = nullptr) : m_preferences(preferences) {}

    // The value under "zelvo." + name; `fallback` (on) when nothing is stored.
    QCoro::Task<bool> boolean(QString name, bool fallback = true);
    QCoro::Task<> setBoolean(QString name, bool value);
    // The text under "zelvo." + name; `fallback` when nothing is stored.
    QCoro::Task<QString> text(QString name, QString fallback);
    QCoro::Task<> setText(QString name, QString value);
    // The stored code as it is, even one without labels of its own; "en" when none is stored.
    QCoro::Task<QString> language();
    QCoro::Task<> setLanguage(QString code);

private:
    PreferenceStore* m_preferences;
};

// The label for `key` in `language`; English when that language lacks it; the key itself when
// English lacks it too.
QString zelvoText(const QString& language, const QString& key);

struct ZelvoLanguage {
    QString code;
    QString name; // in its own language
};

// The languages offered, in the order of the settings page's drop-down.
const QList<ZelvoLanguage>& zelvoLanguages();
