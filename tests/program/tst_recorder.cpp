#include "await.h"
#include "fake_provider.h"
#include "media_layer.h"
#include "media_player.h"
#include "recorder.h"
#include "recording_file.h"
#include "test_media.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;
using State = RecordingEntry::State;
using Span = QPair<int, int>; // minutes from now: start, end
using Spans = QList<Span>;

// Recording the live channel a player shows, through the real engine and a paced channel of
// the fake provider: the stream's own bytes over the player's one connection, until the
// programme's end, a stop or a fault; the entry kept with how it ended.
class TestRecorder : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QByteArray media; // what the channel sends, in a loop
    double mediaSeconds = 90;
    std::unique_ptr<FakeProvider> provider;
    std::unique_ptr<MediaPlayer> player;
    std::unique_ptr<RecordingStore> store;
    std::unique_ptr<Recorder> recorder;

    QString recordings() const { return dir.filePath(u"ZELVO recordings"_s); }
    QStringList files() const { return QDir(recordings()).entryList(QDir::Files); }
    Recorder::Programme programme(int seconds = 0, QDateTime end = {}) const {
        return {u"anna@tv.example"_s, u"1"_s, u"Sport 1"_s, u"The Match"_s,
                seconds > 0 ? QDateTime::currentDateTime().addSecs(seconds) : end};
    }
    // The account of the fake provider, whose channel 1 is its paced live channel.
    void followProvider(Recorder& scheduler, int budget) {
        const QString base = provider->baseUrl();
        scheduler.setSchedulingOptions(recordings(), 1, 2);
        await(scheduler.follow(
            u"anna@tv.example"_s,
            [base](QString id) -> std::optional<QUrl> {
                return QUrl(base + u"/live/u/p/%1.ts"_s.arg(id));
            },
            budget));
    }
    QList<RecordingEntry> entries() const { return await(store->entries(u"anna@tv.example"_s)); }
    // Where `bytes` stand in the channel's loop: -1 when they are not its bytes, in order.
    qsizetype placeInLoop(const QByteArray& bytes) const {
        const QByteArray twice = media + media;
        const qsizetype at = twice.indexOf(bytes.left(188 * 20));
        if (at < 0)
            return -1;
        QByteArray expected;
        while (expected.size() < at + bytes.size())
            expected += media;
        expected += media;
        return expected.mid(at, bytes.size()) == bytes ? at : -1;
    }
    void watch(qint64 bufferBytes) {
        player->setLive(true);
        player->setLiveBuffer(
            {bufferBytes, bufferBytes > 0 ? dir.filePath(u"buffer"_s) : QString()});
        await(player->open(provider->baseUrl() + u"/live/u/p/1.ts"_s));
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
    }

