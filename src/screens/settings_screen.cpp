/*
 * Backs the settings page: the language, hidden and missing list entries, clearing the local
 * cache, export and import of user data, and logging out. The longer jobs share one busy flag,
 * return at once if it is set, and release it at their end, except for a logout, which leaves the
 * page. The page can be destroyed during a wait, so the coroutines hold a `QPointer` to it and
 * test that before using its members again. List entries are changed in their store and listed
 * anew on its signal. An import is read and previewed first, then applied or cancelled.
 */
#include "settings_screen.h"

#include "failures.h"
#include "guide_keeper.h"
#include "history_store.h"
#include "image_cache.h"
#include "preference_store.h"
#include "recording_store.h"

#include <QFileInfo>
#include <QUrl>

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
    // The settings used until now may be the shared ones, which outlive the page, so only their
    // connections to it are cut. The replacement is a child of the page and goes with it.
    disconnect(m_settings, nullptr, this, nullptr);
    m_settings = new ZelvoSettings(preferences, this);
    connect(m_settings, &ZelvoSettings::changed, this, &SettingsScreenState::switchesChanged);
}

void SettingsScreenState::setSession(const SessionValue& session) {
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
    // The earlier connection goes first; with two, each change would read the lists twice. A
    // signal with an empty account is taken to concern every account.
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
    // `m_hidden` is what QML shows and `m_hiddenEntries` what `showAgain` needs; they are filled
    // in step so that one index serves both. An empty kind stands for channels, here and in
    // `showAgain`.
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
    m_goneEntries.clear();
    m_gone.clear();
    // Makes one row per list that holds a missing channel: a favourite that is also in two groups
    // gives three rows, each removed by itself. No group means the favourites. `m_goneEntries`
    // keeps the same order for `removeGone`.
    const auto listGone = [this](const QList<OwnEntry>& entries, std::optional<QString> group) {
        for (const OwnEntry& entry : entries)
            if (entry.missing) {
                m_goneEntries.append({group, entry.item.id});
                // A favourite taken in by its id alone has no name yet.
                m_gone.append(QVariantMap{
                    {u"name"_s, entry.item.name.isEmpty() ? entry.item.id : entry.item.name},
                    {u"kind"_s, group ? u"Group "_s + *group : u"Favorite"_s}});
            }
    };
    listGone(lists.favorites, std::nullopt);
    for (const OwnGroup& group : std::as_const(lists.groups))
        listGone(group.channels, group.name);
    emit hiddenChanged();
}

