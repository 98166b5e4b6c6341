/*
 * Saves, moves, replaces and removes watch-history entries and reads them back, often through a
 * second store or after a failure, to check what is really kept in the file. Entries belong to an
 * account and an item, and the store itself fills in when one was watched and whether it is
 * finished. The tests use one path in a shared folder that is emptied before each of them. Others
 * work on that file from outside the store: one holds a write lock, one fills it with bytes that
 * are no database, and one kills a program that is writing to it.
 */
#include "await.h"
#include "history_store.h"
#include "sqlite_write_lock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// The time watched is left unset and finished is false. Saving fills in both: the current time,
// and whether the position has reached 95 % of the length.
HistoryEntry entry(const QString& item, double position, double duration,
                   const QString& account = u"anna@tv.example"_s) {
    return {account, item, u"Title of "_s + item, position, duration, {}, false, {}};
}
} // namespace

class TestHistoryStore : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.filePath(u"history.sqlite"_s); }

private slots:
    void init() {
        // Clears more than the database: a set-aside ".broken" copy or a journal left by a killed
        // writer would otherwise reach the next test. Stores are local to the test functions, so
        // none has these files open here.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
    }

    void anEntryIsReadBack_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("finished");
        QTest::newRow("mid-way") << 600.0 << 6000.0 << false;
        // 5699 of 6000 is 94.98 %, and 5700 in the next row is exactly 95 %: the limit itself
        // counts as finished.
        QTest::newRow("just short of 95 %") << 5699.0 << 6000.0 << false;
        QTest::newRow("95 % seen") << 5700.0 << 6000.0 << true;
        // Without a length there is no share to work out, so the entry stays unfinished.
        QTest::newRow("no length known") << 600.0 << 0.0 << false;
    }
    void anEntryIsReadBack() {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(bool, finished);
        {
            // The first store is closed before the second opens, so what is found must come from
            // the file and not from memory.
            HistoryStore store(path());
            await(store.save(entry(u"movie:7"_s, position, duration)));
        }
        HistoryStore reopened(path());
        const std::optional<HistoryEntry> found =
            await(reopened.find(u"anna@tv.example"_s, u"movie:7"_s));
        QVERIFY(found);
        QCOMPARE(found->title, QStringLiteral("Title of movie:7"));
        QCOMPARE(found->position, position);
        QCOMPARE(found->duration, duration);
        QCOMPARE(found->finished, finished);
        // The entry was saved without a time, so the store has put in its own.
        QVERIFY(qAbs(found->watched.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        // A finished entry is still found by its item but is left out of the list of unfinished
        // ones.
        QCOMPARE(await(reopened.unfinished(u"anna@tv.example"_s, 10)).size(), finished ? 0 : 1);
        QVERIFY(!await(reopened.find(u"other@tv.example"_s, u"movie:7"_s)));
    }

    // Only the most recent entries stay; a later save of the same item replaces it.
    void theHistoryIsBounded() {
        HistoryStore store(path(), 3);
        for (int n = 1; n <= 5; ++n) {
            HistoryEntry e = entry(u"movie:%1"_s.arg(n), n * 60, 6000);
            // Times are set by hand, a second apart: saves in quick succession could otherwise
            // share a time and leave it open which entry is oldest.
            e.watched = QDateTime::fromSecsSinceEpoch(1'800'000'000 + n);
            await(store.save(e));
        }
        // movie:5 is already among the three kept. Saving it again must update that entry and not
        // push out movie:3.
        HistoryEntry again = entry(u"movie:5"_s, 900, 6000);
        again.watched = QDateTime::fromSecsSinceEpoch(1'800'000'100);
        await(store.save(again));
        QStringList items;
        for (const HistoryEntry& e : await(store.unfinished(u"anna@tv.example"_s, 10)))
            items << e.item + u'@' + QString::number(e.position);
        // Most recently watched first. movie:1 and movie:2 fell out when the fourth and fifth
        // entries came in.
        QCOMPARE(items, (QStringList{u"movie:5@900"_s, u"movie:4@240"_s, u"movie:3@180"_s}));
        QVERIFY(!await(store.find(u"anna@tv.example"_s, u"movie:1"_s)));
    }

    // One entry goes, of one account; the others stay.
    void removingOneLeavesTheRest() {
        HistoryStore store(path());
        await(store.save(entry(u"movie:1"_s, 60, 1200)));
        await(store.save(entry(u"movie:2"_s, 60, 1200)));
        // The same item under another account, to show that removal goes by both.
        await(store.save(entry(u"movie:1"_s, 60, 1200, u"other@tv.example"_s)));
        // Created after the saves, so that only the signal of the removal is counted.
        QSignalSpy changed(&store, &HistoryStore::changed);
        await(store.remove(u"anna@tv.example"_s, u"movie:1"_s));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!await(store.find(u"anna@tv.example"_s, u"movie:1"_s)));
        QVERIFY(await(store.find(u"anna@tv.example"_s, u"movie:2"_s)));
        QVERIFY(await(store.find(u"other@tv.example"_s, u"movie:1"_s)));
    }

    // A renumbered item's entry is kept under its new item in one write; where the new item has
    // one already, the one left later stays.
    void aMovedEntryTakesItsNewItem() {
        HistoryStore store(path());
        HistoryEntry old = entry(u"movie:1"_s, 600, 1200);
        // A minute back, so that an entry saved later in this test without a time is clearly the
        // more recent one.
        old.watched = QDateTime::currentDateTimeUtc().addSecs(-60);
        await(store.save(old));
        HistoryEntry moved = old;
        moved.item = u"movie:101"_s;
        // The moved entry can carry new data with it; what is stored under the new item is this
        // copy, not the old row renamed.
        moved.source = R"({"stream_id":101})";
        await(store.move(u"movie:1"_s, moved));
        QVERIFY(!await(store.find(u"anna@tv.example"_s, u"movie:1"_s)));
        const std::optional<HistoryEntry> found =
            await(store.find(u"anna@tv.example"_s, u"movie:101"_s));
        QVERIFY(found);
        QCOMPARE(found->position, 600.0);
        QCOMPARE(found->source, QByteArray(R"({"stream_id":101})"));

        HistoryEntry later = entry(u"movie:102"_s, 900, 1200);
        await(store.save(later)); // left now, after `old`
        // The first move took this entry away, so it is saved again under movie:1 for the second.
        await(store.save(old));
        moved.item = u"movie:102"_s;
        await(store.move(u"movie:1"_s, moved));
        // The old item goes even though its entry lost to the one already under movie:102.
        QVERIFY(!await(store.find(u"anna@tv.example"_s, u"movie:1"_s)));
        QCOMPARE(await(store.find(u"anna@tv.example"_s, u"movie:102"_s))->position, 900.0);
    }

    void clearingEmptiesIt() {
        HistoryStore store(path());
        await(store.save(entry(u"episode:3"_s, 60, 1200)));
        await(store.clear());
        QVERIFY(!await(store.find(u"anna@tv.example"_s, u"episode:3"_s)));
        await(store.save(entry(u"episode:4"_s, 60, 1200))); // still usable
        QVERIFY(await(store.find(u"anna@tv.example"_s, u"episode:4"_s)));
    }

    // An account's whole history goes in at once (finished from each position, the bound kept),
    // beside the other accounts' untouched; a write that fails leaves it as it was.
    void anAccountsHistoryIsReplacedWhole() {
        // The bound of 4 counts the entries of all accounts together, which decides what is kept
        // below.
        HistoryStore store(path(), 4);
        const auto at = [](HistoryEntry e, qint64 seconds) {
            e.watched = QDateTime::fromSecsSinceEpoch(1'800'000'000 + seconds);
            return e;
        };
        await(store.save(at(entry(u"movie:1"_s, 60, 6000), 1)));
        await(store.save(at(entry(u"movie:2"_s, 60, 6000), 2)));
        await(store.save(at(entry(u"movie:1"_s, 60, 6000, u"other@tv.example"_s), 3)));
        QSignalSpy changed(&store, &HistoryStore::changed);
        // Whose they are is the call's to say, whatever an entry carries.
        await(store.replace(u"anna@tv.example"_s,
                            {at(entry(u"movie:3"_s, 5900, 6000, u"x@y"_s), 10),
                             at(entry(u"episode:4"_s, 60, 1200), 12),
                             at(entry(u"movie:5"_s, 60, 1200), 11),
                             at(entry(u"movie:6"_s, 60, 1200), 0)})); // the oldest: beyond 4
        // One signal for the whole replacement, not one for each entry.
        QCOMPARE(changed.size(), 1);
        const auto items = [&](const QString& account) {
            QStringList found;
            for (const HistoryEntry& e : await(store.all(account)))
                found << e.account + u' ' + e.item + (e.finished ? u" finished"_s : QString());
            return found;
        };
        // Together with the other account's entry there would be five, so the oldest, movie:6, is
        // dropped. The rest come newest first, at seconds 12, 11 and 10, and movie:3 is finished
        // at 5900 of 6000, about 98 %.
        QCOMPARE(items(u"anna@tv.example"_s),
                 (QStringList{u"anna@tv.example episode:4"_s, u"anna@tv.example movie:5"_s,
                              u"anna@tv.example movie:3 finished"_s}));
        QCOMPARE(items(u"other@tv.example"_s), QStringList{u"other@tv.example movie:1"_s});

        // Another connection holds the write lock, so the replacement cannot be written and must
        // throw. Reading still works meanwhile.
        SqliteWriteLock lock(path());
        QVERIFY(lock.held());
        QVERIFY_THROWS_EXCEPTION(HistoryFailure, await(store.replace(u"anna@tv.example"_s, {})));
        // Replacing with an empty list would have removed all three, so their presence shows that
        // nothing was deleted before the failure.
        QCOMPARE(items(u"anna@tv.example"_s).size(), 3);
    }

    // Reading all is told apart from an empty history: a store that cannot be read says so.
    void aHistoryThatCannotBeReadIsNoEmptyOne() {
        // No folder can be made under /proc, so the database cannot be opened. Creating the store
        // does not fail; the first read does, through its future.
        HistoryStore nowhere(u"/proc/zelvo-none/history.sqlite"_s);
        QVERIFY_THROWS_EXCEPTION(HistoryFailure, await(nowhere.all(u"anna@tv.example"_s)));
        HistoryStore fresh(path());
        QVERIFY(await(fresh.all(u"anna@tv.example"_s)).isEmpty());
    }

    // A file that is no database is kept aside, and the history starts again.
    void aDamagedFileIsSetAside() {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes lack the header of an SQLite file, so it cannot be opened as a database.
        file.write(QByteArray(4096, 'x'));
        file.close();
        HistoryStore store(path());
        // The damage is not reported as a failure: the entry is simply not there.
        QVERIFY(!await(store.find(u"anna@tv.example"_s, u"movie:1"_s)));
        await(store.save(entry(u"movie:1"_s, 60, 6000)));
        QVERIFY(await(store.find(u"anna@tv.example"_s, u"movie:1"_s)));
        QFile broken(path() + u".broken"_s);
        QVERIFY(broken.open(QIODevice::ReadOnly));
        // The damaged file must be kept byte for byte, since it may be all that is left of the
        // history.
        QCOMPARE(broken.readAll(), QByteArray(4096, 'x'));
    }

    // Killed while it writes, a program leaves a database whose every entry is whole.
    void aKillMidWriteLosesNothingWritten_data() {
        QTest::addColumn<int>("afterMs");
        // The delays make the kill fall at different points of the writing.
        QTest::newRow("at once") << 0;
        QTest::newRow("after a while") << 150;
        QTest::newRow("later") << 400;
    }
    void aKillMidWriteLosesNothingWritten() {
        QFETCH(int, afterMs);
        QProcess writer;
        // The program's path is fixed when the test is built, and it gets the database's path as
        // its argument. It writes under the account "walker@tv".
        writer.start(QStringLiteral(ZELVO_WRITE_HISTORY), {path()});
        QVERIFY(writer.waitForReadyRead(10000)); // 20 entries are in
        QTest::qWait(afterMs);
        writer.kill(); // SIGKILL on Linux, TerminateProcess on Windows: no chance to tidy up
        QVERIFY(writer.waitForFinished(5000));

        sqlite3* db = nullptr;
        // Opened directly and before any HistoryStore, because the store would set a damaged file
        // aside and start a new one, hiding the damage. SQLite needs write access to recover from
        // an interrupted write, and without the create flag a missing file is an error.
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path()).constData(), &db, SQLITE_OPEN_READWRITE,
                                 nullptr),
                 SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        QCOMPARE(sqlite3_step(check), SQLITE_ROW);
        // The text belongs to the statement and is gone once that is finalized, so it is copied
        // first.
        const QString verdict =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        sqlite3_finalize(check);
        sqlite3_close(db);
        QCOMPARE(verdict, QStringLiteral("ok"));

        HistoryStore store(path(), 40);
        // Asks for 100, more than the bound of 40, so the upper check below tests the bound and
        // not the limit of the query.
        const QList<HistoryEntry> entries = await(store.unfinished(u"walker@tv"_s, 100));
        QVERIFY(entries.size() >= 20);
        QVERIFY(entries.size() <= 40);
        // The writer gives each entry its position as the title, so a row put together from two
        // writes would show as a mismatch.
        for (const HistoryEntry& e : entries) // each row as it was written, none half
            QCOMPARE(e.title, QString::number(qint64(e.position)));
    }
};

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_history_store.moc"
