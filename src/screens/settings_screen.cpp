#include "settings_screen.h"

#include "failures.h"
#include "guide_keeper.h"
#include "history_store.h"
#include "image_cache.h"
#include "preference_store.h"

using namespace Qt::StringLiterals;

namespace {
const QString languageKey = u"zelvo.language"_s;
// Kept through a clear as the language is: clearing the cache is no way around the PIN.
const QString pinKeys[] = {u"zelvo.parentalPin"_s, u"zelvo.parentalTries"_s};
constexpr auto noticeTime = std::chrono::seconds(4);
} // namespace

SettingsScreenState::SettingsScreenState(QObject* parent)
    : QObject(parent), m_settings(ZelvoSettings::shared()) {
    connect(m_settings, &ZelvoSettings::changed, this, &SettingsScreenState::switchesChanged);
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(noticeTime);
    connect(&m_noticeTimer, &QTimer::timeout, this, [this] { showNotice(QString()); });
}

void SettingsScreenState::setStores(PreferenceStore* preferences, CredentialStore credentials) {
    m_preferences = preferences;
    m_credentials = credentials;
    disconnect(m_settings, nullptr, this, nullptr);
    m_settings = new ZelvoSettings(preferences, this);
    connect(m_settings, &ZelvoSettings::changed, this, &SettingsScreenState::switchesChanged);
}

void SettingsScreenState::setSession(const SessionValue& session) {
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
    disconnect(ownListStore(), nullptr, this, nullptr);
    connect(ownListStore(), &OwnListStore::changed, this, [this](const QString& account) {
        if (m_session.isValid() &&
            (account.isEmpty() || account == m_session.session().historyAccount()))
            readHidden();
    });
    readHidden();
}

QCoro::Task<> SettingsScreenState::readHidden() {
    QPointer<SettingsScreenState> self(this);
    if (!m_session.isValid())
        co_return;
    OwnLists lists;
    try {
        lists = co_await ownListStore()->read(m_session.session().historyAccount());
    } catch (const OwnListFailure&) {
        // Listed as nothing hidden; what is stored stays as it is.
    }
    if (!self)
        co_return;
    m_hiddenEntries.clear();
    m_hidden.clear();
    // Categories first, live TV's, then the movies' and the series'; then the channels.
    const std::pair<QString, QString> kinds[] = {{u"live"_s, u"Live TV category"_s},
                                                 {u"movie"_s, u"Movie category"_s},
                                                 {u"series"_s, u"Series category"_s},
                                                 {QString(), u"Live TV channel"_s}};
    for (const auto& [kind, text] : kinds) {
        for (const OwnEntry& entry :
             kind.isEmpty() ? lists.hiddenChannels : lists.hiddenCategories.value(kind)) {
            m_hiddenEntries.append({kind, entry});
            m_hidden.append(QVariantMap{
                {u"name"_s, entry.item.name}, {u"kind"_s, text}, {u"missing"_s, entry.missing}});
        }
    }
    emit hiddenChanged();
}