private slots:
    void initTestCase() {
        initialiseMediaLayer();
        QFile file(TestMedia::longLiveTs());
        QVERIFY(file.open(QIODevice::ReadOnly));
        media = file.readAll();
    }
    void init() {
        provider = std::make_unique<FakeProvider>();
        FakeProvider::Reply channel = FakeProvider::file(TestMedia::longLiveTs(), "video/mp2t");
        channel.liveSeconds = mediaSeconds;
        provider->on("/live/u/p/1.ts", channel);
        MediaPlayerOptions options;
        options.audioOutput = "null";
        options.extra.insert("vo", "null");
        player = std::make_unique<MediaPlayer>(options);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        store = std::make_unique<RecordingStore>(dir.filePath(u"recordings.sqlite"_s));
        recorder = std::make_unique<Recorder>(store.get());
    }
    void cleanup() {
        recorder.reset();
        player.reset();
        store.reset();
        provider.reset();
    }

    // Ten seconds of the channel watched, with the buffer on disk or none (the player is
    // opened again through a tap in memory for it): the file holds exactly the bytes sent, as
    // many as ten seconds of the channel, and plays; the provider saw one connection at a time.
    void aRecordingHoldsTheStreamsOwnBytes_data() {
        QTest::addColumn<qint64>("buffer");
        QTest::newRow("buffer on disk") << qint64(64 << 20);
        QTest::newRow("no buffer") << qint64(0);
    }
    void aRecordingHoldsTheStreamsOwnBytes() {
        QFETCH(qint64, buffer);
        watch(buffer);
        QSignalSpy changed(recorder.get(), &Recorder::changed);
        QCOMPARE(await(recorder->recordNow(player.get(), programme(10), recordings())), QString());
        QVERIFY(recorder->recording(u"anna@tv.example"_s, u"1"_s));
        QVERIFY(player->liveBuffered());
        QTRY_VERIFY_WITH_TIMEOUT(!recorder->recording(u"anna@tv.example"_s, u"1"_s), 20000);
        QVERIFY(player->playing()); // the picture goes on

        QCOMPARE(files().size(), 1);
        QCOMPARE(files().first(),
                 RecordingFile::fileName(u"Sport 1"_s, u"The Match"_s, entries().value(0).start));
        QFile file(QDir(recordings()).filePath(files().first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        const double seconds = double(written.size()) / (double(media.size()) / mediaSeconds);
        QVERIFY2(qAbs(seconds - 10) <= 1, qPrintable(QString::number(seconds)));
        QVERIFY(placeInLoop(written) >= 0);
        QCOMPARE(provider->mostStreamsAtOnce(), 1);

        QTRY_COMPARE(entries().size(), 1);
        QTRY_COMPARE(entries().first().state, State::done);
        const RecordingEntry done = entries().first();
        QCOMPARE(done.path, file.fileName());
        QCOMPARE(done.title, u"The Match"_s);
        QCOMPARE(done.gaps, 0);

        MediaPlayer playback({.audioOutput = "null", .extra = {{"vo", "null"}}});
        await(playback.open(file.fileName()));
        QTRY_VERIFY_WITH_TIMEOUT(playback.playing(), 10000);
    }

    // The player moves on (its page closed): the recording goes on over the connection alone,
    // counted as a stream of its own, until the user stops it; then the connection closes.
    void aRecordingOutlivesThePicture() {
        watch(64 << 20);
        await(recorder->recordNow(player.get(), programme(), recordings()));
        QCOMPARE(recorder->streamsHeldAlone(), 0);
        await(player->stop());
        QCOMPARE(recorder->streamsHeldAlone(), 1);
        QCOMPARE(provider->streamConnections().size(), 1);
        QCOMPARE(provider->streamConnections().first().closed, -1);
        const QString path = QDir(recordings()).filePath(files().value(0));
        const qint64 before = QFileInfo(path).size();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > before + 50000, 10000);
        recorder->stop(u"anna@tv.example"_s, u"1"_s);
        QCOMPARE(recorder->streamsHeldAlone(), 0);
        QTRY_VERIFY(provider->streamConnections().first().closed >= 0);
        QTRY_COMPARE(entries().value(0).state, State::done);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(placeInLoop(file.readAll()) >= 0);
    }

#ifdef Q_OS_UNIX
    // The file may not grow (the system's size limit): the recording ends with the reason and
    // the file so far stays; the picture goes on.
    void aFileThatCannotGrowEndsTheRecording() {
        watch(0); // the tap in memory: the limit meets the recording's file alone
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, signalBefore);
        });
        rlimit small = before;
        small.rlim_cur = 200 << 10;
        QSignalSpy failed(recorder.get(), &Recorder::failed);
        QCOMPARE(await(recorder->recordNow(player.get(), programme(), recordings())), QString());
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
        setrlimit(RLIMIT_FSIZE, &before);
        QCOMPARE(failed.first().at(0).toString(), u"Sport 1"_s);
        QCOMPARE(failed.first().at(1).toString(), u"The file cannot grow any larger."_s);
        QTRY_COMPARE(entries().value(0).state, State::failed);
        QCOMPARE(entries().value(0).reason, u"The file cannot grow any larger."_s);
        QFile file(entries().value(0).path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.size() > 0 && file.size() <= 200 << 10);
        QVERIFY(placeInLoop(file.readAll()) >= 0);
        QVERIFY(player->playing());
    }
