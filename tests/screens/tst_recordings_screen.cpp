/*
 * Checks the status line as a plain function of an entry and a time zone, then drives the page's
 * state over a real SQLite store in a temporary folder. Once store and session are set, the state
 * loads the account's entries in the background, so the tests poll for the list before using an
 * index into it. Playing hands a request to a navigator that just records calls. Deleting takes
 * two steps, askDelete and then confirmDelete or cancelDelete, and touches both the file and its
 * entry.
 */
#include "await.h"
#include "recording_navigator.h"
#include "recordings_screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using State = RecordingEntry::State;

// The recordings page's state over a store of its own: what each entry says, playing one on
// the player page, and deleting one with its file only once confirmed.
class TestRecordingsScreen : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Has the form user@server and must match the credentials in session(): entries stored under
    // another key would not be listed for that session.
    const QString account = u"u@http://tv.test"_s;

    SessionValue session() const {
        return SessionValue(
            ZelvoSession(ZelvoCredentials(u"u"_s, u"p"_s, u"http://tv.test"_s), {}));
    }
    // Puts a small real file on disk, so that an entry pointing to it is playable and its deletion
    // can be observed.
    QString file(const QString& name) const {
        const QString path = dir.filePath(name);
        QFile made(path);
        made.open(QIODevice::WriteOnly);
        made.write(QByteArray(188, 'G'));
        return path;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void theStatusOfAnEntry_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("seconds"); // from its start to its end
        QTest::addColumn<int>("gaps");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("status");
        // A length is shown in whole minutes, 2520 / 60 = 42, while the next row's 9 s stays in
        // seconds.
        QTest::newRow("done") << int(State::done) << 2520 << 0 << QString() << u"Done · 42 min"_s;
        QTest::newRow("done in seconds")
            << int(State::done) << 9 << 0 << QString() << u"Done · 9 s"_s;
        QTest::newRow("done with gaps")
            << int(State::done) << 600 << 2 << QString() << u"Done · 10 min · 2 gaps"_s;
        // A stopped recording shows the clock time and not a length: 2460 s are 41 minutes,
        // counted from 20:00.
        QTest::newRow("stopped by the program's end")
            << int(State::stopped) << 2460 << 0 << QString() << u"Stopped at 20:41"_s;
        // The reason takes the place of the length, keeps its own full stop, and a single gap is
        // written in the singular.
        QTest::newRow("failed") << int(State::failed) << 60 << 1 << u"The disk is full."_s
                                << u"Failed: The disk is full. · 1 gap"_s;
        // Here the planned end counts, 20:00 plus 3600 s, and stoppedAt, equal to the start, plays
        // no part.
        QTest::newRow("recording, until the end")
            << int(State::recording) << 0 << 0 << QString() << u"Recording now · until 21:00"_s;
        QTest::newRow("missed") << int(State::missed) << 0 << 0 << QString() << u"Missed"_s;
    }
    void theStatusOfAnEntry() {
        QFETCH(int, state);
        QFETCH(int, seconds);
        QFETCH(int, gaps);
        QFETCH(QString, reason);
        // The same fixed zone builds the times and formats them, so the expected clock times do
        // not depend on the machine's own zone.
        const QTimeZone zone("Europe/Sarajevo");
        RecordingEntry entry;
        entry.state = State(state);
        entry.start = QDateTime(QDate(2026, 12, 18), QTime(20, 0), zone);
        entry.end = entry.start.addSecs(3600);
        entry.stoppedAt = entry.start.addSecs(seconds);
        entry.gaps = gaps;
        entry.reason = reason;
        QTEST(recordingStatus(entry, zone), "status");
    }

    void entriesArePlayedAndDeletedWithTheirFile() {
        RecordingStore store(dir.filePath(u"recordings.sqlite"_s));
        const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
        RecordingEntry made{.account = account,
                            .channelId = u"1"_s,
                            .channel = u"Sport 1"_s,
                            .title = u"The Match"_s,
                            .start = start,
                            .path = file(u"match.ts"_s),
                            .state = State::done,
                            .stoppedAt = start.addSecs(600)};
        RecordingEntry lost = made;
        lost.title = u"Lost"_s;
        lost.path = dir.filePath(u"gone.ts"_s); // its file deleted meanwhile
        // The list runs from the newest start to the oldest, so starting a minute earlier puts
        // this entry at index 1 and the match at index 0.
        lost.start = start.addSecs(-60);
        RecordingEntry others = made;
        // A third entry under another account: it must stay out of the list, which holds two, and
        // outlive the deletion below.
        others.account = u"ben@http://tv.test"_s;
        made.id = await(store.add(made));
        lost.id = await(store.add(lost));
        await(store.add(others));

        RecordingNavigator navigator;
        RecordingsScreenState state;
        state.setStore(&store);
        state.setNavigator(&navigator);
        state.setSession(session());
        QTRY_COMPARE(state.recordings().size(), 2);
        const QVariantMap first = state.recordings().at(0).toMap();
        QCOMPARE(first.value(u"title"_s).toString(), u"The Match"_s);
        QCOMPARE(first.value(u"status"_s).toString(), u"Done · 10 min"_s);
        QVERIFY(first.value(u"playable"_s).toBool());
        // The entry is marked done like the first; what makes it unplayable is the missing file.
        QVERIFY(!state.recordings().at(1).toMap().value(u"playable"_s).toBool());

        state.play(0);
        QTRY_COMPARE(navigator.calls.size(), 1);
        QCOMPARE(navigator.calls[0].page, u"PlayerScreen"_s);
        QCOMPARE(navigator.calls[0].request().title, u"Sport 1 – The Match"_s);
        QCOMPARE(navigator.calls[0].request().uri, QUrl::fromLocalFile(made.path));
        QVERIFY(!navigator.calls[0].request().live);

        // Asking only names the recording in question. Cancelling empties that text and leaves the
        // file where it was, so a second ask is needed before confirming.
        state.askDelete(0);
        QVERIFY2(state.deleting().startsWith(u"Sport 1 – The Match ("_s),
                 qPrintable(state.deleting()));
        state.cancelDelete();
        QVERIFY(state.deleting().isEmpty());
        QVERIFY(QFile::exists(made.path));
        state.askDelete(0);
        state.confirmDelete();
        QTRY_COMPARE(state.recordings().size(), 1);
        QVERIFY(!QFile::exists(made.path));
        QCOMPARE(state.entries().first().id, lost.id);
        QCOMPARE(await(store.entries(u"ben@http://tv.test"_s)).size(), 1);
    }

    // A file that cannot be deleted (here a folder in its place, which no one deletes as a
    // file) keeps its entry, and the page says so.
    void aFileThatCannotBeDeletedStays() {
        const QString path = dir.filePath(u"kept.ts"_s);
        // The inner folder matters: even a call that removes empty folders would fail on this
        // path.
        QVERIFY(QDir().mkpath(path + u"/inside"_s));
        RecordingStore store(dir.filePath(u"locked.sqlite"_s));
        await(store.add({.account = account,
                         .channel = u"Sport 1"_s,
                         .start = QDateTime::currentDateTime(),
                         .path = path,
                         .state = State::done}));
        RecordingsScreenState state;
        state.setStore(&store);
        state.setSession(session());
        QTRY_COMPARE(state.recordings().size(), 1);
        state.askDelete(0);
        state.confirmDelete();
        QTRY_COMPARE(state.notice(), u"The file could not be deleted."_s);
        QCOMPARE(await(store.entries(account)).size(), 1);
        QVERIFY(QFileInfo::exists(path));
    }
};

// The state is tested without its QML page, so a core application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestRecordingsScreen)
#include "tst_recordings_screen.moc"
