#include "await.h"
#include "fake_provider.h"
#include "live_buffer.h"
#include "media_layer.h"
#include "media_player.h"
#include "test_media.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using Steps = QList<QPair<QByteArray, double>>; // what, at seconds (pause, play) or to (delay)

// A live channel's buffer behind the picture: its delay clock, and the real engine reading a
// paced live channel from the buffer on disk, with no picture and no sound output.
class TestLiveBuffer : public QObject {
    Q_OBJECT
    FakeProvider provider;
    std::unique_ptr<MediaPlayer> player;

private slots:
    void initTestCase() {
        initialiseMediaLayer();
        provider.on("/media/two-audio.ts",
                    FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t"));
    }
    void init() {
        MediaPlayerOptions options;
        options.audioOutput = "null";
        options.extra.insert("vo", "null");
        player = std::make_unique<MediaPlayer>(options);
    }
    void cleanup() { player.reset(); }

    // How far behind the live edge: paused time adds, a seek sets, nothing passes what is held.
    void theDelayClock_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("held");
        QTest::addColumn<double>("behind");
        QTest::newRow("at the edge") << Steps{} << 10.0 << 60.0 << 0.0;
        QTest::newRow("paused 5 s, played on")
            << Steps{{"pause", 2}, {"play", 7}} << 20.0 << 60.0 << 5.0;
        QTest::newRow("still paused") << Steps{{"pause", 2}} << 9.0 << 60.0 << 7.0;
        QTest::newRow("sent back while playing")
            << Steps{{"pause", 2}, {"play", 7}, {"delay", 8}} << 30.0 << 60.0 << 8.0;
        QTest::newRow("sent back while paused grows from there")
            << Steps{{"pause", 2}, {"delay", 3}} << 12.0 << 60.0 << 13.0;
        QTest::newRow("never beyond what is held")
            << Steps{{"pause", 0}, {"play", 100}} << 100.0 << 40.0 << 40.0;
        QTest::newRow("back to the edge")
            << Steps{{"pause", 0}, {"play", 5}, {"delay", 0}} << 9.0 << 60.0 << 0.0;
    }
    void theDelayClock() {
        QFETCH(Steps, steps);
        QFETCH(double, at);
        QFETCH(double, held);
        LiveBuffer buffer;
        double now = 0;
        for (const auto& [what, value] : steps) {
            if (what == "pause")
                buffer.paused(qint64((now = value) * 1000));
            else if (what == "play")
                buffer.resumed(qint64((now = value) * 1000));
            else
                buffer.setDelay(value, qint64(now * 1000));
        }
        QTEST(buffer.behind(qint64(at * 1000), held), "behind");
    }

