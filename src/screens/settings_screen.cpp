#include "settings_screen.h"

#include "image_cache.h"
#include "preference_store.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {
const QString languageKey = u"zelvo.language"_s;
constexpr auto noticeTime = std::chrono::seconds(4);
} // namespace

SettingsScreenState::SettingsScreenState(QObject* parent) : QObject(parent) {
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(noticeTime);
    connect(&m_noticeTimer, &QTimer::timeout, this, [this] { showNotice(QString()); });
}

void SettingsScreenState::setStores(PreferenceStore* preferences, CredentialStore credentials) {
    m_preferences = preferences;
    m_credentials = credentials;
}

void SettingsScreenState::setNavigator(Navigator* navigator) {
    if (m_navigator == navigator)
        return;
    m_navigator = navigator;
    emit navigatorChanged();
}

void SettingsScreenState::setBusy(bool on) {
    if (m_busy == on)
        return;
    m_busy = on;
    emit busyChanged();
}

void SettingsScreenState::showNotice(const QString& text) {
    if (!text.isEmpty())
        m_noticeTimer.start(); // a second notice is shown for its own four seconds
    if (m_notice == text)
        return;
    m_notice = text;
    emit noticeChanged();
}

bool* SettingsScreenState::valueOf(const QString& name) {
    if (name == u"autoplay")
        return &m_autoplay;
    if (name == u"resume")
        return &m_resume;
    if (name == u"hardware")
        return &m_hardware;
    if (name == u"subtitles")
        return &m_subtitles;
    if (name == u"clock")
        return &m_clock;
    return nullptr;
}

QCoro::Task<> SettingsScreenState::load() {
    QPointer<SettingsScreenState> self(this);
    AppSettings settings(m_preferences);
    static const std::array names = {u"autoplay"_s, u"resume"_s, u"hardware"_s, u"subtitles"_s,
                                     u"clock"_s};
    std::array<QCoro::Task<bool>, names.size()> reads = {
        settings.boolean(names[0]), settings.boolean(names[1]), settings.boolean(names[2]),
        settings.boolean(names[3]), settings.boolean(names[4])};
    std::array<bool, names.size()> values{};
    try {
        for (size_t i = 0; i < names.size(); ++i)
            values[i] = co_await std::move(reads[i]);
    } catch (...) {
        co_return; // the switches stay on; nothing is shown
    }
    if (!self)
        co_return;
    for (size_t i = 0; i < names.size(); ++i)
        *valueOf(names[i]) = values[i];
    emit switchesChanged();
}

namespace {
// Not waited for; a failed write leaves the stored value as it was and says nothing.
QCoro::Task<> storeSwitch(PreferenceStore* preferences, QString name, bool value) {
    try {
        co_await AppSettings(preferences).setBoolean(name, value);
    } catch (...) {
    }
}
} // namespace

void SettingsScreenState::_toggle(const QString& name) {
    bool* value = valueOf(name);
    if (!value)
        return;
    *value = !*value;
    emit switchesChanged();
    storeSwitch(m_preferences, name, *value);
}

QCoro::Task<> SettingsScreenState::chooseLanguage(QString code) {
    if (code.isEmpty())
        co_return;
    QPointer<SettingsScreenState> self(this);
    bool stored = false;
    try {
        co_await AppSettings(m_preferences).setLanguage(code);
        stored = true;
    } catch (...) {
        // the shell is not told: every label stays as it was
    }
    if (!self)
        co_return;
    if (stored)
        emit languageChosen(code);
    emit languageChoiceSettled();
}

QCoro::Task<> SettingsScreenState::clearLocalCache() {
    if (m_busy)
        co_return;
    QPointer<SettingsScreenState> self(this);
    CredentialStore credentials = m_credentials; // the page may go while a step runs
    setBusy(true);
    bool done = false;
    try {
        PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
        const std::optional<QString> language = prefs->text(languageKey);
        co_await prefs->clear();
        co_await credentials.clear();
        if (language)
            co_await prefs->setText(languageKey, *language);
        // The row promises images too: the posters and logos kept on disk go as well.
        done = ImageCache::clear();
    } catch (...) {
        // a failed step ends the rest; nothing is shown
    }
    if (!self)
        co_return;
    setBusy(false);
    if (done)
        showNotice(u"Local cache cleared"_s);
}

QCoro::Task<> SettingsScreenState::logout() {
    if (m_busy)
        co_return;
    QPointer<SettingsScreenState> self(this);
    CredentialStore credentials = m_credentials;
    setBusy(true);
    try {
        co_await credentials.clear();
    } catch (...) {
        if (self)
            setBusy(false); // still signed in, on this page
        co_return;
    }
    if (!self)
        co_return;
    if (m_navigator)
        m_navigator->clearAndShow(u"LoginScreen"_s, {});
    // The page stays busy-looking while it leaves.
}
