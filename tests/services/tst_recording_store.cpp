/*
 * Checks the recordings database over real files: entries and reminders per account, what a new
 * run makes of a recording that was cut off, the replacing of a whole schedule, and a file that is
 * no database. Rows go in through a RecordingStore and are read back through it or through a
 * second one on the same path, which stands for a restart. Calls are awaited one by one, so each
 * step sees the one before it finished. Comparisons of whole schedules go through lines of text
 * that include the ids.
 */
#include "await.h"
#include "recording_store.h"
#include "sqlite_write_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using State = RecordingEntry::State;

namespace {
// Makes a one-hour entry in the recording state, without id or path. The test for interrupted
// recordings relies on that state; the others set the one they need.
RecordingEntry entry(const QString& account, const QString& title, const QDateTime& start) {
    RecordingEntry made;
    made.account = account;
    made.channelId = u"7"_s;
    made.channel = u"Sport 1"_s;
    made.title = title;
    made.start = start;
    made.end = start.addSecs(3600);
    made.state = State::recording;
    return made;
}

// Turns a schedule into lines, reminders first, so two schedules compare in one step and a
// difference can be read in the test's output. The ids are part of the lines: an item stored again
// under a new id counts as different.
QStringList shown(const RecordingSchedule& schedule) {
    QStringList lines;
    // The arg with four strings fills its places in one pass, so a percent sign in a title is not
    // taken for another place.
    for (const Reminder& r : schedule.reminders)
        lines << u"reminder %1 %2 %3 %4 %5"_s.arg(r.id).arg(r.account, r.channelId, r.title,
                                                            r.start.toString(Qt::ISODateWithMs));
    for (const RecordingEntry& e : schedule.recordings)
        lines << u"recording %1 %2 %3 %4 %5"_s.arg(e.id).arg(e.account, e.title,
                                                             e.start.toString(Qt::ISODateWithMs),
                                                             e.end.toString(Qt::ISODateWithMs));
    return lines;
}
} // namespace

// The list of recordings: kept per account across runs, an interrupted one found again as
// stopped, a damaged database set aside.
class TestRecordingStore : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.filePath(u"recordings.sqlite"_s); }