#endif

    // A scheduled recording opens its own connection when its time comes (a minute early) and
    // ends by itself (two minutes late), the clock injected; its file is the channel's bytes.
    void aScheduledRecordingStartsAndEndsByItself() {
        QDateTime now = QDateTime::currentDateTime();
        Recorder scheduler(store.get(), nullptr, [&] { return now; });
        followProvider(scheduler, 1);
        const QDateTime start = now.addSecs(300);
        QCOMPARE(await(scheduler.schedule(programme(0, start.addSecs(600)), start)), QString());
        QCOMPARE(entries().value(0).state, State::scheduled);
        now = start.addSecs(-61);
        scheduler.check();
        QVERIFY(provider->streamConnections().isEmpty());
        now = start.addSecs(-60);
        scheduler.check();
        QTRY_COMPARE(entries().value(0).state, State::recording);
        QCOMPARE(scheduler.streamsHeldAlone(), 1);
        const QString path = entries().value(0).path;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 100000, 10000);
        now = start.addSecs(600 + 119);
        scheduler.check();
        QCOMPARE(scheduler.streamsHeldAlone(), 1);
        now = start.addSecs(600 + 120);
        scheduler.check();
        QCOMPARE(scheduler.streamsHeldAlone(), 0);
        QTRY_COMPARE(entries().value(0).state, State::done);
        QTRY_VERIFY(provider->streamConnections().value(0).closed >= 0);
        QCOMPARE(provider->streamConnections().size(), 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(placeInLoop(file.readAll()) >= 0);
    }

    // Kept across runs: at the next start one whose time passed is missed, one whose time runs
    // starts at once.
    void theScheduleAfterARestart() {
        const QDateTime now = QDateTime::currentDateTime();
        RecordingEntry passed{.account = u"anna@tv.example"_s,
                              .channelId = u"1"_s,
                              .channel = u"Sport 1"_s,
                              .title = u"Gone"_s,
                              .start = now.addSecs(-7200),
                              .end = now.addSecs(-3600),
                              .state = State::scheduled};
        RecordingEntry running = passed;
        running.title = u"On now"_s;
        running.start = now.addSecs(-600);
        running.end = now.addSecs(600);
        await(store->add(passed));
        await(store->add(running));
        Recorder scheduler(store.get());
        followProvider(scheduler, 1);
        QTRY_COMPARE(scheduler.streamsHeldAlone(), 1);
        QTRY_COMPARE(entries().size(), 2);
        QTRY_COMPARE(entries().value(0).state, State::recording);
        QCOMPARE(entries().value(0).title, u"On now"_s);
        QCOMPARE(entries().value(1).state, State::missed);
        scheduler.stopAll();
    }

    // A schedule put in the store whole (an import) is the one that runs from then on; another
    // account's is not.
    void aScheduleReplacedInTheStoreIsFollowed() {
        const QDateTime later = QDateTime::currentDateTime().addDays(1);
        Recorder scheduler(store.get());
        followProvider(scheduler, 2);
        QCOMPARE(await(scheduler.schedule(programme(0, later.addSecs(3600)), later)), QString());
        const auto titles = [&] {
            QStringList shown;
            for (const RecordingEntry& entry : scheduler.scheduled())
                shown << entry.title;
            return shown;
        };
        QCOMPARE(titles(), QStringList{u"The Match"_s});
        RecordingEntry imported{.channelId = u"1"_s,
                                .channel = u"Sport 1"_s,
                                .title = u"Imported"_s,
                                .start = later.addDays(1),
                                .end = later.addDays(1).addSecs(600)};
        await(store->replaceSchedule(u"ben@tv.example"_s, {{}, {imported}}));
        QTest::qWait(50);
        QCOMPARE(titles(), QStringList{u"The Match"_s});
        await(store->replaceSchedule(u"anna@tv.example"_s, {{}, {imported}}));
        QTRY_COMPARE(titles(), QStringList{u"Imported"_s});
    }

    // Never more streams at once than the account allows, the margins counted.
    void overlapsBeyondTheBudgetAreRefused_data() {
        QTest::addColumn<int>("budget");
        QTest::addColumn<int>("early");
        QTest::addColumn<int>("late");
        QTest::addColumn<Spans>("kept");
        QTest::addColumn<Span>("asked");
        QTest::addColumn<QString>("refused");
        const QString oneStream =
            u"Your subscription allows 1 stream at a time, and Sport 1 – Kept 0 is recorded then."_s;
        QTest::newRow("alone") << 1 << 1 << 2 << Spans{} << Span(60, 120) << QString();
        QTest::newRow("over another")
            << 1 << 0 << 0 << Spans{{90, 150}} << Span(60, 120) << oneStream;
        QTest::newRow("one after another")
            << 1 << 0 << 0 << Spans{{120, 180}} << Span(60, 120) << QString();
        QTest::newRow("one after another, with the margins")
            << 1 << 1 << 2 << Spans{{120, 180}} << Span(60, 120) << oneStream;
        QTest::newRow("two streams, two at no moment")
            << 2 << 0 << 0 << Spans{{30, 70}, {110, 130}} << Span(60, 120) << QString();
        QTest::newRow("two streams, three at one moment")
            << 2 << 0 << 0 << Spans{{30, 100}, {90, 130}} << Span(60, 120)
            << u"Your subscription allows 2 streams at a time, and Sport 1 – Kept 0 is "
               u"recorded then."_s;
        QTest::newRow("the same programme again")
            << 2 << 1 << 2 << Spans{{60, 120}} << Span(60, 120)
            << u"This programme is to be recorded already."_s;
        QTest::newRow("ended") << 1 << 1 << 2 << Spans{} << Span(-120, -60)
                               << u"This programme has ended."_s;
    }
    void overlapsBeyondTheBudgetAreRefused() {
        QFETCH(int, budget);
        QFETCH(int, early);
        QFETCH(int, late);
        QFETCH(Spans, kept);
        QFETCH(Span, asked);
        const QDateTime now = QDateTime::currentDateTime();
        Recorder scheduler(store.get(), nullptr, [&] { return now; });
        followProvider(scheduler, budget);
        scheduler.setSchedulingOptions(recordings(), early, late);
        for (int i = 0; i < kept.size(); ++i) {
            Recorder::Programme other = programme(0, now.addSecs(60 * kept[i].second));
            other.title = u"Kept %1"_s.arg(i);
            QCOMPARE(await(scheduler.schedule(other, now.addSecs(60 * kept[i].first))), QString());
        }
        QTEST(await(scheduler.schedule(programme(0, now.addSecs(60 * asked.second)),
                                       now.addSecs(60 * asked.first))),
              "refused");
        QVERIFY(provider->streamConnections().isEmpty());
    }

    // The provider refuses the recording's own connection: it fails with the reason.
    void aConnectionTheProviderRefuses() {
        FakeProvider::Reply refused;
        refused.status = 403;
        refused.body = "no";
        provider->on("/live/u/p/1.ts", refused);
        Recorder scheduler(store.get());
        followProvider(scheduler, 1);
        QSignalSpy failed(&scheduler, &Recorder::failed);
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(await(scheduler.schedule(programme(0, now.addSecs(600)), now)), QString());
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QCOMPARE(failed.first().at(1).toString(), u"Refused by the provider."_s);
        QTRY_COMPARE(entries().value(0).state, State::failed);
        QCOMPARE(entries().value(0).reason, u"Refused by the provider."_s);
        QCOMPARE(scheduler.streamsHeldAlone(), 0);
    }

    void whatCannotBeRecorded() {
        // Nothing plays.
        QCOMPARE(await(recorder->recordNow(player.get(), programme(), recordings())),
                 u"Only a live channel that plays can be recorded."_s);
        // A folder that cannot be made.
        watch(64 << 20);
        QFile blocker(dir.filePath(u"blocked"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(await(recorder->recordNow(player.get(), programme(), blocker.fileName())),
                 u"The recordings folder cannot be written."_s);
        QVERIFY(!recorder->recording(u"anna@tv.example"_s, u"1"_s));
        QVERIFY(entries().isEmpty());
    }
};

QTEST_MAIN(TestRecorder)
#include "tst_recorder.moc"
