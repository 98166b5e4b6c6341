/*
 * Drives the settings page's state over real stores in a temporary folder and a real password
 * vault, then judges it by reading those stores back, often through a second preference store
 * opened on the same file. For each test, init gives a clean preference file and a new state, and
 * cleanup drops the state before the stores it points to, deletes the databases and clears the
 * credentials. Failures are provoked on the spot: a folder in a file's place, a vault that throws,
 * a path nothing can create, a held write lock. Some writes outlive the call that starts them, so
 * tests wait or poll before looking.
 */
#include "await.h"
#include "credential_store.h"
#include "failures.h"
#include "favorite_store.h"
#include "guide_keeper.h"
#include "history_store.h"
#include "image_cache.h"
#include "own_list_store.h"
#include "parental_lock.h"
#include "preference_store.h"
#include "recording_navigator.h"
#include "recording_store.h"
#include "secret_store.h"
#include "settings_screen.h"
#include "sqlite_write_lock.h"
#include "user_data_file.h"

#include <QDir>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The real vault of the session, made to fail from a chosen moment: as a keyring that locks or
// goes away while the program runs.
class FailingSecretStore : public SecretStore {
public:
    // Affects remove alone. Saving and reading still reach the real vault, so a test can look at
    // what a failed removal left behind.
    bool failing = false;
    // As this is a coroutine, the exception reaches whoever awaits the task and not the caller of
    // remove. The name is taken by value, so it outlives any suspension.
    QCoro::Task<> remove(QString name) override {
        if (failing)
            throw SecretStoreFailure(u"The system's password store failed."_s);
        co_await SecretStore::remove(name);
    }
};

