#include "preference_store.h"

#include "failures.h"

#include <QDateTime>
#include <QFile>

PreferenceStore::PreferenceStore()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("ZELVO"),
                                             QStringLiteral("ZELVO IPTV Player"))) {
    keepBrokenFile();
}

PreferenceStore::PreferenceStore(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {
    keepBrokenFile();
}

PreferenceStore::~PreferenceStore() = default;

QCoro::Task<PreferenceStore*> PreferenceStore::obtain(PreferenceStore* own) {
    if (own)
        co_return own;
    static PreferenceStore* shared = new PreferenceStore();
    co_return shared;
}

// A file that does not parse is read as far as it goes; the first write would replace it, so
// keep a copy of the original beside it first: nothing stored is lost.
void PreferenceStore::keepBrokenFile() {
    (void)m_settings->allKeys(); // QSettings reads lazily; status() is known only after a read
    if (m_settings->status() != QSettings::FormatError ||
        m_settings->format() != QSettings::IniFormat)
        return;
    const QString file = m_settings->fileName();
    QFile::copy(file,
                file + QStringLiteral(".broken-") +
                    QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")));
}

std::optional<QString> PreferenceStore::text(const QString& key) const {
    const QVariant v = m_settings->value(key);
    if (!v.isValid() || v.typeId() == QMetaType::QStringList)
        return std::nullopt;
    return v.toString();
}

std::optional<QStringList> PreferenceStore::textList(const QString& key) const {
    if (!m_settings->contains(key))
        return std::nullopt;
    // An empty list is stored as an invalid value; a one-element list reads back as a text.
    return m_settings->value(key).toStringList();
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
    if (m_settings->status() == QSettings::AccessError)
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

QCoro::Task<> PreferenceStore::clear() {
    m_settings->clear();
    store();
    co_return;
}
