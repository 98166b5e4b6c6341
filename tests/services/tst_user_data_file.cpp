/*
 * Carries an account's data out to a file and back in, over four real stores in a temporary
 * folder. UserDataTransfer collects a UserData from the stores and applies one to them, while
 * UserDataFile turns it into bytes or a file on disk and reads it back. The tests follow the round
 * trip, the reasons for refusing a file, the two import modes, and an import that fails part of
 * the way. The import tests start from fillHere and apply fromElsewhere, whose values are chosen
 * to overlap. Stores are opened anew for each test, after the folder has been emptied.
 */
#include "await.h"
#include "preference_store.h"
#include "sqlite_write_lock.h"
#include "user_data_file.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Reason = UserDataRefused::Reason;

namespace {
const QString account = u"anna@tv.example"_s;
// One fixed moment, handed to the code as the current time, so what is past and what is still to
// come does not depend on the day the tests run.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'900'000'000);

// The name follows from the id, so the same id here and in the other machine's data gives equal
// entries.
OwnEntry own(const QString& id) {
    return {{id, {}, u"Channel "_s + id}, false};
}

// Account and source stay empty and the duration is 6000 throughout. Of two entries for one item,
// the one with fewer minutesAgo is the later.
HistoryEntry left(const QString& item, double position, qint64 minutesAgo) {
    return {{},    item, u"Title of "_s + item, position, 6000, now.addSecs(-60 * minutesAgo),
            false, {}};
}

// Id 0 and no account, as the item is not stored yet; the account comes from the call that stores
// it. Negative minutes make a reminder that is already past.
Reminder reminder(const QString& title, qint64 minutesAhead) {
    return {0, {}, u"7"_s, u"Sport 1"_s, title, now.addSecs(60 * minutesAhead)};
}

RecordingEntry scheduled(const QString& title, qint64 minutesAhead) {
    return {.channelId = u"7"_s,
            .channel = u"Sport 1"_s,
            .title = title,
            .start = now.addSecs(60 * minutesAhead),
            .end = now.addSecs(60 * minutesAhead + 3600)};
}

QStringList ids(const QList<OwnEntry>& entries) {
    QStringList found;
    for (const OwnEntry& entry : entries)
        found << entry.item.id;
    return found;
}

// The file a test writes by hand: `%1` stands for what it holds beside the marker and version.
QByteArray ours(const char* rest) {
    // Marker and version are right here, so a row made with this is judged by what follows them
    // and not as foreign or newer.
    return QStringLiteral(R"({"format":"zelvo-user-data","version":1,%1})")
        .arg(QLatin1StringView(rest))
        .toUtf8();
}
} // namespace