QCoro::Task<> SettingsScreenState::showAgain(int index) {
    if (!m_session.isValid() || index < 0 || index >= m_hiddenEntries.size())
        co_return;
    QPointer<SettingsScreenState> self(this);
    const auto [kind, entry] = m_hiddenEntries[index];
    // Finds the entry by id in the lists it is handed, not by position, since those may have
    // changed since the rows were made. It returns whether anything was removed: false for an
    // entry already gone.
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

QCoro::Task<> SettingsScreenState::removeGone(int index) {
    if (!m_session.isValid() || index < 0 || index >= m_goneEntries.size())
        co_return;
    QPointer<SettingsScreenState> self(this);
    const auto [group, id] = m_goneEntries[index];
    // Takes the channel out of the one list its row stands for. `missing` is tested again, so a
    // channel that has come back since the row was made is kept. If the group was renamed or
    // removed, no name matches and nothing changes.
    OwnListStore::Change change = [group, id](OwnLists& lists) {
        const auto gone = [&](const OwnEntry& entry) {
            return entry.missing && entry.item.id == id;
        };
        if (!group)
            return lists.favorites.removeIf(gone) > 0;
        for (OwnGroup& each : lists.groups)
            if (each.name == *group)
                return each.channels.removeIf(gone) > 0;
        return false;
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
    // The same text again restarts the time above but sends no signal.
    if (m_notice == text)
        return;
    m_notice = text;
    emit noticeChanged();
}

// `code` is a copy because the coroutine may still run after the caller's string is gone.
// `languageChosen` is sent only after a successful write, `languageChoiceSettled` after a failed
// one too.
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
    // What the steps need is fetched into locals before the first wait. They run to the end even
    // if the page goes meanwhile, and use no member until `self` is tested after the last of them.
    // The guide is held weakly and skipped if it has gone by its turn.
    HistoryStore* history = m_history ? m_history : &HistoryStore::shared();
    QPointer<GuideKeeper> guide = m_guide ? m_guide : &GuideKeeper::shared();
    OwnListStore* lists = ownListStore();
    setBusy(true);
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    // The language and the PIN have to be read before `clear` takes them. A key without a value is
    // left out and so is not written back as an empty one.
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
        // A `SecretStoreFailure` is reported as the password's; any other failure goes under the
        // settings, named once even if clearing those had failed already.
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
    // A failure with either key is reported. `notCleared` does not change in this loop, so a
    // success with the second key leaves the flag set by the first.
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
    // The sentences are joined with spaces. If the images stay and the language cannot be written
    // back, the notice reads "Could not clear the images. The language could not be kept."
    QStringList notice;
    if (!notCleared.isEmpty())
        notice.append(u"Could not clear "_s + listed(notCleared) + u'.');
    if (languageLost)
        notice.append(u"The language could not be kept."_s);
    if (pinLost)
        notice.append(u"The parental PIN could not be kept."_s);
    showNotice(notice.isEmpty() ? u"Local cache cleared"_s : notice.join(u' '));
}

// Bundles the stores given to the page, or else the shared ones, by value, so a job can go on
// using the bundle after the page has gone.
UserDataTransfer SettingsScreenState::transfer() const {
    return UserDataTransfer({ownListStore(), m_history ? m_history : &HistoryStore::shared(),
                             m_recordings ? m_recordings : &RecordingStore::shared(),
                             m_preferences});
}

// Sends `busyChanged` once per call. From idle to "export" it is `setBusy` that sends it; from
// "import" to "export" the flag stays on, so it is sent here and `setBusy` does nothing. An empty
// action ends the job.
void SettingsScreenState::setDataAction(const QString& action) {
    m_dataAction = action;
    if (m_busy == !action.isEmpty())
        emit busyChanged(); // the action changed under a busy page
    setBusy(!action.isEmpty());
}

namespace {
QString counted(int count, const QString& one, const QString& many) {
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

// "1 reminder and 2 scheduled recordings", or empty for none.
QString passedText(const PassedCounts& passed) {
    QStringList parts;
    if (passed.reminders > 0)
        parts << counted(passed.reminders, u"reminder"_s, u"reminders"_s);
    if (passed.recordings > 0)
        parts << counted(passed.recordings, u"scheduled recording"_s, u"scheduled recordings"_s);
    return parts.join(u" and "_s);
}
} // namespace

void SettingsScreenState::setImport(std::optional<UserData> data) {
    m_import = std::move(data);
    m_importPreview.clear();
    if (m_import) {
        const UserDataCounts counts = countsOf(*m_import);
        UserData future = *m_import;
        // `dropPassed` gets a copy, so the preview can name what will be left out while `m_import`
        // stays whole; the counts above still include those entries. `applyImport` takes the time
        // anew, so its own count can be higher than the one previewed.
        const PassedCounts passed = dropPassed(future, QDateTime::currentDateTimeUtc());
        m_importPreview = {
            {u"favorites"_s, counts.favorites},
            {u"groups"_s, counts.groups},
            {u"hidden"_s, counts.hidden},
            {u"history"_s, counts.history},
            {u"reminders"_s, counts.reminders},
            {u"recordings"_s, counts.recordings},
            {u"settings"_s, counts.settings},
            {u"lines"_s,
             QStringList{
                 counted(counts.favorites, u"favorite"_s, u"favorites"_s),
                 counted(counts.groups, u"group"_s, u"groups"_s),
                 counted(counts.hidden, u"hidden channel or category"_s,
                         u"hidden channels and categories"_s),
                 counted(counts.history, u"history entry"_s, u"history entries"_s),
                 counted(counts.reminders, u"reminder"_s, u"reminders"_s),
                 counted(counts.recordings, u"scheduled recording"_s, u"scheduled recordings"_s),
                 counted(counts.settings, u"setting"_s, u"settings"_s),
             }},
            {u"passed"_s, passedText(passed).isEmpty()
                              ? QString()
                              : passedText(passed) + u" whose time has passed will be left out."_s},
        };
    }
    emit importPreviewChanged();
}

QCoro::Task<> SettingsScreenState::exportData(QString path) {
    if (m_busy || !m_session.isValid() || path.isEmpty())
        co_return;
    QPointer<SettingsScreenState> self(this);
    // Account, password and stores are taken from the page now, since it may go while the data is
    // collected; the file is still written then.
    const QString account = m_session.session().historyAccount();
    const QString password = m_session.session().credentials().password();
    const UserDataTransfer stores = transfer();
    setDataAction(u"export"_s);
    // Set as a success and replaced if a step fails. Only the file name is shown: "/tmp/data.json"
    // gives "data.json".
    QString notice = u"Your data was exported to %1."_s.arg(QFileInfo(path).fileName());
    try {
        UserData data = co_await stores.collect(account, password);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        co_await UserDataFile::save(path, std::move(data), now);
    } catch (const ZelvoFailure& failure) {
        notice = failure.text();
    }
    if (!self)
        co_return;
    setDataAction({});
    showNotice(notice);
}

QCoro::Task<> SettingsScreenState::readImport(QString path) {
    if (m_busy || !m_session.isValid() || path.isEmpty())
        co_return;
    QPointer<SettingsScreenState> self(this);
    // An earlier import is dropped first, so a refused file leaves nothing to apply.
    setImport(std::nullopt);
    setDataAction(u"import"_s);
    std::optional<UserData> read;
    QString refused;
    try {
        read = co_await UserDataFile::load(path);
    } catch (const UserDataRefused& refusal) {
        refused = refusal.text();
    }
    if (!self)
        co_return;
    setDataAction({});
    // Nothing has been stored yet; the data is held with its preview until `applyImport` or
    // `_cancelImport`.
    if (read)
        setImport(std::move(read));
    else
        showNotice(refused);
}

void SettingsScreenState::_cancelImport() {
    if (m_import)
        setImport(std::nullopt);
}

QCoro::Task<> SettingsScreenState::applyImport(bool replace) {
    if (m_busy || !m_import || !m_session.isValid())
        co_return;
    QPointer<SettingsScreenState> self(this);
    // The data leaves `m_import` before any wait, so a second call finds nothing to apply and
    // returns.
    UserData file = std::move(*m_import);
    setImport(std::nullopt);
    const QString account = m_session.session().historyAccount();
    const UserDataTransfer stores = transfer();
    const ImportMode mode = replace ? ImportMode::replace : ImportMode::add;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    setDataAction(u"import"_s);
    QString notice;
    // Filled only when `apply` returns, so it also marks success. After a failure the settings are
    // not read again and the notice holds the reason.
    std::optional<PassedCounts> passed;
    try {
        passed = co_await stores.apply(account, std::move(file), mode, now);
    } catch (const ZelvoFailure& failure) {
        notice = failure.text();
    }
    if (!self)
        co_return;
    if (passed) {
        // Every page follows the settings as they are stored now, the labels too.
        co_await m_settings->load();
        if (!self)
            co_return;
        PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
        if (!self)
            co_return;
        // The import may have changed the stored language; with none stored, "en" is announced.
        emit languageChosen(prefs->text(languageKey).value_or(u"en"_s));
        emit languageChoiceSettled();
        notice = u"Your data was imported."_s;
        // The verb follows the total: 1 reminder alone gives "was", 1 reminder and 2 recordings
        // make 3 and give "were".
        if (const QString left = passedText(*passed); !left.isEmpty())
            notice += u' ' + left + u" whose time had passed "_s +
                      (passed->reminders + passed->recordings == 1 ? u"was"_s : u"were"_s) +
                      u" left out."_s;
    }
    setDataAction({});
    showNotice(notice);
}

// The job works on a path, which `toLocalFile` yields only for a file URL; any other URL is turned
// down before the page becomes busy.
void SettingsScreenState::_exportData(const QUrl& file) {
    if (file.isLocalFile())
        exportData(file.toLocalFile());
    else
        showNotice(u"Choose a file on this computer."_s);
}

void SettingsScreenState::_readImport(const QUrl& file) {
    if (file.isLocalFile())
        readImport(file.toLocalFile());
    else
        showNotice(u"Choose a file on this computer."_s);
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
        // Handed to the sign-in page, since a notice shown here would leave with this page.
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

// Does nothing without a navigator or a valid session; otherwise the session travels to the pushed
// page as one of its inputs.
void SettingsScreenState::_openDiagnostics(const SessionValue& session) {
    if (m_navigator && session.isValid())
        m_navigator->push(QStringLiteral("DiagnosticsScreen"),
                          {{QStringLiteral("session"), QVariant::fromValue(session)}});
}