// Runs against a preference file of its own and the real Secret Service of the session (the
// test script starts an unlocked keyring in a private D-Bus session).
class TestSettingsScreen : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    FailingSecretStore secrets;
    std::unique_ptr<PreferenceStore> prefs;
    RecordingNavigator navigator;
    // Is given plain pointers to the stores below and to the preferences, so it has to go before
    // any of them does; cleanup keeps that order.
    std::unique_ptr<SettingsScreenState> state;
    std::unique_ptr<HistoryStore> history;
    // Nobody can create a folder under /proc, root included, so this store never gets a database
    // to work on.
    HistoryStore unwritable{"/proc/zelvo-none/history.sqlite"};
    std::unique_ptr<GuideKeeper> guide;
    std::unique_ptr<OwnListStore> lists;
    std::unique_ptr<RecordingStore> recordings;

    QString file() const { return dir.filePath("prefs.ini"); }
    // Made anew at each call, because init and cleanup replace the preference store and a kept
    // copy would still point to the old one.
    CredentialStore credentials() { return CredentialStore(prefs.get(), &secrets); }
    // From here on no write of the preference store can succeed, even as root.
    void blockPreferenceFile() {
        // Permissions would not stop root. A folder under the file's name does, since a file can
        // neither be opened for writing there nor be renamed over it.
        QFile::remove(file());
        QVERIFY(QDir().mkpath(file()));
    }
    // Builds a new page over the current stores, as the next sign-in would. Calling it twice in
    // one test keeps the lists, history and recordings, which are created only if absent. It does
    // not load the switches: until a test awaits load(), they show their starting value, on.
    void makeState() {
        state = std::make_unique<SettingsScreenState>();
        state->setStores(prefs.get(), credentials());
        state->setNavigator(&navigator);
        if (!history)
            history = std::make_unique<HistoryStore>(dir.filePath("history.sqlite"));
        state->setHistoryStore(history.get());
        // Replaced at each call, unlike the stores around it. The state that pointed to the old
        // keeper has already been destroyed above.
        guide = std::make_unique<GuideKeeper>(dir.filePath("guide.sqlite"));
        state->setGuideKeeper(guide.get());
        if (!lists)
            lists = std::make_unique<OwnListStore>(dir.filePath("lists.sqlite"));
        state->setOwnListStore(lists.get());
        if (!recordings)
            recordings = std::make_unique<RecordingStore>(dir.filePath("recordings.sqlite"));
        state->setRecordingStore(recordings.get());
    }
    // The signed-in account whose data the page exports and imports.
    SessionValue signedIn(const QString& password = u"pw"_s) {
        // The password can be chosen because one test looks for it in the exported file.
        const SessionValue session(ZelvoSession(ZelvoCredentials(u"anna"_s, password), {}));
        state->setSession(session);
        return session;
    }
    static QString accountOf(const SessionValue& session) {
        return session.session().historyAccount();
    }
    // Lists, history, a reminder and a scheduled recording of the account, autoplay off, German
    // labels and a 10-minute buffer.
    void fill(const QString& account) {
        OwnListStore::Change change = [](OwnLists& own) {
            // The flag after each item marks one the provider no longer offers. All are false
            // here, so none of these shows up among the items to remove.
            own.favorites = {{{u"8"_s, u"news.tv"_s, u"News"_s}, false}};
            own.groups = {{u"Sport"_s, {{{u"9"_s, {}, u"Sport 1"_s}, false}}}};
            own.hiddenChannels = {{{u"7"_s, {}, u"Shop"_s}, false}};
            own.hiddenCategories[u"movie"_s] = {{{u"4"_s, {}, u"Horor"_s}, false}};
            return true;
        };
        await(lists->update(account, std::move(change)));
        // A fixed moment, with the second entry a minute later, so the order of the two is
        // definite. One entry carries a source record and the other has none, which covers both
        // cases in an export.
        const QDateTime left = QDateTime::fromSecsSinceEpoch(1'800'000'000);
        await(history->save({account, "movie:3", "Film", 600, 6000, left, false, "{\"id\":3}"}));
        await(
            history->save({account, "episode:5", "Pilot", 60, 1200, left.addSecs(60), false, {}}));
        // Cut to whole seconds and set a day ahead, so that the reminder and the recording are
        // both still to come when they are exported and imported.
        const QDateTime soon =
            QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()).addDays(1);
        await(recordings->addReminder({0, account, u"8"_s, u"News"_s, u"Late news"_s, soon}));
        await(recordings->add({.account = account,
                               .channelId = u"9"_s,
                               .channel = u"Sport 1"_s,
                               .title = u"Final"_s,
                               .start = soon,
                               .end = soon.addSecs(5400)}));
        // The switch is on until something else is loaded, so one toggle turns it off. Together
        // with the buffer and the language this makes the three settings the import preview
        // counts.
        state->_toggle("autoplay");
        ZelvoSettings(prefs.get()).chooseLiveBuffer(10);
        await(prefs->setText("zelvo.language", "de"));
        QTest::qWait(50); // the switch's write runs on
    }
    // All of the account's data as the stores hold it, in words.
    QStringList everything(const QString& account) {
        // Turns the account's data into lines of text, so that a before and an after can be
        // compared in one step and a mismatch names the line. The lists come first as compact
        // JSON, followed by history, reminders, recordings and the three settings.
        QStringList all{QString::fromUtf8(
            QJsonDocument(await(lists->read(account)).toJson()).toJson(QJsonDocument::Compact))};
        for (const HistoryEntry& e : await(history->all(account)))
            all << u"%1 %2 %3 %4 %5"_s.arg(e.item, e.title)
                       .arg(e.position)
                       .arg(e.watched.toMSecsSinceEpoch())
                       .arg(QString::fromUtf8(e.source));
        const RecordingSchedule schedule = await(recordings->schedule(account));
        // Row ids are left out here and for recordings, since an imported row may well get another
        // id than the one it had when it was exported.
        for (const Reminder& r : schedule.reminders)
            all << u"%1 %2 %3"_s.arg(r.channelId, r.title, r.start.toString(Qt::ISODate));
        for (const RecordingEntry& e : schedule.recordings)
            all << u"%1 %2 %3 %4"_s.arg(e.channelId, e.title, e.start.toString(Qt::ISODate),
                                        e.end.toString(Qt::ISODate));
        // Read from the file and not from the store in use, so a value that was never written
        // cannot pass for a stored one. A missing key becomes "-", which differs from a stored
        // false.
        const auto disk = reopened();
        for (const char* key : {"zelvo.autoplay", "zelvo.liveBuffer", "zelvo.language"})
            all << QString::fromLatin1(key) + u'=' +
                       disk->text(QString::fromLatin1(key)).value_or(u"-"_s);
        return all;
    }
    QList<bool> switches() const {
        // This order is the one the expected lists in the tests follow: {1, 1, 0, 1, 1} means that
        // only hardware decoding is off.
        return {state->autoplay(), state->resume(), state->hardware(), state->subtitles(),
                state->clock()};
    }
    // What a later run finds on disk.
    std::unique_ptr<PreferenceStore> reopened() const {
        // A second store on the same path starts without anything the running one holds in memory.
        return std::make_unique<PreferenceStore>(file());
    }
    // Rows for a behaviour seen once with a working preference store and once with a failing one.
    static void storedOrFailing() {
        QTest::addColumn<bool>("storeFails");
        QTest::newRow("stored") << false;
        QTest::newRow("store fails") << true;
    }
    void remember() {
        // The user name goes to the preferences and the password to the vault. Reading gives
        // nothing back once the user name is gone, even with the password still in the vault.
        await(credentials().save(ZelvoCredentials(u"viewer"_s, u"Kx9!settings-pw"_s)));
        QVERIFY(await(credentials().read()));
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true); // the image cache under the test's own folder
        try {
            // Tries the vault once before the tests, so a missing or locked keyring is reported
            // here with its reason and not as a series of odd failures. It also removes a password
            // left by an earlier run.
            await(secrets.remove("zelvo.password"));
        } catch (const std::exception& e) {
            QFAIL(qPrintable(u"no usable Secret Service: "_s + QString::fromUtf8(e.what())));
        }
    }
    void init() {
        // A test may have left either a folder or a file under this name, hence both removals.
        // They come before the store is made, so that it opens on an empty place.
        QDir(file()).removeRecursively();
        QFile::remove(file());
        prefs = std::make_unique<PreferenceStore>(file());
        secrets.failing = false;
        navigator.calls.clear();
        makeState();
    }
    void cleanup() {
        // The state goes first because it points to the stores. The databases are then closed
        // before their files are deleted.
        state.reset();
        lists.reset();
        recordings.reset();
        history.reset();
        // SQLite keeps its write-ahead log and shared index beside the database in -wal and -shm
        // files, so these have to go along with it for the next test to start empty.
        for (const char* name : {"lists.sqlite", "recordings.sqlite", "history.sqlite"})
            for (const char* part : {"", "-wal", "-shm"})
                QFile::remove(dir.filePath(QString::fromLatin1(name) + QLatin1StringView(part)));
        // The vault must work again and the preference file must be writable before the
        // credentials are cleared, as that touches both. Otherwise a test that broke one of them
        // would pass its saved login on to the next.
        secrets.failing = false;
        QDir(file()).removeRecursively();
        QFile::remove(file());
        prefs = std::make_unique<PreferenceStore>(file());
        await(credentials().clear());
    }

    void switchesShowWhatIsStored_data() {
        QTest::addColumn<QStringList>("storedOff");
        QTest::addColumn<QList<bool>>("shown");
        // With nothing stored a switch counts as on; just a stored false turns it off, as the rows
        // below show.
        QTest::newRow("fresh store: all on") << QStringList() << QList<bool>{1, 1, 1, 1, 1};
        QTest::newRow("clock off") << QStringList{"clock"} << QList<bool>{1, 1, 1, 1, 0};
        QTest::newRow("autoplay and subtitles off")
            << QStringList{"autoplay", "subtitles"} << QList<bool>{0, 1, 1, 0, 1};
    }
    void switchesShowWhatIsStored() {
        QFETCH(QStringList, storedOff);
        QFETCH(QList<bool>, shown);
        for (const QString& name : storedOff)
            await(prefs->setBoolean("zelvo." + name, false));
        // The values were stored after init had made its page, so a new one is built to see them
        // as a page opened later would.
        makeState();
        QCOMPARE(switches(), (QList<bool>{1, 1, 1, 1, 1})); // on until the reads are in
        QSignalSpy changes(state.get(), &SettingsScreenState::switchesChanged);
        await(state->load());
        QCOMPARE(switches(), shown);
        QCOMPARE(changes.count(), 1); // one change for all five
    }

    // The page shows the flip before anything is stored; a store that fails changes nothing
    // on disk and nothing on the page.
    void aFlipShowsAtOnceAndIsStored_data() { storedOrFailing(); }
    void aFlipShowsAtOnceAndIsStored() {
        QFETCH(bool, storeFails);
        if (storeFails)
            blockPreferenceFile();
        QSignalSpy changes(state.get(), &SettingsScreenState::switchesChanged);
        // The signal and the new value are checked without returning to the event loop, so they
        // cannot depend on the write having finished.
        state->_toggle("hardware");
        QCOMPARE(changes.count(), 1);
        QCOMPARE(switches(), (QList<bool>{1, 1, 0, 1, 1}));
        QTest::qWait(50); // the write runs on
        QCOMPARE(switches(), (QList<bool>{1, 1, 0, 1, 1}));
        if (storeFails) {
            QVERIFY(QFileInfo(file()).isDir()); // nothing was written in its place
            return;
        }
        QCOMPARE(reopened()->boolean("zelvo.hardware"), false);
        // Switching back on stores an explicit true. The key is not removed, though a missing one
        // would look the same on the page.
        state->_toggle("hardware");
        QTest::qWait(50);
        QCOMPARE(reopened()->boolean("zelvo.hardware"), true);
        // A new page (the next sign-in) reads what was stored.
        state->_toggle("clock");
        QTest::qWait(50);
        makeState();
        await(state->load());
        QCOMPARE(switches(), (QList<bool>{1, 1, 1, 1, 0}));
    }

    // What a later start reads: the choice stored, and a stored value no longer offered (or
    // damaged) as the default.
    void thePreferredSubtitleLanguageIsKept_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen"); // empty: nothing chosen this run
        QTest::addColumn<QString>("read");
        QTest::newRow("nothing stored") << ""
                                        << ""
                                        << "auto";
        QTest::newRow("chosen and read back") << ""
                                              << "bcs"
                                              << "bcs";
        QTest::newRow("stored before") << "sl"
                                       << ""
                                       << "sl";
        QTest::newRow("not offered") << "fr"
                                     << ""
                                     << "auto";
        // "de" is stored and "fr" is not offered, so the choice is dropped without touching the
        // store, and the later read still gives "de".
        QTest::newRow("an unoffered choice is ignored") << "de"
                                                        << "fr"
                                                        << "de";
    }
    void thePreferredSubtitleLanguageIsKept() {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        QFETCH(QString, read);
        if (!stored.isEmpty())
            await(prefs->setText("zelvo.subtitleLanguage", stored));
        if (!chosen.isEmpty()) {
            // Loaded before choosing, so the choice is made against the stored value and not
            // against the defaults.
            ZelvoSettings settings(prefs.get());
            await(settings.load());
            settings.chooseSubtitleLanguage(chosen);
            QTest::qWait(50); // the write runs on
        }
        // A second settings object with nothing loaded yet plays the next start: what it shows can
        // only come from the preference store.
        ZelvoSettings later(prefs.get());
        await(later.load());
        QCOMPARE(later.subtitleLanguage(), read);
    }

    // The recordings folder chosen is kept; what is stored and is no absolute folder, and a
    // choice that is no local folder, leave the default ("ZELVO recordings" in Videos).
    void theRecordingsFolderIsKept_data() {
        QTest::addColumn<QString>("stored");
        // Three cases have to be told apart: no value means that nothing was chosen, an empty
        // address asks for the default again, and anything else is a folder to check.
        QTest::addColumn<std::optional<QUrl>>("chosen");
        QTest::addColumn<QString>("read"); // empty: the default
        const QString folder = QDir::tempPath() + u"/My recordings"_s;
        const std::optional<QUrl> none;
        QTest::newRow("nothing stored") << QString() << none << QString();
        QTest::newRow("chosen") << QString() << std::optional(QUrl::fromLocalFile(folder))
                                << folder;
        // The slash at the end is dropped on reading, so "/tmp/My recordings/" comes back as
        // "/tmp/My recordings" and compares equal to a chosen folder.
        QTest::newRow("stored, with a trailing slash") << folder + u'/' << none << folder;
        QTest::newRow("a relative path stored") << u"recordings"_s << none << QString();
        QTest::newRow("a folder elsewhere is ignored")
            << folder << std::optional(QUrl(u"https://example.com/x"_s)) << folder;
        QTest::newRow("chosen empty: the default again")
            << folder << std::optional(QUrl()) << QString();
    }
    void theRecordingsFolderIsKept() {
        QFETCH(QString, stored);
        QFETCH(std::optional<QUrl>, chosen);
        QFETCH(QString, read);
        if (!stored.isEmpty())
            await(prefs->setText("zelvo.recordingsFolder", stored));
        {
            // The braces end this object's life before the later one is made, after the wait has
            // given its write time to finish.
            ZelvoSettings settings(prefs.get());
            await(settings.load());
            if (chosen)
                settings.chooseRecordingsFolder(*chosen);
            QTest::qWait(50); // the write runs on
        }
        ZelvoSettings later(prefs.get());
        await(later.load());
        QCOMPARE(later.recordingsFolder(),
                 read.isEmpty() ? ZelvoSettings::defaultRecordingsFolder() : read);
        QVERIFY(ZelvoSettings::defaultRecordingsFolder().endsWith(u"/ZELVO recordings"_s));
    }

    void aChosenLanguageIsStoredThenHandedToTheShell_data() { storedOrFailing(); }
    void aChosenLanguageIsStoredThenHandedToTheShell() {
        QFETCH(bool, storeFails);
        // A language is stored beforehand, so the failing row tries to replace an existing choice
        // and not to make a first one.
        await(prefs->setText("zelvo.language", "it"));
        if (storeFails)
            blockPreferenceFile();
        QSignalSpy chosen(state.get(), &SettingsScreenState::languageChosen);
        QSignalSpy settled(state.get(), &SettingsScreenState::languageChoiceSettled);
        await(state->chooseLanguage("de"));
        // Settling is announced once whether or not the write succeeded, while languageChosen
        // follows only a successful one. Whatever waits for the choice to end must therefore
        // listen to the first signal.
        QCOMPARE(settled.count(), 1);
        if (storeFails) {
            QCOMPARE(chosen.count(), 0);
            QDir(file()).removeRecursively();
            return;
        }
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen[0][0].toString(), QStringLiteral("de"));
        QCOMPARE(reopened()->text("zelvo.language"), QStringLiteral("de"));

        await(state->chooseLanguage(QString())); // a choice without a value
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(reopened()->text("zelvo.language"), QStringLiteral("de"));
    }

    // Favourites and grouped channels the provider took away are listed to remove, each with its
    // list; one still offered is not, and removing one leaves the rest of its list.
    void favoritesAndGroupedChannelsNoLongerOfferedAreListed() {
        const SessionValue session(ZelvoSession(ZelvoCredentials(u"anna"_s, u"pw"_s), {}));
        const QString account = session.session().historyAccount();
        await(lists->update(account, [](OwnLists& own) {
            // The second favorite has no name, so the list below shows its id, "2", in place of
            // one.
            own.favorites = {{{u"1"_s, {}, u"Here TV"_s}, false}, {{u"2"_s, {}, {}}, true}};
            own.groups = {
                {u"Kids"_s, {{{u"3"_s, {}, u"Toon"_s}, true}, {{u"4"_s, {}, u"Pop"_s}, false}}},
                {u"Sport"_s, {{{u"5"_s, {}, u"Arena"_s}, true}}}};
            return true;
        }));
        // The spy is set up before the session, because setting the session is what starts the
        // listing.
        QSignalSpy listed(state.get(), &SettingsScreenState::hiddenChanged);
        state->setSession(session);
        QVERIFY(listed.wait());
        const auto gone = [&] {
            QStringList out;
            for (const QVariant& entry : state->gone())
                out << entry.toMap().value("name").toString() + u" / "_s +
                           entry.toMap().value("kind").toString();
            return out;
        };
        // Favorites come first, then the groups in their order, and removeGone takes a position in
        // this list. Here TV and Pop are still offered and so do not appear.
        QCOMPARE(gone(), (QStringList{"2 / Favorite", "Toon / Group Kids", "Arena / Group Sport"}));
        QVERIFY(state->hidden().isEmpty());
        // Index 1 is Toon. Once it is gone, Arena moves up to 1 while the favorite keeps index 0,
        // which is the one removed next. Polling in between makes sure that the index meets the
        // new list.
        await(state->removeGone(1));
        QTRY_COMPARE(gone(), (QStringList{"2 / Favorite", "Arena / Group Sport"}));
        await(state->removeGone(0));
        QTRY_COMPARE(gone(), QStringList{"Arena / Group Sport"});
        const OwnLists stored = await(lists->read(account));
        // What is left is the favorite still offered, Pop in the first group, and Arena, which was
        // listed as gone but never removed.
        QCOMPARE(stored.favorites.size(), 1);
        QCOMPARE(stored.groups.value(0).channels.size(), 1);
        QCOMPARE(stored.groups.value(0).channels.value(0).item.name, u"Pop"_s);
        QCOMPARE(stored.groups.value(1).channels.size(), 1);
    }

    // The account's hidden categories and channels, categories first; one the provider offers
    // no more is said so. Showing one again takes it out of the store, and the list follows.
    void hiddenOnesAreListedAndShownAgain() {
        const SessionValue session(ZelvoSession(ZelvoCredentials(u"anna"_s, u"pw"_s), {}));
        const QString account = session.session().historyAccount();
        // The categories are filled in as live, series, movie but are expected as live, movie,
        // series: the page orders them by kind and not by the order of hiding.
        OwnListStore::Change hide = [](OwnLists& own) {
            own.hiddenChannels = {{{u"7"_s, {}, u"Shop 24"_s}, false},
                                  {{u"8"_s, {}, u"Gone TV"_s}, true}};
            own.hiddenCategories[u"live"_s] = {{{u"3"_s, {}, u"XX | Adult"_s}, false}};
            own.hiddenCategories[u"series"_s] = {{{u"5"_s, {}, u"Reality"_s}, false}};
            own.hiddenCategories[u"movie"_s] = {{{u"4"_s, {}, u"Horor"_s}, false}};
            return true;
        };
        await(lists->update(account, std::move(hide)));
        // Another account's hidden channel must neither be listed nor be touched by what follows;
        // the last check reads it back.
        await(lists->update(u"ben@tv"_s, [](OwnLists& own) {
            own.hiddenChannels = {{{u"9"_s, {}, u"Ben's"_s}, false}};
            return true;
        }));
        QSignalSpy listed(state.get(), &SettingsScreenState::hiddenChanged);
        state->setSession(session);
        QVERIFY(listed.wait());
        const auto entry = [&](int index) {
            const QVariantMap map = state->hidden().value(index).toMap();
            return QStringList{map.value("name").toString(), map.value("kind").toString(),
                               map.value("missing").toBool() ? "missing" : ""};
        };
        QCOMPARE(state->hidden().size(), 5);
        QCOMPARE(entry(0), (QStringList{"XX | Adult", "Live TV category", ""}));
        QCOMPARE(entry(1), (QStringList{"Horor", "Movie category", ""}));
        QCOMPARE(entry(2), (QStringList{"Reality", "Series category", ""}));
        QCOMPARE(entry(3), (QStringList{"Shop 24", "Live TV channel", ""}));
        QCOMPARE(entry(4), (QStringList{"Gone TV", "Live TV channel", "missing"}));

        // The positions shift with each removal. Without the live category, index 0 is Horor;
        // without that, the list is Reality, Shop 24, Gone TV, so index 2 is the missing channel.
        // Each step waits for the shorter list before using the next index.
        await(state->showAgain(0));
        QTRY_COMPARE(state->hidden().size(), 4);
        await(state->showAgain(0)); // the movie category
        QTRY_COMPARE(state->hidden().size(), 3);
        await(state->showAgain(2)); // the missing one: removed
        QTRY_COMPARE(state->hidden().size(), 2);
        QCOMPARE(entry(0).first(), u"Reality"_s);
        QCOMPARE(entry(1).first(), u"Shop 24"_s);
        const OwnLists stored = await(lists->read(account));
        QVERIFY(stored.hiddenCategories.value(u"live"_s).isEmpty());
        QVERIFY(stored.hiddenCategories.value(u"movie"_s).isEmpty());
        QCOMPARE(stored.hiddenCategories.value(u"series"_s).size(), 1);
        QCOMPARE(stored.hiddenChannels.size(), 1);
        QCOMPARE(await(lists->read(u"ben@tv"_s)).hiddenChannels.size(), 1);
    }

    void clearingKeepsOnlyTheLanguageAndThePin_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("German chosen") << "de";
        // An empty value means that no language is stored at all, and clearing has to leave it so
        // and not write an empty one.
        QTest::newRow("no language ever chosen") << "";
    }
    void clearingKeepsOnlyTheLanguageAndThePin() {
        QFETCH(QString, language);
        remember();
        ParentalLock lock(prefs.get());
        await(lock.load());
        QVERIFY(await(lock.setPin(u"2580"_s, u"2580"_s)));
        // The stored text is kept so that it can be compared after clearing: the PIN has to
        // survive unchanged, not merely be set.
        const std::optional<QString> pin = prefs->text(u"zelvo.parentalPin"_s);
        QVERIFY(pin);
        if (!language.isEmpty())
            await(prefs->setText("zelvo.language", language));
        await(prefs->setTextList("zelvo.favorites", {"live:7"})); // as kept before the lists
        await(history->save({"anna@tv", "movie:3", "Film", 600, 6000, {}, false, {}}));
        OwnListStore::Change hide = [](OwnLists& own) {
            own.hiddenChannels.append({{u"7"_s, {}, u"Shop"_s}, false});
            own.favorites.append({{u"8"_s, {}, u"News"_s}, false});
            return true;
        };
        await(lists->update(u"anna@tv"_s, std::move(hide)));
        // Turns a switch off, so that its return to on after clearing is a visible change.
        state->_toggle("resume");
        QTest::qWait(50);
        {
            // The writer fills a pending file and the store then installs it as the guide. The
            // block ends first, so the writer has let go of the file by the time it is installed.
            GuideWriter writer(guide->store()->pendingPath());
            QVERIFY(writer.add({u"ch.tv"_s, 0, 60, u"News"_s, {}}));
            QVERIFY(writer.commit());
        }
        await(guide->store()->install());
        const QString picture = ImageCache::directory() + "/data8/3/poster.d";
        QVERIFY(QDir().mkpath(QFileInfo(picture).path()));
        // Opening the unnamed file for writing creates it empty and closes it again at the end of
        // the statement.
        QFile(picture).open(QIODevice::WriteOnly);
        QVERIFY(QFile::exists(picture));

        // Covers the settings, the saved login, the pictures, the history, the lists and the
        // guide. Each of these was given something above, so a step left out would fail one of the
        // checks below.
        await(state->clearLocalCache());

        QCOMPARE(state->notice(), QStringLiteral("Local cache cleared"));
        QVERIFY(!state->busy());
        // The switches were cleared with the rest: the page and the player follow what is
        // stored now, as the next start would.
        QCOMPARE(switches(), (QList<bool>{1, 1, 1, 1, 1}));
        QVERIFY(!await(credentials().read()));
        // Asked of the vault directly, since credentials().read() already gives nothing when the
        // user name alone is gone.
        QVERIFY(!await(secrets.read("zelvo.password")));
        const auto disk = reopened();
        QCOMPARE(disk->text("zelvo.language"),
                 language.isEmpty() ? std::nullopt : std::optional(language));
        // Reads the old preference key through the store that once kept favorites, next to the
        // lists checked below.
        QCOMPARE(await(FavoriteStore(disk.get()).read()), QStringList());
        QCOMPARE(disk->boolean("zelvo.resume"), std::nullopt);
        QCOMPARE(disk->text("zelvo.username"), std::nullopt);
        QVERIFY(!QFile::exists(picture));
        QVERIFY(QDir(QFileInfo(picture).path()).exists()); // running caches keep their layout
        QVERIFY(!await(history->find("anna@tv", "movie:3")));
        QCOMPARE(await(lists->read(u"anna@tv"_s)), OwnLists{});
        QVERIFY(!QFile::exists(guide->store()->path()));
        // Clearing is no way around the parental PIN.
        QCOMPARE(disk->text(u"zelvo.parentalPin"_s), pin);
        // A new lock loaded from the file must come up locked, which shows that the kept text
        // still works as a PIN.
        ParentalLock later(disk.get());
        await(later.load());
        QVERIFY(later.locked());
        QTRY_COMPARE_WITH_TIMEOUT(state->notice(), QString(), 5000); // gone after 4 s
    }

    // A failing step keeps none of the others from running, and the notice names it.
    void aFailedStepOfClearingLetsTheOthersRun_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("notice");
        QTest::newRow("preference store") << "preferences"
                                          << "Could not clear the settings.";
        QTest::newRow("password vault") << "vault"
                                        << "Could not clear the saved password.";
        QTest::newRow("playback history") << "history"
                                          << "Could not clear the playback history.";
        QTest::newRow("programme guide") << "guide"
                                         << "Could not clear the programme guide.";
    }
    void aFailedStepOfClearingLetsTheOthersRun() {
        QFETCH(QString, failing);
        QFETCH(QString, notice);
        remember();
        // The language is the value that has to outlive clearing, so finding it afterwards shows
        // that the preferences were cleared with care and not just deleted.
        await(prefs->setText("zelvo.language", "de"));
        const QString picture = ImageCache::directory() + "/data8/4/logo.d";
        QVERIFY(QDir().mkpath(QFileInfo(picture).path()));
        QFile(picture).open(QIODevice::WriteOnly);
        if (failing == "preferences")
            blockPreferenceFile();
        else if (failing == "vault")
            secrets.failing = true;
        else if (failing == "history") // a place where no database can be made
            state->setHistoryStore(&unwritable);
        else { // a guide that cannot be removed: a folder in its place
            QVERIFY(QDir().mkpath(dir.filePath("stuck.sqlite")));
            guide = std::make_unique<GuideKeeper>(dir.filePath("stuck.sqlite"));
            state->setGuideKeeper(guide.get());
        }

        await(state->clearLocalCache());

        QCOMPARE(state->notice(), notice);
        QVERIFY(!state->busy());
        // Checked in every row: whichever step was broken, the pictures must still have been
        // removed.
        QVERIFY(!QFile::exists(picture));
        // In this row a folder stands where the preference file was, so there is nothing to read
        // back and the vault shows that the next step ran. In the other rows the user name must be
        // gone from the file, even where the vault kept the password.
        if (failing == "preferences") {
            QVERIFY(!await(secrets.read("zelvo.password")));
        } else {
            const auto disk = reopened();
            QCOMPARE(disk->text("zelvo.language"), QStringLiteral("de"));
            QCOMPARE(disk->text("zelvo.username"), std::nullopt);
        }
    }

    // Moving to a new computer: exported, everything cleared, imported again, by adding or by
    // replacing: the same lists, history, reminders, scheduled recordings and settings, none twice.
    void exportedDataComesBackAfterClearing_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("add to what is here") << false;
        QTest::newRow("replace it") << true;
    }
    void exportedDataComesBackAfterClearing() {
        QFETCH(bool, replace);
        const QString account = accountOf(signedIn());
        fill(account);
        // Taken before the export and compared as a whole after the import, so a lost entry and a
        // doubled one would both show.
        const QStringList before = everything(account);
        const QString path = dir.filePath("my data.json");
        QSignalSpy busy(state.get(), &SettingsScreenState::busyChanged);
        await(state->exportData(path));
        QCOMPARE(state->notice(), u"Your data was exported to my data.json."_s);
        QVERIFY(busy.size() >= 2); // busy while it ran
        QVERIFY(!state->busy());

        // Empties the stores as if on a new computer. The checks that follow make sure of it, or
        // the comparison at the end would pass without any import.
        await(state->clearLocalCache());
        QCOMPARE(await(lists->read(account)), OwnLists{});
        QVERIFY(await(history->all(account)).isEmpty());
        QVERIFY(state->autoplay());

        QSignalSpy asked(state.get(), &SettingsScreenState::importPreviewChanged);
        // Reads the file into a preview and stores nothing yet. The data reach the stores only
        // when applyImport is called.
        await(state->readImport(path));
        QCOMPARE(asked.size(), 2); // cleared, then filled
        const QVariantMap preview = state->importPreview();
        QCOMPARE(preview.value("favorites").toInt(), 1);
        QCOMPARE(preview.value("groups").toInt(), 1);
        // One hidden channel and one hidden category are counted together.
        QCOMPARE(preview.value("hidden").toInt(), 2);
        QCOMPARE(preview.value("history").toInt(), 2);
        QCOMPARE(preview.value("reminders").toInt(), 1);
        QCOMPARE(preview.value("recordings").toInt(), 1);
        QCOMPARE(preview.value("settings").toInt(), 3);
        // The lines follow the order of the counts above, starting at zero: favorites, groups,
        // hidden items, history.
        QCOMPARE(state->importLines().value(0), u"1 favorite"_s);
        QCOMPARE(state->importLines().value(3), u"2 history entries"_s);
        QCOMPARE(state->importPassed(), QString());
        QCOMPARE(await(lists->read(account)), OwnLists{}); // only asked so far

        // The imported language has to be announced like one chosen by hand, so that the shell can
        // switch to it.
        QSignalSpy chosen(state.get(), &SettingsScreenState::languageChosen);
        await(state->applyImport(replace));
        QCOMPARE(state->notice(), u"Your data was imported."_s);
        QVERIFY(state->importPreview().isEmpty());
        QCOMPARE(everything(account), before);
        QVERIFY(!state->autoplay()); // the page, and every page, follows at once
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toString(), u"de"_s);
        // The list of hidden items is read again after the import, so it is polled for: one
        // channel and one category.
        QTRY_COMPARE(state->hidden().size(), 2);
    }

    // A damaged file, another program's and one of a newer version are refused, saying which,
    // and nothing in any store changes; so does a store that fails midway.
    void aFileNotToImportChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("notice");
        // The text breaks off inside a key, so it is no valid JSON at all, whereas the next row is
        // valid JSON without the format mark.
        QTest::newRow("damaged") << QByteArray(
                                        "{\"format\":\"zelvo-user-data\",\"version\":1,\"hist")
                                 << "This file is damaged: it cannot be read as ZELVO data. "
                                    "Nothing was changed.";
        QTest::newRow("another program's")
            << QByteArray("{\"bookmarks\":[{\"url\":\"http://example.com\"}]}")
            << "This is not a ZELVO data file: it was made by another program. Nothing was "
               "changed.";
        // The format mark is right but the version is 7, so the file must be refused for its
        // version before its unfamiliar lists are looked at.
        QTest::newRow("a newer version")
            << QByteArray("{\"format\":\"zelvo-user-data\",\"version\":7,\"lists\":{\"new\":1}}")
            << "This file was made by a newer version of ZELVO IPTV Player: update the program "
               "to import it. Nothing was changed.";
        QTest::newRow("the schedule's store fails midway")
            << QByteArray() // an exported file, imported while the schedule cannot be written
            << "Nothing was imported: the reminders and scheduled recordings could not be "
               "written; everything is as it was.";
    }
    void aFileNotToImportChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, notice);
        const QString account = accountOf(signedIn());
        fill(account);
        const QString path = dir.filePath("other.json");
        QFile::remove(path);
        // Stays empty for the rows with a bad file. When filled, the lock is held until the test
        // returns, so it is released before cleanup deletes the database.
        std::optional<SqliteWriteLock> lock;
        if (bytes.isEmpty()) {
            UserData other;
            // These entries differ from the ones fill() stored, so even a partly applied import
            // would change the text compared at the end.
            other.lists.favorites = {{{u"1"_s, {}, u"One"_s}, false}};
            other.history = {
                {{}, u"movie:1"_s, u"One"_s, 1, 2, QDateTime::currentDateTimeUtc(), false, {}}};
            other.reminders = {
                {0, {}, u"1"_s, u"One"_s, u"Soon"_s, QDateTime::currentDateTimeUtc().addDays(2)}};
            bytes = UserDataFile::write(other, QDateTime::currentDateTimeUtc());
            // The lock keeps others from writing but not from reading: everything() still reads
            // the schedule while it is held.
            lock.emplace(dir.filePath("recordings.sqlite"));
            QVERIFY(lock->held());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QStringList before = everything(account);

        // A bad file is refused here and leaves no preview. With the lock held the file itself is
        // good, so the preview fills and the failure comes later, in applyImport.
        await(state->readImport(path));
        if (lock) {
            QVERIFY(!state->importPreview().isEmpty());
            await(state->applyImport(true));
        }
        QCOMPARE(state->notice(), notice);
        QVERIFY(state->importPreview().isEmpty());
        QVERIFY(!state->busy());
        // For the locked row this shows that the lists, history and settings are as before as
        // well, though only the schedule could not be written.
        QCOMPARE(everything(account), before);
    }

    // Every form of the password and of the parental PIN stays out of the file, a stream
    // address the provider put in a record kept with the history included.
    void noSecretReachesTheFile() {
        // Holds a slash, a plus sign, a space and a letter outside ASCII, so that its plain,
        // percent-encoded and base64 forms all differ. It has no quote or backslash, so it can be
        // pasted into the JSON records below.
        const QString password = u"Zq7/Lm!pass+ü w"_s;
        const QString account = accountOf(signedIn(password));
        await(credentials().save(ZelvoCredentials(u"anna"_s, password)));
        ParentalLock lock(prefs.get());
        await(lock.load());
        QVERIFY(await(lock.setPin(u"9173"_s, u"9173"_s)));
        // The stored form of the PIN is a secret too, so it is searched for along with the digits.
        const QString hash = prefs->text(u"zelvo.parentalPin"_s).value_or(QString());
        QVERIFY(!hash.isEmpty());
        fill(account);
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(password));
        // One address carries the password plain in its path, the other percent-encoded in its
        // query, so a filter that knew just one form would let the other through.
        const QString plainAddress =
            "{\"direct_source\":\"http://tv.example/movie/anna/" + password + "/11.mkv\"}";
        const QString encodedAddress = "{\"stream_url\":\"http://tv.example/get.php?username=anna"
                                       "&password=" +
                                       encoded + "&type=m3u\"}";
        await(history->save(
            {account, "movie:11", "Eleven", 60, 6000, {}, false, plainAddress.toUtf8()}));
        await(history->save(
            {account, "movie:12", "Twelve", 60, 6000, {}, false, encodedAddress.toUtf8()}));
        const QString path = dir.filePath("mine.json");
        await(state->exportData(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("\"movie:11\"")); // the entries stay, without the address
        QVERIFY(bytes.contains("\"movie:12\""));
        // This is the record fill() stored, which holds no address. It must be exported unchanged,
        // so dropping all records would not pass. The record is a string within the JSON, hence
        // the escaped quotes.
        QVERIFY(bytes.contains("\"source\":\"{\\\"id\\\":3}\"")); // a record without one stays

        // Hides the vault member of the same name for the rest of this method.
        QList<QByteArray> secrets;
        for (const QString& secret : {password, u"9173"_s}) {
            const QByteArray utf8 = secret.toUtf8();
            // Looks for the forms a secret could take on its way into a file, among them
            // percent-encoding, base64 in both alphabets and hex in either case.
            secrets << utf8 << QUrl::toPercentEncoding(secret) << utf8.toBase64()
                    << utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                    << utf8.toHex() << utf8.toHex().toUpper()
                    << QJsonDocument::fromJson("[\"" + utf8 + "\"]").toJson().mid(1).trimmed();
        }
        secrets << hash.toUtf8();
        // The stored PIN is joined from parts by dollar signs. The longer ones are searched for
        // singly, in case the file holds a part without the whole.
        for (const QString& part : hash.split(u'$'))
            if (part.size() > 8) // the salt and the key
                secrets << part.toUtf8();
        for (const QByteArray& secret : secrets)
            QVERIFY2(!bytes.contains(secret), secret.constData());
    }

    void signingOutLeavesOnlyTheSignInPage() {
        remember();
        await(state->logout());
        QCOMPARE(navigator.calls.size(), 1);
        // The whole stack is cleared for the sign-in page, so no signed-in page is left to go back
        // to. Empty inputs mean that the page has no notice to show.
        QCOMPARE(navigator.calls[0].kind, QStringLiteral("clear"));
        QCOMPARE(navigator.calls[0].page, QStringLiteral("LoginScreen"));
        QVERIFY(navigator.calls[0].inputs.isEmpty());
        QVERIFY(!await(credentials().read()));
        QVERIFY(!await(secrets.read("zelvo.password")));
    }

    // A vault that cannot delete does not keep the user signed in: the sign-in page is told.
    void aSignOutWhoseVaultFailsStillEndsTheSession() {
        remember();
        secrets.failing = true;
        await(state->logout());
        QCOMPARE(navigator.calls.size(), 1);
        QCOMPARE(navigator.calls[0].kind, QStringLiteral("clear"));
        QCOMPARE(navigator.calls[0].page, QStringLiteral("LoginScreen"));
        QCOMPARE(navigator.calls[0].inputs.value("notice").toString(),
                 QStringLiteral(
                     "The saved password could not be removed from the system's password store."));
        secrets.failing = false;
        // The password is still in the vault because its removal failed, but the user name was
        // taken out of the preferences, and without it the stored login counts as absent.
        QCOMPARE(await(secrets.read("zelvo.password")), QStringLiteral("Kx9!settings-pw"));
        QVERIFY(!await(credentials().read())); // nothing for the next start to fill in
    }

    // The page may be closed (the shell disposed) while a step waits on the vault.
    void aPageClosedDuringSignOutIsNotTouched() {
        remember();
        // The call runs until its first wait and returns the task, so the state can be destroyed
        // while the sign-out is under way. The task is kept and awaited afterwards: it has to
        // finish without using the destroyed state, and no navigation may follow.
        QCoro::Task<> running = state->logout();
        state.reset();
        await(std::move(running));
        QVERIFY(navigator.calls.isEmpty());
    }
};

// The state needs no window, so a core application is enough, though its event loop is needed for
// the stores' background work and the D-Bus vault.
QTEST_GUILESS_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