    // A live channel paused goes on being read into the buffer on disk over its one connection:
    // it plays on from where it was paused, as far behind the live edge as it was paused for;
    // it goes back inside the buffer and to the live edge again. A channel change takes the
    // buffer's file with it, a stop too.
    void aPausedLiveChannelWaitsOnDisk() {
        FakeProvider live;
        FakeProvider::Reply channel = FakeProvider::file(TestMedia::longLiveTs(), "video/mp2t");
        channel.liveSeconds = 90;
        live.on("/live/u/p/1.ts", channel);
        live.on("/live/u/p/2.ts", channel);
        const auto stopFirst = qScopeGuard([this] { player.reset(); }); // before the provider
        QTemporaryDir folder;
        player->setLive(true);
        player->setLiveBuffer({64 << 20, folder.path()});
        const auto files = [&] { return QDir(folder.path()).entryList(QDir::Files); };
        await(player->open(live.baseUrl() + u"/live/u/p/1.ts"_s));
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
        QVERIFY(player->liveBuffered());
        QCOMPARE(files().size(), 1); // on disk, not in memory
        const QStringList firstFiles = files();
        QTest::qWait(2000);
        QCOMPARE(player->behindLive(), 0.0);
        // The picture itself, not only what is told: the channel's time against the clock's
        // (the channel is sent at its pace), from what it lags at the live edge.
        QElapsedTimer clock;
        clock.start();
        const double startedAt = player->position();
        const auto pictureBehind = [&] {
            return double(clock.elapsed()) / 1000 - (player->position() - startedAt);
        };

        player->setPaused(true);
        QTRY_VERIFY(player->paused());
        QTest::qWait(5000);
        player->setPaused(false);
        QTRY_VERIFY(!player->paused());
        QTRY_VERIFY(player->playing());
        QVERIFY2(qAbs(player->behindLive() - 5) <= 1,
                 qPrintable(QString::number(player->behindLive())));
        QTest::qWait(2000); // it plays on, as far behind as it was
        QVERIFY2(qAbs(player->behindLive() - 5) <= 1,
                 qPrintable(QString::number(player->behindLive())));
        QVERIFY2(qAbs(pictureBehind() - 5) <= 1, qPrintable(QString::number(pictureBehind())));
        player->seekBy(-3);
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
        QVERIFY2(qAbs(player->behindLive() - 8) <= 1,
                 qPrintable(QString::number(player->behindLive())));
        QTRY_VERIFY2(qAbs(pictureBehind() - 8) <= 1, qPrintable(QString::number(pictureBehind())));
        player->goLive();
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
        QCOMPARE(player->behindLive(), 0.0);
        QTRY_VERIFY2(pictureBehind() < 1.5, qPrintable(QString::number(pictureBehind())));
        QCOMPARE(live.streamConnections().size(), 1);
        QCOMPARE(live.streamConnections().first().closed, -1); // the one, still open

        await(player->open(live.baseUrl() + u"/live/u/p/2.ts"_s));
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
        QCOMPARE(files().size(), 1);
        QVERIFY(files() != firstFiles);
        QCOMPARE(live.mostStreamsAtOnce(), 1);
        await(player->stop());
        QVERIFY(files().isEmpty());
        QVERIFY(!player->liveBuffered());
        QTRY_VERIFY(live.streamConnections().last().closed >= 0);
    }

    // A small bound keeps only the newest part: going far back lands at the buffer's oldest,
    // not where the channel began.
    void aSmallBufferDropsItsOldestPart() {
        FakeProvider live;
        FakeProvider::Reply channel = FakeProvider::file(TestMedia::longLiveTs(), "video/mp2t");
        channel.liveSeconds = 90;
        live.on("/live/u/p/1.ts", channel);
        const auto stopFirst = qScopeGuard([this] { player.reset(); });
        QTemporaryDir folder;
        player->setLive(true);
        player->setLiveBuffer({100 << 10, folder.path()}); // some 4 s of this channel
        await(player->open(live.baseUrl() + u"/live/u/p/1.ts"_s));
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
        QTest::qWait(10000);
        player->seekBy(-60);
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
        QVERIFY2(player->behindLive() > 1 && player->behindLive() < 7,
                 qPrintable(QString::number(player->behindLive())));
        QVERIFY(QFileInfo(folder.filePath(QDir(folder.path()).entryList(QDir::Files).value(0)))
                    .size() <= 100 << 10);
    }

    // A folder that cannot take the buffer: the live picture goes on, and pausing says why not.
    void aBufferThatCannotBeWrittenKeepsThePictureOn() {
        QTemporaryDir parent;
        QFile blocker(parent.filePath(u"live-buffer"_s)); // a file where the folder would be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        player->setLive(true);
        player->setLiveBuffer({64 << 20, blocker.fileName()});
        await(player->open(provider.baseUrl() + u"/media/two-audio.ts"_s));
        QTRY_VERIFY(player->playing());
        QVERIFY(!player->liveBuffered());
        player->setPaused(true);
        QCOMPARE(player->notice(), u"Pause is not available: the buffer cannot be written."_s);
        QTest::qWait(300);
        QVERIFY(player->playing());
    }
};

QTEST_MAIN(TestLiveBuffer)
#include "tst_live_buffer.moc"