QCoro::Task<> SettingsScreenState::showAgain(int index) {
    if (!m_session.isValid() || index < 0 || index >= m_hiddenEntries.size())
        co_return;
    QPointer<SettingsScreenState> self(this);
    const auto [kind, entry] = m_hiddenEntries[index];
    OwnListStore::Change change = [kind, id = entry.item.id](OwnLists& lists) {
        QList<OwnEntry>& hidden =
            kind.isEmpty() ? lists.hiddenChannels : lists.hiddenCategories[kind];
        return hidden.removeIf([&](const OwnEntry& entry) { return entry.item.id == id; }) > 0;
    };
    try {
        co_await ownListStore()->update(m_session.session().historyAccount(), std::move(change));
    } catch (const OwnListFailure& failure) {
        if (self)
            showNotice(QString::fromUtf8(failure.what()));
    }
    // The store's signal lists them again.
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

namespace {
// "the settings", "the settings and the images", "the settings, the saved password and ..."
QString listed(const QStringList& parts) {
    if (parts.size() < 2)
        return parts.value(0);
    return parts.sliced(0, parts.size() - 1).join(u", "_s) + u" and "_s + parts.last();
}
} // namespace

// Every step runs whatever an earlier one did, so that one store that fails (a vault that is
// gone, a preference file that cannot be written) neither keeps the rest nor loses the language.
QCoro::Task<> SettingsScreenState::clearLocalCache() {
    if (m_busy)
        co_return;
    QPointer<SettingsScreenState> self(this);
    CredentialStore credentials = m_credentials; // the page may go while a step runs
    HistoryStore* history = m_history ? m_history : &HistoryStore::shared();
    QPointer<GuideKeeper> guide = m_guide ? m_guide : &GuideKeeper::shared();
    OwnListStore* lists = ownListStore();
    setBusy(true);
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    const std::optional<QString> language = prefs->text(languageKey);
    QList<std::pair<QString, QString>> pin;
    for (const QString& key : pinKeys)
        if (const std::optional<QString> value = prefs->text(key))
            pin.append({key, *value});
    const QString settingsPart = u"the settings"_s;
    QStringList notCleared;
    try {
        co_await prefs->clear();
    } catch (...) {
        notCleared.append(settingsPart);
    }
    try {
        co_await credentials.clear();
    } catch (const SecretStoreFailure&) {
        notCleared.append(u"the saved password"_s);
    } catch (...) {
        if (!notCleared.contains(settingsPart))
            notCleared.append(settingsPart); // the user name stayed
    }
    bool languageLost = false;
    try {
        if (language)
            co_await prefs->setText(languageKey, *language);
    } catch (...) {
        // Only a clear that reached the disk took the language with it.
        languageLost = !notCleared.contains(settingsPart);
    }
    bool pinLost = false;
    for (const auto& [key, value] : pin) {
        try {
            co_await prefs->setText(key, value);
        } catch (...) {
            pinLost = !notCleared.contains(settingsPart);
        }
    }
    try {
        co_await history->clear();
    } catch (...) {
        notCleared.append(u"the playback history"_s);
    }
    try {
        if (guide)
            co_await guide->clear();
    } catch (...) {
        notCleared.append(u"the programme guide"_s);
    }
    try {
        co_await lists->clear();
    } catch (...) {
        notCleared.append(u"the hidden categories and channels"_s);
    }
    // The row promises images too: the posters and logos kept on disk go as well.
    if (!ImageCache::clear())
        notCleared.append(u"the images"_s);
    if (!self)
        co_return;
    // The switches show what is stored now: on, unless the clear failed.
    co_await m_settings->load();
    if (!self)
        co_return;
    setBusy(false);
    QStringList notice;
    if (!notCleared.isEmpty())
        notice.append(u"Could not clear "_s + listed(notCleared) + u'.');
    if (languageLost)
        notice.append(u"The language could not be kept."_s);
    if (pinLost)
        notice.append(u"The parental PIN could not be kept."_s);
    showNotice(notice.isEmpty() ? u"Local cache cleared"_s : notice.join(u' '));
}

// A user can always end the session: when the vault keeps the password, the sign-in page says
// so instead of this page keeping the user signed in.
QCoro::Task<> SettingsScreenState::logout() {
    if (m_busy)
        co_return;
    QPointer<SettingsScreenState> self(this);
    CredentialStore credentials = m_credentials;
    setBusy(true);
    QVariantMap inputs;
    try {
        co_await credentials.clear();
    } catch (const SecretStoreFailure&) {
        inputs.insert(u"notice"_s, u"The saved password could not be removed from the "
                                   u"system's password store."_s);
    } catch (...) {
        // The password went; a user name left behind restores nothing without it.
    }
    if (!self)
        co_return;
    if (m_navigator)
        m_navigator->clearAndShow(u"LoginScreen"_s, inputs);
    // The page stays busy-looking while it leaves.
}

void SettingsScreenState::_openDiagnostics(const SessionValue& session) {
    if (m_navigator && session.isValid())
        m_navigator->push(QStringLiteral("DiagnosticsScreen"),
                          {{QStringLiteral("session"), QVariant::fromValue(session)}});
}
