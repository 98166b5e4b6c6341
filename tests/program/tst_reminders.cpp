/*
 * Runs a Reminders object over a RecordingStore kept in a file in a temporary directory, and
 * checks both what it holds in memory and what the store keeps. Every test calls follow(account)
 * on it before looking at due() or pending(). Where a reminder is to fall due, the test moves its
 * own clock and calls check() by hand, so no real minute has to pass.
 */
#include "await.h"
#include "reminders.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Reminders with the clock injected: each tells once, a minute before its programme; they
// survive a restart, and those past at sign-in go quietly; Watch tunes the channel.
class TestReminders : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    const QString account = u"anna@tv.example"_s;

    Reminder at(const QString& channelId, const QString& title, const QDateTime& start) const {
        return {0, account, channelId, u"Channel "_s + channelId, title, start};
    }

private slots:
    // Qt Test runs this before each test function. The directory lasts as long as the class, so
    // without it one test's reminders would load into the next.
    void init() { QFile::remove(dir.filePath(u"r.sqlite"_s)); }

    void eachTellsOnceAMinuteAhead() {
        RecordingStore store(dir.filePath(u"r.sqlite"_s));
        QDateTime now = QDateTime::currentDateTime();
        const QDateTime start = now.addSecs(600);
        // The clock reads now by reference: assigning to now below moves the time Reminders sees.
        Reminders reminders(&store, nullptr, [&] { return now; });
        await(reminders.follow(account));
        QCOMPARE(await(reminders.remind(at(u"7"_s, u"The Match"_s, start))), QString());
        QCOMPARE(await(reminders.remind(at(u"8"_s, u"News"_s, start))), QString());
        // An empty answer means accepted, any other text says why not. News at the same start was
        // accepted, this repeat is not.
        QCOMPARE(await(reminders.remind(at(u"7"_s, u"The Match"_s, start))),
                 u"You are reminded of it already."_s);
        QCOMPARE(await(reminders.remind(at(u"9"_s, u"Begun"_s, now.addSecs(-1)))),
                 u"This programme has begun."_s);
        QStringList tuned;
        reminders.setTuner([&](QString id) { tuned << id; });

        // Both sides of the limit: 61 seconds ahead tells nothing, exactly 60 does.
        now = start.addSecs(-61);
        reminders.check();
        QVERIFY(!reminders.due());
        now = start.addSecs(-60);
        reminders.check();
        QVERIFY(reminders.due());
        QCOMPARE(reminders.due()->title, u"The Match"_s);
        // Both fell due in the same check, but due() holds one at a time.
        reminders.watch(); // tunes, and the next due one tells
        QCOMPARE(tuned, QStringList{u"7"_s});
        QVERIFY(reminders.due());
        QCOMPARE(reminders.due()->title, u"News"_s);
        reminders.dismiss();
        QVERIFY(!reminders.due());
        now = start.addSecs(30);
        reminders.check();
        QVERIFY(!reminders.due()); // once
        QCOMPARE(tuned.size(), 1);
        // Asked again until empty, as the store may be written after dismiss() has returned.
        QTRY_VERIFY(await(store.reminders(account)).isEmpty());
    }

    void keptAcrossARestartAndPastOnesGoQuietly() {
        const QDateTime now = QDateTime::currentDateTime();
        {
            // This scope closes the first store before the second opens the same file, which
            // stands for the restart.
            RecordingStore store(dir.filePath(u"r.sqlite"_s));
            await(store.addReminder(at(u"7"_s, u"Later"_s, now.addSecs(3600))));
            await(store.addReminder(at(u"8"_s, u"Past"_s, now.addSecs(-3600))));
            // Still to come, so only its account can keep it out of pending().
            await(store.addReminder(
                {0, u"ben@tv.example"_s, u"9"_s, u"Nine"_s, u"Ben's"_s, now.addSecs(3600)}));
        }
        RecordingStore store(dir.filePath(u"r.sqlite"_s));
        Reminders reminders(&store);
        // Connected before follow(), or a signal sent while loading would be missed.
        QSignalSpy due(&reminders, &Reminders::dueChanged);
        await(reminders.follow(account));
        QCOMPARE(reminders.pending().size(), 1);
        QCOMPARE(reminders.pending().first().title, u"Later"_s);
        QVERIFY(!reminders.due());
        QCOMPARE(due.size(), 0); // nothing told of the past one
        QTRY_COMPARE(await(store.reminders(account)).size(), 1);
        await(reminders.follow({})); // signed out: none
        QVERIFY(reminders.pending().isEmpty());
    }

    // Reminders put in the store whole (an import) are the ones told from then on; one telling
    // stays on screen; another account's change nothing.
    void remindersReplacedInTheStoreAreFollowed() {
        RecordingStore store(dir.filePath(u"r.sqlite"_s));
        QDateTime now = QDateTime::currentDateTime();
        Reminders reminders(&store, nullptr, [&] { return now; });
        await(reminders.follow(account));
        // Thirty seconds ahead is not begun yet but within the minute, so the first check() makes
        // it due.
        QCOMPARE(await(reminders.remind(at(u"7"_s, u"Telling"_s, now.addSecs(30)))), QString());
        QCOMPARE(await(reminders.remind(at(u"8"_s, u"Old"_s, now.addSecs(600)))), QString());
        reminders.check();
        QCOMPARE(reminders.due()->title, u"Telling"_s);
        await(store.replaceSchedule(u"ben@tv.example"_s,
                                    {{at(u"9"_s, u"Ben's"_s, now.addSecs(900))}, {}}));
        // A fixed wait, since a retrying check would pass at once, before a wrong change could
        // arrive. The one pending is Old; Telling has left the list.
        QTest::qWait(50);
        QCOMPARE(reminders.pending().size(), 1);
        await(store.replaceSchedule(account, {{at(u"9"_s, u"New"_s, now.addSecs(900))}, {}}));
        // value(0) gives an empty reminder while the list is empty, so retrying is harmless.
        QTRY_COMPARE(reminders.pending().value(0).title, u"New"_s);
        QCOMPARE(reminders.pending().size(), 1);
        QCOMPARE(reminders.due()->title, u"Telling"_s);
    }
};

QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
