#include "preference_store.h"

#include "failures.h"

#include <QFile>
#include <QSaveFile>

// The user's own preferences: an INI file under the user's configuration folder, on Windows the
// registry key "HKCU\Software\ZELVO\ZELVO IPTV Player" (never one of the installer's keys: its
// uninstaller deletes those whole).
PreferenceStore::PreferenceStore()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("ZELVO"),
                                             QStringLiteral("ZELVO IPTV Player"))) {
    recoverBrokenFile();
}

PreferenceStore::PreferenceStore(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {
    recoverBrokenFile();
}

PreferenceStore::~PreferenceStore() = default;

QCoro::Task<PreferenceStore*> PreferenceStore::obtain(PreferenceStore* own) {
    if (own)
        co_return own;
    static PreferenceStore* shared = new PreferenceStore();
    co_return shared;
}

// A file that does not parse is read as far as it goes. One copy of the original is kept beside
// it (without a password line an old version may have left in it), and what could be read is
// written back as a clean file: QSettings reports only its first error, so a store that stayed
// in its load error would never report a later failed write.
void PreferenceStore::recoverBrokenFile() {
    (void)m_settings->allKeys(); // QSettings reads lazily; status() is known only after a read
    if (m_settings->status() != QSettings::FormatError ||
        m_settings->format() != QSettings::IniFormat)
        return;
    const QString file = m_settings->fileName();
    QByteArray text;
    {
        // Closed before the file is replaced: Windows neither removes nor replaces an open file.
        QFile original(file);
        if (!original.open(QIODevice::ReadOnly))
            return;
        text = original.readAll();
    }
    QByteArray copy;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray key = line.left(line.indexOf('=')).trimmed();
        if (line.contains('=') && key.endsWith("password"))
            continue;
        copy += line + '\n';
    }
    QSaveFile kept(file + QStringLiteral(".broken"));
    if (kept.open(QIODevice::WriteOnly)) {
        kept.write(copy);
        kept.commit();
    }

    QList<std::pair<QString, QVariant>> values;
    for (const QString& key : m_settings->allKeys())
        values.append({key, m_settings->value(key)});
    m_settings.reset();
    QFile::remove(file);
    m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    for (const auto& [key, value] : values)
        m_settings->setValue(key, value);
    m_settings->sync();
}

// A value of another kind than the one asked for (a list, bytes, any other stored type) reads
// as absent, as does one that no write of ours could have left.
std::optional<QString> PreferenceStore::text(const QString& key) const {
    const QVariant v = m_settings->value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<QStringList> PreferenceStore::textList(const QString& key) const {
    if (!m_settings->contains(key))
        return std::nullopt;
    const QVariant v = m_settings->value(key);
    // An empty list is stored as an invalid value; a one-element list reads back as a text.
    if (!v.isValid())
        return QStringList();
    if (v.typeId() != QMetaType::QStringList && v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toStringList();
}

void PreferenceStore::reload() {
    m_settings->sync();
}

std::optional<bool> PreferenceStore::boolean(const QString& key) const {
    const QVariant v = m_settings->value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().toLower();
    if (t == u"true")
        return true;
    if (t == u"false")
        return false;
    return std::nullopt; // absent, or something no write of ours left: read as absent
}

void PreferenceStore::store() {
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw StorageFailure(QStringLiteral("The settings could not be saved."));
}

QCoro::Task<> PreferenceStore::setText(const QString& key, const QString& value) {
    m_settings->setValue(key, value);
    store();
    co_return;
}

QCoro::Task<> PreferenceStore::setTextList(const QString& key, const QStringList& value) {
    m_settings->setValue(key, value);
    store();
    co_return;
}

QCoro::Task<> PreferenceStore::setBoolean(const QString& key, bool value) {
    m_settings->setValue(key, value);
    store();
    co_return;
}

QCoro::Task<> PreferenceStore::remove(const QString& key) {
    m_settings->remove(key);
    store();
    co_return;
}

QCoro::Task<> PreferenceStore::setAll(QList<std::pair<QString, QVariant>> values) {
    QList<std::pair<QString, QVariant>> before;
    for (const auto& [key, value] : values) {
        before.append({key, m_settings->value(key)});
        if (value.isValid())
            m_settings->setValue(key, value);
        else
            m_settings->remove(key);
    }
    try {
        store();
    } catch (const StorageFailure&) {
        // The file was not replaced (QSettings writes a new one and renames it): only the loaded
        // copy is to be put back.
        for (const auto& [key, value] : before) {
            if (value.isValid())
                m_settings->setValue(key, value);
            else
                m_settings->remove(key);
        }
        throw;
    }
    co_return;
}

// The copy of a damaged file holds what that file held (the user name, the favourites): a
// clear that left it would keep them.
QCoro::Task<> PreferenceStore::clear() {
    const QString brokenCopy = m_settings->fileName() + QStringLiteral(".broken");
    const bool copyGone = QFile::remove(brokenCopy) || !QFile::exists(brokenCopy);
    m_settings->clear();
    store();
    if (!copyGone)
        throw StorageFailure(QStringLiteral("The settings could not be saved."));
    co_return;
}