// The file's format and the import's rules, over real stores in a folder of the test's own.
class TestUserDataFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Held by pointer so that cleanup can close the stores and init can open new ones. The folder
    // is declared before them and is therefore destroyed after them.
    std::unique_ptr<OwnListStore> lists;
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<RecordingStore> recordings;
    std::unique_ptr<PreferenceStore> prefs;

    QString file(const char* name) const { return dir.filePath(QLatin1StringView(name)); }
    // The transfer gets plain pointers and must not outlive the stores. Used as a temporary, it
    // lives to the end of the whole expression, so past the await around its task.
    UserDataTransfer transfer() {
        return UserDataTransfer({lists.get(), history.get(), recordings.get(), prefs.get()});
    }
    // Everything of the account as the stores hold it, in words: what a failed import must
    // leave as it was.
    QStringList everything() {
        QStringList all;
        const OwnLists stored = await(lists->read(account));
        all << QString::fromUtf8(QJsonDocument(stored.toJson()).toJson(QJsonDocument::Compact));
        for (const HistoryEntry& e : await(history->all(account)))
            all << u"history %1 %2 %3"_s.arg(e.item)
                       .arg(e.position)
                       .arg(e.watched.toMSecsSinceEpoch());
        // The ids go into the words, so an undo that put reminders or recordings back under new
        // ids would count as a change.
        const RecordingSchedule schedule = await(recordings->schedule(account));
        for (const Reminder& r : schedule.reminders)
            all << u"reminder %1 %2"_s.arg(r.id).arg(r.title);
        for (const RecordingEntry& e : schedule.recordings)
            all << u"recording %1 %2"_s.arg(e.id).arg(e.title);
        // Looks at the settings a file can carry. One that is not set is written as "-", which
        // keeps it apart from one that is off: zelvo.clock=- against zelvo.clock=false.
        for (const QString& name : userSettingNames()) {
            const QString key = u"zelvo."_s + name;
            all << key + u'=' +
                       (prefs->boolean(key) ? QVariant(*prefs->boolean(key)).toString()
                                            : prefs->text(key).value_or(u"-"_s));
        }
        return all;
    }
    // Favourites 1 and 2, group Sport (1), channel 5 hidden, the full list sorted by name; movies
    // 1 and 2 left; a reminder and a scheduled recording; autoplay off and German labels.
    void fillHere() {
        OwnListStore::Change fill = [](OwnLists& stored) {
            stored.favorites = {own(u"1"_s), own(u"2"_s)};
            stored.groups = {{u"Sport"_s, {own(u"1"_s)}}};
            stored.hiddenChannels = {own(u"5"_s)};
            stored.sorts = {{u"all"_s, u"name"_s}};
            return true;
        };
        await(lists->update(account, std::move(fill)));
        // Set against the other machine's entries: movie 1 was left 30 minutes ago here and 10
        // there, movie 2 was left 5 here and 50 there. Each side has the later one once.
        await(history->replace(account, {left(u"movie:1"_s, 100, 30), left(u"movie:2"_s, 200, 5)}));
        await(recordings->replaceSchedule(
            account, {{reminder(u"Match"_s, 60)}, {scheduled(u"Final"_s, 120)}}));
        // Autoplay is set on this side alone and the language on both, so the tests see a setting
        // that the file lacks and one that it changes.
        await(prefs->setBoolean(u"zelvo.autoplay"_s, false));
        await(prefs->setText(u"zelvo.language"_s, u"de"_s));
    }
    // Another machine's: favourites 3 and 1, groups Sport (3) and Kids (4), channel 6 hidden, its
    // own sorts; movie 1 left later there, movie 2 earlier, movie 3; the same reminder and
    // recording again, a new one of each and a reminder already past; Italian labels and no clock.
    static UserData fromElsewhere() {
        UserData data;
        data.lists.favorites = {own(u"3"_s), own(u"1"_s)};
        data.lists.groups = {{u"Sport"_s, {own(u"3"_s)}}, {u"Kids"_s, {own(u"4"_s)}}};
        data.lists.hiddenChannels = {own(u"6"_s)};
        // The key all is on both sides with different values, so the import mode decides between
        // name and number; favorites is new in either mode.
        data.lists.sorts = {{u"all"_s, u"number"_s}, {u"favorites"_s, u"provider"_s}};
        data.history = {left(u"movie:1"_s, 500, 10), left(u"movie:2"_s, 900, 50),
                        left(u"movie:3"_s, 300, 20)};
        // Match and Final have the times and channel that fillHere gives them, so adding must not
        // list them twice. Gone lies 5 minutes before now.
        data.reminders = {reminder(u"Match"_s, 60), reminder(u"News"_s, 90),
                          reminder(u"Gone"_s, -5)};
        data.recordings = {scheduled(u"Final"_s, 120), scheduled(u"Derby"_s, 240)};
        // Names are without the "zelvo." that the preferences put before them, and a value is
        // either a text or a switch.
        data.settings = {{u"language"_s, u"it"_s}, {u"clock"_s, false}};
        return data;
    }