private slots:
    // Takes away the files that tests make beside the database too, such as written.ts and the
    // .broken copy, which a later test would otherwise find.
    void init() {
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
    }

    void entriesAreKeptPerAccount() {
        const QDateTime start = QDateTime::currentDateTime().addSecs(-600);
        qint64 done = 0;
        {
            RecordingStore store(path());
            done = await(store.add(entry(u"anna@tv.example"_s, u"Match"_s, start)));
            const qint64 later =
                await(store.add(entry(u"anna@tv.example"_s, u"News"_s, start.addSecs(60))));
            await(store.add(entry(u"ben@tv.example"_s, u"Film"_s, start)));
            // Ids are expected above 0 and rising with each add.
            QVERIFY(done > 0 && later > done);
            // The entry is built anew and given the id that add returned, as the id tells save
            // which row is meant.
            RecordingEntry ended = entry(u"anna@tv.example"_s, u"Match"_s, start);
            ended.id = done;
            ended.state = State::failed;
            ended.reason = u"The disk is full."_s;
            ended.gaps = 2;
            ended.path = dir.filePath(u"Sport 1 – Match.ts"_s);
            ended.stoppedAt = start.addSecs(300);
            await(store.save(ended));
            await(store.save(RecordingEntry{.id = later, .state = State::done}));
            await(store.remove(later));
        }
        RecordingStore reopened(path());
        const QList<RecordingEntry> anna = await(reopened.entries(u"anna@tv.example"_s));
        // Two were added for this account and one was removed; the removal has to hold after the
        // reopening as well.
        QCOMPARE(anna.size(), 1);
        QCOMPARE(anna[0].id, done);
        QCOMPARE(anna[0].title, u"Match"_s);
        QCOMPARE(anna[0].state, State::failed);
        QCOMPARE(anna[0].reason, u"The disk is full."_s);
        QCOMPARE(anna[0].gaps, 2);
        // The start comes from currentDateTime with its milliseconds, so times kept only to the
        // second would as a rule fail here.
        QCOMPARE(anna[0].start.toMSecsSinceEpoch(), start.toMSecsSinceEpoch());
        QCOMPARE(anna[0].stoppedAt.toMSecsSinceEpoch(), start.addSecs(300).toMSecsSinceEpoch());
        QCOMPARE(await(reopened.entries(u"ben@tv.example"_s)).size(), 1);
        // An id that is not there is a failed write, not a quiet one.
        RecordingEntry gone = anna[0];
        gone.id = 999;
        QVERIFY_THROWS_EXCEPTION(RecordingStoreFailure, await(reopened.save(gone)));
    }

    // The program ended while one was being written: the next run finds it stopped, at the
    // time its file was last written (a file gone: at its start).
    void anInterruptedRecordingIsFoundStopped() {
        const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
        const QString written = dir.filePath(u"written.ts"_s);
        {
            QFile file(written);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(188, 'G'));
            file.close();
            // The file is closed and opened again before its time is set, because bytes still in
            // the buffer would be written later and move the time to now. ReadWrite keeps the
            // content, and setFileTime needs an open file.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(start.addSecs(1234), QFileDevice::FileModificationTime));
        }
        {
            // The test ends neither entry, so both are still in the recording state when this
            // store goes, as after a crash.
            RecordingStore store(path());
            RecordingEntry one = entry(u"anna@tv.example"_s, u"Match"_s, start);
            one.path = written;
            await(store.add(one));
            RecordingEntry two = entry(u"anna@tv.example"_s, u"Lost"_s, start.addSecs(-60));
            two.path = dir.filePath(u"gone.ts"_s);
            await(store.add(two));
        }
        RecordingStore reopened(path());
        const QList<RecordingEntry> found = await(reopened.entries(u"anna@tv.example"_s));
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].state, State::stopped);
        // 1234 seconds after the start is 2366 seconds ago, well apart from the start, the planned
        // end and the present, so only the file's own time gives this value. Whole seconds are
        // compared, as a file system may keep times more coarsely than milliseconds.
        QCOMPARE(found[0].stoppedAt.toSecsSinceEpoch(), start.addSecs(1234).toSecsSinceEpoch());
        QCOMPARE(found[1].state, State::stopped);
        QCOMPARE(found[1].stoppedAt.toSecsSinceEpoch(), start.addSecs(-60).toSecsSinceEpoch());
    }

    // An account's reminders and scheduled recordings go in whole, its made recordings and the
    // other accounts' stay; a schedule read before comes back with its ids; a write that fails
    // changes nothing.
    void aScheduleIsReplacedWhole() {
        const QString anna = u"anna@tv.example"_s, ben = u"ben@tv.example"_s;
        const QDateTime soon =
            QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()).addSecs(3600);
        RecordingStore store(path());
        RecordingEntry made = entry(anna, u"Made"_s, soon.addDays(-1));
        made.state = State::done;
        await(store.add(made));
        RecordingEntry planned = entry(anna, u"Planned"_s, soon);
        planned.state = State::scheduled;
        await(store.add(planned));
        // The same recording goes in for the second account, so a replace that reached beyond its
        // own account would show in bens.
        planned.account = ben;
        await(store.add(planned));
        await(store.addReminder({0, anna, u"7"_s, u"Sport 1"_s, u"Match"_s, soon}));
        await(store.addReminder({0, ben, u"7"_s, u"Sport 1"_s, u"Match"_s, soon}));
        const RecordingSchedule before = await(store.schedule(anna));
        QCOMPARE(before.reminders.size(), 1);
        QCOMPARE(before.recordings.size(), 1);
        const QStringList bens = shown(await(store.schedule(ben)));

        RecordingEntry incoming = entry(ben, u"Final"_s, soon.addSecs(7200));
        incoming.state = State::recording; // whatever it says, it is scheduled
        QSignalSpy replaced(&store, &RecordingStore::scheduleReplaced);
        // One reminder and the recording name the other account, and the reminders are out of
        // order. Stored, they must belong to the account given in the call, with Early, 60 seconds
        // before soon, ahead of Late.
        await(store.replaceSchedule(anna,
                                    {{{0, ben, u"9"_s, u"News"_s, u"Late"_s, soon.addSecs(60)},
                                      {0, anna, u"9"_s, u"News"_s, u"Early"_s, soon.addSecs(-60)}},
                                     {incoming}}));
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced[0][0].toString(), anna);
        const RecordingSchedule after = await(store.schedule(anna));
        QCOMPARE(after.reminders.size(), 2);
        QCOMPARE(after.reminders[0].title, u"Early"_s);
        QCOMPARE(after.reminders[1].account, anna);
        QCOMPARE(after.recordings.size(), 1);
        QCOMPARE(after.recordings[0].title, u"Final"_s);
        QCOMPARE(after.recordings[0].state, State::scheduled);
        // Made and Final are 2; had Planned outlived the replacing, it would be 3.
        QCOMPARE(await(store.entries(anna)).size(), 2); // the made one stays
        QCOMPARE(shown(await(store.schedule(ben))), bens);

        // before still carries the ids from its reading, and shown compares them, so the rows have
        // to return under those ids.
        await(store.replaceSchedule(anna, before));
        QCOMPARE(shown(await(store.schedule(anna))), shown(before));

        // The lock, held until the test ends, makes the store's write fail while reading goes on
        // working. The empty schedule would have cleared everything, so a partly done write would
        // be seen.
        SqliteWriteLock lock(path());
        QVERIFY(lock.held());
        QVERIFY_THROWS_EXCEPTION(RecordingStoreFailure, await(store.replaceSchedule(anna, {})));
        QCOMPARE(shown(await(store.schedule(anna))), shown(before));
        // No folder can be made under /proc. The constructor is outside the check, so the failure
        // has to come from the awaited call.
        RecordingStore nowhere(u"/proc/zelvo-none/recordings.sqlite"_s);
        QVERIFY_THROWS_EXCEPTION(RecordingStoreFailure, await(nowhere.schedule(anna)));
    }

    void aDamagedDatabaseIsSetAside() {
        {
            QFile damaged(path());
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            // An SQLite file begins with a fixed header text; these bytes do not have it, so
            // SQLite will not take the file as a database.
            damaged.write(QByteArray(4096, '\x5a'));
        }
        RecordingStore store(path());
        // The damage is not passed on as a failure: the list is empty, a new entry can be added at
        // once, and the damaged file is kept under another name.
        QVERIFY(await(store.entries(u"anna@tv.example"_s)).isEmpty());
        QVERIFY(await(store.add(
                    entry(u"anna@tv.example"_s, u"Match"_s, QDateTime::currentDateTime()))) > 0);
        QVERIFY(QFile::exists(path() + u".broken"_s));
    }
};

QTEST_GUILESS_MAIN(TestRecordingStore)
#include "tst_recording_store.moc"
