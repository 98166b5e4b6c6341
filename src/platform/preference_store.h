#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The persistent key-value store for the user's small local choices (texts, text lists,
// booleans). Reads come from the loaded copy at once; a write changes that copy at once and
// completes when the value is on disk. The registry on Windows, an INI file elsewhere.
class PreferenceStore {
public:
    // The store of this run: loaded at first use and shared, so every read sees every earlier
    // write of the same run. A caller that was handed a store of its own passes it through.
    static QCoro::Task<PreferenceStore*> obtain(PreferenceStore* own = nullptr);

    // A store over one file of its own; for tools and tests that must not touch the user's.
    explicit PreferenceStore(const QString& iniFile);
    ~PreferenceStore();

    std::optional<QString> text(const QString& key) const;
    std::optional<QStringList> textList(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    // Takes in what another running copy of the program stored since this one last looked.
    void reload();

    // Each throws StorageFailure when the value could not be stored lastingly.
    QCoro::Task<> setText(const QString& key, const QString& value);
    QCoro::Task<> setTextList(const QString& key, const QStringList& value);
    QCoro::Task<> setBoolean(const QString& key, bool value);
    QCoro::Task<> remove(const QString& key);
    // Stores every value (a text or a boolean; an invalid one removes its key) in one write: all
    // of them, or, when it throws StorageFailure, none (the values read are the earlier ones).
    QCoro::Task<> setAll(QList<std::pair<QString, QVariant>> values);
    QCoro::Task<> clear();

private:
    PreferenceStore();
    void recoverBrokenFile();
    void store();

    std::unique_ptr<QSettings> m_settings;
};