private slots:
    void init() {
        // Folders are removed as well, since some tests put a folder where a file is expected. The
        // stores are opened after the clearing, so none holds a file that is then deleted.
        for (const QFileInfo& found :
             QDir(dir.path()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (found.isDir())
                QDir(found.filePath()).removeRecursively();
            else
                QFile::remove(found.filePath());
        }
        lists = std::make_unique<OwnListStore>(file("lists.sqlite"));
        history = std::make_unique<HistoryStore>(file("history.sqlite"));
        recordings = std::make_unique<RecordingStore>(file("recordings.sqlite"));
        prefs = std::make_unique<PreferenceStore>(file("prefs.ini"));
    }
    // Closes the stores before the next init removes their files.
    void cleanup() {
        lists.reset();
        history.reset();
        recordings.reset();
        prefs.reset();
    }

    // What the stores hold comes back from the file as it was; what stays out never reaches it.
    void aFileHoldsTheAccountsDataAndNothingElse() {
        fillHere();
        // Fills the fields that fillHere leaves alone, so that the comparison of the whole lists
        // below covers them too.
        OwnListStore::Change more = [](OwnLists& stored) {
            stored.hiddenCategories[u"movie"_s] = {own(u"40"_s)};
            stored.categoryOrder[u"live"_s] = {own(u"2"_s), own(u"1"_s)};
            stored.favoritesAdopted = true;
            return true;
        };
        await(lists->update(account, std::move(more)));
        HistoryEntry withSource = left(u"episode:9"_s, 42.5, 1);
        // JSON text with an escaped quote and a letter outside ASCII, kept inside a file that is
        // JSON itself. It is compared exactly below, so it must be escaped once more on the way
        // out and restored on the way in.
        withSource.source = "{\"series_id\":9,\"name\":\"Serija \\\"Ž\\\"\"}";
        withSource.account = account;
        await(history->save(withSource));
        // A finished recording is no part of the schedule, and its title must not turn up in the
        // file.
        await(recordings->add(
            {.account = account, .title = u"Made"_s, .state = RecordingEntry::State::done}));
        await(history->save({u"ben@tv.example"_s, u"movie:8"_s, u"Ben's"_s, 1, 2, now, false, {}}));
        // The preference is the text 10, and so is the setting after parsing, but the file holds a
        // number: the row "minutes as text" below is refused.
        await(prefs->setText(u"zelvo.liveBuffer"_s, u"10"_s));
        await(prefs->setText(u"zelvo.recordEarly"_s, u"eleven"_s)); // damaged: read as the default
        await(prefs->setText(u"zelvo.recordingsFolder"_s, u"/home/anna/Videos"_s));
        await(prefs->setText(u"zelvo.username"_s, u"anna"_s));
        await(prefs->setText(u"zelvo.parentalPin"_s, u"pbkdf2-sha256$1$c2FsdA==$a2V5"_s));
        await(prefs->setText(u"zelvo.lastChannelWatched"_s, u"anna@tv.example"_s));

        const UserData collected = await(transfer().collect(account, u"pw"_s));
        const QByteArray bytes = UserDataFile::write(collected, now);
        // Searches the raw bytes, so a word is found in a name and in a value alike. The search
        // for anna covers account, user name and folder: the file does not say whose data it
        // holds.
        for (const char* absent : {"recordingsFolder", "username", "parentalPin", "pbkdf2",
                                   "lastChannelWatched", "Made", "Ben's", "recordEarly", "anna"})
            QVERIFY2(!bytes.contains(absent), absent);
        QVERIFY(bytes.contains(R"("format":"zelvo-user-data","version":1)"));

        const UserData read = UserDataFile::parse(bytes);
        QCOMPARE(read.lists, await(lists->read(account)));
        // Two movies and the episode; the other account's movie is not among them. The episode,
        // left 1 minute before now, stands ahead of those left 5 and 30 minutes before.
        QCOMPARE(read.history.size(), 3);
        const HistoryEntry& episode = read.history[0];
        QCOMPARE(episode.item, u"episode:9"_s);
        QCOMPARE(episode.position, 42.5);
        QCOMPARE(episode.duration, 6000.0);
        QCOMPARE(episode.watched, withSource.watched);
        QCOMPARE(episode.source, withSource.source);
        QCOMPARE(read.reminders.size(), 1);
        // Match was set 60 minutes ahead, which is 3600 seconds. Final begins 120 minutes ahead,
        // at 7200, and lasts another 3600.
        QCOMPARE(read.reminders[0].start, now.addSecs(3600));
        QCOMPARE(read.recordings.size(), 1);
        QCOMPARE(read.recordings[0].end, now.addSecs(7200 + 3600));
        // A setting that was not set, such as clock, is left out and not written with a default;
        // so is recordEarly, whose text is no number.
        QCOMPARE(read.settings, (QMap<QString, UserSetting>{{u"autoplay"_s, false},
                                                            {u"language"_s, u"de"_s},
                                                            {u"liveBuffer"_s, u"10"_s}}));
    }

    // The reasons divide like this: damaged for text that is no JSON and for our own file with
    // wrong content, foreign for JSON without our marker, newer for our marker with a version
    // above 1.
    void aFileThatIsNotOursIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Reason>("reason");
        // The closing brace that ours adds does not mend this: the list is still open and "title"
        // has no value.
        QTest::newRow("truncated")
            << ours(R"("history":[{"item":"movie:1","title")") << Reason::damaged;
        QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n\x1a\n", 8) << Reason::damaged;
        QTest::newRow("empty") << QByteArray() << Reason::damaged;
        QTest::newRow("a position that is text")
            << ours(R"("history":[{"item":"movie:1","title":"","position":"x","duration":1,)"
                    R"("watched":"2030-01-01T00:00:00Z"}])")
            << Reason::damaged;
        QTest::newRow("a time that is none")
            << ours(R"("reminders":[{"channelId":"7","channel":"","title":"","start":"soon"}])")
            << Reason::damaged;
        QTest::newRow("lists that are a list") << ours(R"("lists":[1,2])") << Reason::damaged;
        QTest::newRow("a favourite without id")
            << ours(R"("lists":{"favorites":[{"name":"x"}]})") << Reason::damaged;
        QTest::newRow("a switch that is a number")
            << ours(R"("settings":{"autoplay":1})") << Reason::damaged;
        QTest::newRow("minutes as text")
            << ours(R"("settings":{"liveBuffer":"10"})") << Reason::damaged;
        // Each time is valid by itself; what is refused is an end an hour before the start.
        QTest::newRow("a recording that ends before it starts")
            << ours(R"("recordings":[{"channelId":"7","channel":"","title":"",)"
                    R"("start":"2030-01-01T02:00:00Z","end":"2030-01-01T01:00:00Z"}])")
            << Reason::damaged;
        QTest::newRow("a version that is text")
            << QByteArray(R"({"format":"zelvo-user-data","version":"1"})") << Reason::damaged;
        // Forty arrays inside one another, all closed, so the text is correct JSON. The joined
        // bytes are a temporary that lives until ours has copied them.
        QTest::newRow("nested too deep")
            << ours(QByteArray("\"lists\":{\"sorts\":" + QByteArray(40, '[') + QByteArray(40, ']') +
                               "}")
                        .constData())
            << Reason::damaged;
        // The version fits, but without the marker the object is not taken for ours.
        QTest::newRow("another program's object")
            << QByteArray(R"({"favorites":[1,2],"version":1})") << Reason::foreign;
        QTest::newRow("another format's marker")
            << QByteArray(R"({"format":"other-backup","version":1})") << Reason::foreign;
        QTest::newRow("JSON but no object") << QByteArray("[1,2,3]") << Reason::foreign;
        // In version 1 a history that is text would be damaged. Here the answer has to be newer,
        // so the version must be judged before the content.
        QTest::newRow("a newer version")
            << QByteArray(R"({"format":"zelvo-user-data","version":2,"history":"new kind"})")
            << Reason::newer;
        // This is 2^64 - 1, too large for a signed 64-bit number and not exact as a double; it
        // still has to count as above 1.
        QTest::newRow("far newer") << QByteArray(R"({"format":"zelvo-user-data",)"
                                                 R"("version":18446744073709551615})")
                                   << Reason::newer;
    }
    void aFileThatIsNotOursIsRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(Reason, reason);
        // Catches by hand because the reason and the text are checked as well. An exception of
        // another type is not caught here and fails the row.
        try {
            UserDataFile::parse(bytes);
            QFAIL("taken");
        } catch (const UserDataRefused& refused) {
            QCOMPARE(refused.reason, reason);
            QVERIFY(refused.text().endsWith(u"Nothing was changed."_s));
        }
    }

    // A name of no setting of ours is passed over: no other preference is written from a file.
    void onlyOurSettingsAreTakenFromAFile() {
        // The two other names do not make the file damaged; clock is still taken from it.
        const UserData read = UserDataFile::parse(
            ours(R"("settings":{"clock":false,"username":"x","parentalPin":"0000"})"));
        QCOMPARE(read.settings, (QMap<QString, UserSetting>{{u"clock"_s, false}}));
    }

    // Read from disk: a file beyond the bound is refused before it is parsed, one that is gone
    // cannot be read; a written file reads back; a write where no file can be made leaves none.
    void filesAreReadAndWrittenWhole() {
        const QString big = file("big.json");
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte over the bound is the smallest size to refuse. The file holds no JSON, so
            // parsing it would have given damaged instead of tooLarge.
            QVERIFY(f.resize(UserDataFile::maxBytes + 1));
        }
        // failureOf hands the expected exception back as a value, so its reason can be compared in
        // the same line.
        QCOMPARE(failureOf<UserDataRefused>(UserDataFile::load(big))->reason, Reason::tooLarge);
        QCOMPARE(failureOf<UserDataRefused>(UserDataFile::load(file("gone.json")))->reason,
                 Reason::unreadable);
        UserData data;
        data.settings = {{u"clock"_s, false}};
        await(UserDataFile::save(file("mine.json"), data, now));
        QCOMPARE(await(UserDataFile::load(file("mine.json"))).settings, data.settings);
        // A folder already has the target's name, so no file can take its place; it must still be
        // a folder after the failed write.
        QVERIFY(QDir().mkpath(file("folder.json")));
        QVERIFY(failureOf<UserDataFailure>(UserDataFile::save(file("folder.json"), data, now)));
        QVERIFY(QFileInfo(file("folder.json")).isDir());
    }

    void addingOrReplacing_data() {
        QTest::addColumn<ImportMode>("mode");
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("sorts");
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QStringList>("schedule");
        QTest::addColumn<QStringList>("settings");
        // Favourite 1 is on both sides and stays once, at its place, and the two Sport groups
        // become one. The later history entry wins for each movie: 500 from the file, 200 from
        // here. For the sorts what is here stays, but for the settings the file's language wins.
        QTest::newRow("add: joined, what is here first")
            << ImportMode::add << QStringList{"1", "2", "3"} << QStringList{"Sport 1 3", "Kids 4"}
            << QStringList{"5", "6"} << QStringList{"all name", "favorites provider"}
            << QStringList{"movie:1 500", "movie:2 200", "movie:3 300"}
            << QStringList{"Match", "News", "Derby", "Final"}
            << QStringList{"autoplay false", "clock false", "language it"};
        // The file's older position 900 for movie 2 now replaces the later 200, and autoplay is no
        // longer set, since the file does not have it.
        QTest::newRow("replace: the file's alone")
            << ImportMode::replace << QStringList{"3", "1"} << QStringList{"Sport 3", "Kids 4"}
            << QStringList{"6"} << QStringList{"all number", "favorites provider"}
            << QStringList{"movie:1 500", "movie:2 900", "movie:3 300"}
            << QStringList{"Match", "News", "Derby", "Final"}
            << QStringList{"clock false", "language it"};
    }
    void addingOrReplacing() {
        QFETCH(ImportMode, mode);
        fillHere();
        const PassedCounts passed = await(transfer().apply(account, fromElsewhere(), mode, now));
        // Counts what was left out because its time had passed: Gone is the one reminder, and both
        // recordings are still to come.
        QCOMPARE(passed.reminders, 1);
        QCOMPARE(passed.recordings, 0);

        const OwnLists stored = await(lists->read(account));
        QTEST(ids(stored.favorites), "favorites");
        QStringList groups;
        for (const OwnGroup& group : stored.groups)
            groups << (QStringList{group.name} + ids(group.channels)).join(u' ');
        QTEST(groups, "groups");
        QTEST(ids(stored.hiddenChannels), "hidden");
        QStringList sorts;
        for (auto it = stored.sorts.begin(); it != stored.sorts.end(); ++it)
            sorts << it.key() + u' ' + it.value();
        // Sorted, so that the comparison does not depend on the order in which the container gives
        // its keys.
        sorts.sort();
        QTEST(sorts, "sorts");
        QStringList left;
        for (const HistoryEntry& entry : await(history->all(account)))
            left << entry.item + u' ' + QString::number(entry.position);
        left.sort();
        QTEST(left, "history");
        // The order is checked too: reminders by time, Match at 60 and News at 90 minutes, then
        // the recordings with the later one first, Derby at 240 before Final at 120.
        const RecordingSchedule schedule = await(recordings->schedule(account));
        QStringList planned;
        for (const Reminder& r : schedule.reminders)
            planned << r.title;
        for (const RecordingEntry& e : schedule.recordings)
            planned << e.title;
        QTEST(planned, "schedule");
        QStringList settings;
        // A setting without a stored value adds no word, so a default written in place of a
        // removed setting would be noticed.
        for (const QString& name : userSettingNames()) {
            const QString key = u"zelvo."_s + name;
            if (const std::optional<bool> on = prefs->boolean(key))
                settings << name + (*on ? u" true"_s : u" false"_s);
            else if (const std::optional<QString> text = prefs->text(key))
                settings << name + u' ' + *text;
        }
        settings.sort();
        QTEST(settings, "settings");
        QCOMPARE(PreferenceStore(file("prefs.ini")).text(u"zelvo.language"_s), u"it"_s);
    }

    // A store that cannot be read, or one written after others that fails: the account ends
    // with everything as it was, and says which.
    void aFailingStoreLeavesEverythingAsItWas_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("notice");
        // When reading fails nothing has been written yet, so this notice lacks the words that
        // everything is as it was. In the other rows earlier stores have been written and must be
        // put back.
        QTest::newRow("history unreadable")
            << "history unreadable"
            << "Nothing was imported: the playback history could not be read.";
        QTest::newRow("history written second")
            << "history"
            << "Nothing was imported: the playback history could not be written; everything is "
               "as it was.";
        QTest::newRow("schedule written third")
            << "recordings"
            << "Nothing was imported: the reminders and scheduled recordings could not be "
               "written; everything is as it was.";
        QTest::newRow("settings written last")
            << "settings"
            << "Nothing was imported: the settings could not be written; everything is as it "
               "was.";
    }
    void aFailingStoreLeavesEverythingAsItWas() {
        QFETCH(QString, failing);
        QFETCH(QString, notice);
        fillHere();
        const QStringList before = everything();
        // Optional, because just two of the rows lock a database, and because the lock is let go
        // before the last comparison.
        std::optional<SqliteWriteLock> lock;
        std::unique_ptr<HistoryStore> unreadable;
        HistoryStore* historyStore = history.get();
        if (failing == u"history unreadable") {
            // This store is given to the transfer alone. everything() goes on reading the good
            // history, so the comparison still covers all four stores.
            unreadable = std::make_unique<HistoryStore>(u"/proc/zelvo-none/history.sqlite"_s);
            historyStore = unreadable.get();
        } else if (failing == u"history") {
            // The lock stops writing but not reading, so the import gets as far as this store's
            // write, and everything() can still look while the lock is held.
            lock.emplace(file("history.sqlite"));
        } else if (failing == u"recordings") {
            lock.emplace(file("recordings.sqlite"));
        } else {
            // The file is taken away after before was read, so the later comparisons rest on what
            // the open preference store still gives.
            QFile::remove(file("prefs.ini"));
            QVERIFY(QDir().mkpath(file("prefs.ini"))); // no write can succeed, even as root
        }
        // Without the lock the import would go through, and the row would not test a failure at
        // all.
        QVERIFY(!lock || lock->held());
        UserDataTransfer failingTransfer(
            {lists.get(), historyStore, recordings.get(), prefs.get()});
        // Both modes run on the same stores, so the second starts from the right state only if the
        // first left no trace.
        for (const ImportMode mode : {ImportMode::add, ImportMode::replace}) {
            const std::optional<UserDataFailure> failure = failureOf<UserDataFailure>(
                failingTransfer.apply(account, fromElsewhere(), mode, now));
            QVERIFY(failure);
            QCOMPARE(failure->text(), notice);
            QCOMPARE(everything(), before);
        }
        // Compares once more with the lock gone, so the result does not hang on reading beside a
        // locked database.
        lock.reset();
        QCOMPARE(everything(), before);
    }
};

QTEST_GUILESS_MAIN(TestUserDataFile)
#include "tst_user_data_file.moc"
