#include "await.h"
#include "fake_provider.h"
#include "live_tv_screen.h"
#include "login_screen.h"
#include "media_layer.h"
#include "navigator.h"
#include "playback_gate.h"
#include "player_screen.h"
#include "recent_programme.h"
#include "recorder.h"
#include "settings_screen.h"
#include "test_media.h"
#include "window_harness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

using namespace Qt::StringLiterals;

Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

// One stream at a time, in the real window with the real navigator, against live channels that
// play as long as they are watched: never two player pages, never the preview under a player
// page, and a stream's connection closed before the next one opens.
class TestOneStream : public QObject, WindowHarness {
    Q_OBJECT
    FakeProvider provider;
    Navigator* navigator = nullptr;
    int pushes = 0;

    int playerPages() const { return int(window->findChildren<PlayerScreenState*>().size()); }
    // The page closed and what the gate does after it is done: the next full screen is heard.
    // (A page gone from the stack may still be finishing in the gate for an event or two.)
    bool gateFree() const { return !PlaybackGate::of(navigator)->playerPageOpen(); }
    // The player page's back, as its button and Escape ask for it.
    void back() {
        QTRY_VERIFY(settled());
        PlaybackGate::of(navigator)->back();
        QTRY_COMPARE(playerPages(), 0);
        QTRY_VERIFY(settled());
        QTRY_VERIFY(gateFree());
    }
    // The connections to `path`, in order.
    QList<FakeProvider::StreamConnection> connectionsTo(const QByteArray& path) const {
        QList<FakeProvider::StreamConnection> found;
        for (const auto& c : provider.streamConnections())
            if (c.path == path)
                found << c;
        return found;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZELVO"),
                  QStringLiteral("ZELVO IPTV Player"))
            .clear();
        initialiseMediaLayer();
        const auto json = [](const QByteArray& body) {
            FakeProvider::Reply r;
            r.body = body;
            return r;
        };
        provider.on("", json(R"({"user_info":{"auth":1,"username":"u"}})"));
        provider.on("get_live_categories", json("[]"));
        provider.on("get_live_streams",
                    json(R"([{"stream_id":1,"num":1,"name":"Jedan","tv_archive":1},)"
                         R"({"stream_id":2,"name":"Dva","tv_archive":1},)"
                         R"({"stream_id":3,"num":12,"name":"Tri"}])"));
        provider.on("get_short_epg", json(recentProgramme().answer("TmV3cw==")));
        provider.on("get_vod_categories", json("[]"));
        provider.on("get_vod_streams",
                    json(R"([{"stream_id":5,"name":"Film","container_extension":"mkv"}])"));
        provider.on("get_vod_info", json("{}"));
        provider.on("get_series_categories", json("[]"));
        provider.on("get_series", json("[]"));
        FakeProvider::Reply channel = FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t");
        channel.liveSeconds = 4;
        for (const QByteArray path :
             {"/live/u/p/1.ts", "/live/u/p/2.ts", "/live/u/p/3.ts", "/timeshift/u/p/*"})
            provider.on(path, channel);
        provider.on("/movie/u/p/5.mkv",
                    FakeProvider::file(TestMedia::embeddedSubtitleMkv(), "video/x-matroska"));

        STEP(start());
        navigator = window->findChild<Navigator*>();
        connect(navigator, &Navigator::pushRequested, this, [this] { ++pushes; });
        QTRY_VERIFY(window->findChild<LoginScreenState*>("loginState"));
        STEP(signIn(provider.baseUrl()));
        QTRY_VERIFY(settled());
    }
    void cleanupTestCase() { stop(); }

    // The count the tests below rely on: two connections held at once are two, however close
    // together, and one left before the next opens is not, however late the server notices.
    void theCountSeesConnectionsHeldTogether_data() {
        QTest::addColumn<bool>("leaveFirst");
        QTest::addColumn<int>("most");
        QTest::newRow("both held") << false << 2;
        QTest::newRow("the first left") << true << 1;
    }
    void theCountSeesConnectionsHeldTogether() {
        QFETCH(bool, leaveFirst);
        QFETCH(int, most);
        FakeProvider server;
        FakeProvider::Reply channel = FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t");
        channel.liveSeconds = 4;
        server.on("/live/u/p/1.ts", channel);
        const QUrl url(server.baseUrl());
        const auto open = [&](QTcpSocket& socket) {
            socket.connectToHost(url.host(), quint16(url.port()));
            QVERIFY(socket.waitForConnected(5000));
            socket.write("GET /live/u/p/1.ts HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QVERIFY(socket.waitForBytesWritten(5000));
            QVERIFY(socket.waitForReadyRead(5000)); // answered: the server counts it
        };
        QTcpSocket first, second;
        open(first);
        if (leaveFirst)
            first.abort();
        open(second);
        QCOMPARE(server.streamConnections().size(), 2);
        QCOMPARE(server.mostStreamsAtOnce(), most);
    }

    // A movie from the Movies page: the preview stops first (its connection closed before the
    // movie's opens), and plays again after back (the movie's closed before it reopens).
    void aMovieSilencesThePreviewUntilBack() {
        const PlaybackGate* gate = PlaybackGate::of(navigator);
        click(item("channel0"));
        QTRY_VERIFY(live()->preview()->player()->playing());
        QTRY_COMPARE(connectionsTo("/live/u/p/1.ts").size(), 1);
        QCOMPARE(gate->streamsHeld(), 1); // the gate counts what the provider sees

        click(item("destination_movies"));
        QQuickItem* movies = item("moviesPage");
        QTRY_VERIFY(findItem(movies, QStringLiteral("card0")));
        click(findItem(movies, QStringLiteral("card0")));
        QTRY_COMPARE(playerPages(), 1);
        QTRY_COMPARE(connectionsTo("/movie/u/p/5.mkv").size(), 1);
        QVERIFY(!live()->preview()->player()->playing());
        QTRY_COMPARE(gate->streamsHeld(), 1); // the movie's; the preview holds none
        const auto preview = connectionsTo("/live/u/p/1.ts").first();
        const auto movie = connectionsTo("/movie/u/p/5.mkv").first();
        QVERIFY(preview.closed >= 0 && preview.closed <= movie.opened);

        back();
        QTRY_VERIFY(live()->preview()->player()->playing());
        QTRY_COMPARE(connectionsTo("/live/u/p/1.ts").size(), 2);
        QCOMPARE(gate->streamsHeld(), 1);
        const auto movieEnded = connectionsTo("/movie/u/p/5.mkv").first();
        QVERIFY(movieEnded.closed >= 0);
        QVERIFY(movieEnded.closed <= connectionsTo("/live/u/p/1.ts").last().opened);
        click(item("destination_live"));
        QCOMPARE(provider.mostStreamsAtOnce(), 1);
    }

    // Full screen from the live page: the stream closes before the page leaves, and before the
    // preview opens its own again.
    void backLetsTheStreamGoBeforeThePreviewReturns() {
        QTRY_VERIFY(live()->preview()->player()->playing());
        const int before = int(connectionsTo("/live/u/p/1.ts").size());
        live()->fullScreen();
        QTRY_COMPARE(playerPages(), 1);
        QTRY_COMPARE(connectionsTo("/live/u/p/1.ts").size(), before + 1); // the player page's
        back();
        QTRY_VERIFY(live()->preview()->player()->playing());
        QTRY_COMPARE(connectionsTo("/live/u/p/1.ts").size(), before + 2);
        const auto all = connectionsTo("/live/u/p/1.ts");
        QVERIFY(all[before].closed >= 0 && all[before].closed <= all[before + 1].opened);
        QCOMPARE(provider.mostStreamsAtOnce(), 1);
    }

    // Channels changed in full screen: a burst that ends where it began opens nothing, each
    // channel settled on opens once, with the one before closed first; back previews the last.
    void zappingInFullScreenKeepsOneStream() {
        click(item("channel0"));
        QTRY_VERIFY(live()->preview()->player()->playing());
        live()->fullScreen();
        QTRY_COMPARE(playerPages(), 1);
        QTRY_VERIFY(settled());
        auto* player = window->findChild<PlayerScreenState*>("playerState");
        QTRY_VERIFY(player->player()->playing());
        const auto opened = [this](const char* path) { return int(connectionsTo(path).size()); };
        const int ones = opened("/live/u/p/1.ts"), twos = opened("/live/u/p/2.ts"),
                  threes = opened("/live/u/p/3.ts");
        // What the channels changed to have on now.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        FakeProvider::Reply guide;
        guide.body = QStringLiteral(R"({"epg_listings":[{"title":"Vijesti","start":%1,"end":%2}]})")
                         .arg(now - 600)
                         .arg(now + 600)
                         .toUtf8();
        provider.on("get_short_epg", guide);

        for (int i = 0; i < 3; ++i) // round the three channels, back to the first
            QTest::keyClick(window, Qt::Key_Down);
        QTRY_VERIFY(item("infoBar")->isVisible());
        QCOMPARE(item("infoName")->property("text").toString(), QStringLiteral("Jedan"));
        QCOMPARE(spokenName(item("infoName")), QStringLiteral("1 Jedan, News"));
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(item("infoName")->property("text").toString(), QStringLiteral("Dva"));
        QTRY_COMPARE(opened("/live/u/p/2.ts"), twos + 1);
        QTRY_VERIFY(player->player()->playing());
        QCOMPARE(item("title")->property("text").toString(), QStringLiteral("Dva"));
        QTRY_COMPARE(item("infoNow")->property("text").toString(), QStringLiteral("Vijesti"));
        QCOMPARE(spokenName(item("infoName")), QStringLiteral("Dva, Vijesti")); // no number
        QVERIFY(item("programmeProgress")->isVisible());
        QTRY_VERIFY2(!item("streamLine")->property("text").toString().isEmpty(),
                     qPrintable(player->player()->facts().summary() + "|" + player->streamLine()));

        QTest::keyClick(window, Qt::Key_Backspace); // the last channel
        QTRY_COMPARE(opened("/live/u/p/1.ts"), ones + 1);
        QTRY_VERIFY(player->player()->playing());

        QTest::keyClick(window, Qt::Key_1);
        QTest::keyClick(window, Qt::Key_2);
        QCOMPARE(item("typedNumber")->property("text").toString(), QStringLiteral("12"));
        QTRY_COMPARE(opened("/live/u/p/3.ts"), threes + 1); // by itself, after a pause
        QCOMPARE(item("infoNumber")->property("text").toString(), QStringLiteral("12"));
        QTRY_COMPARE(spokenName(item("infoName")), QStringLiteral("12 Tri, Vijesti"));
        QTRY_VERIFY(player->player()->playing());
        QTest::keyClick(window, Qt::Key_9);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(item("typedNumber")->property("text").toString(), QStringLiteral("No channel 9."));

        // The list over the picture, at the channel playing; typed letters search it, Enter
        // plays the row and closes it.
        QTest::keyClick(window, Qt::Key_Left);
        QTRY_VERIFY(item("channelPanel")->isVisible());
        QCOMPARE(item("channelPanelList")->property("currentIndex").toInt(), 2);
        QVERIFY(player->player()->playing()); // the picture plays on
        QTest::keyClick(window, 'd');
        QTest::keyClick(window, 'v');
        QCOMPARE(item("panelSearch")->property("text").toString(), QStringLiteral("dv"));
        QCOMPARE(item("channelPanelList")->property("count").toInt(), 1);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!item("channelPanel")->isVisible());
        QTRY_COMPARE(opened("/live/u/p/2.ts"), twos + 2);
        QTRY_VERIFY(player->player()->playing());
        QCOMPARE(item("infoName")->property("text").toString(), QStringLiteral("Dva"));
        // Escape closes the list, and only the list.
        QTest::keyClick(window, Qt::Key_Left);
        QTRY_VERIFY(item("channelPanel")->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!item("channelPanel")->isVisible());
        QCOMPARE(playerPages(), 1);
        // So does a track menu; the next Escape leaves the page, as back does.
        click(item("audioButton"));
        QObject* audioMenu = window->findChild<QObject*>("audioMenu");
        QTRY_VERIFY(audioMenu->property("opened").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!audioMenu->property("visible").toBool());
        QCOMPARE(playerPages(), 1);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(playerPages(), 0);
        QTRY_VERIFY(live()->preview()->player()->playing());
        QCOMPARE(live()->preview()->title(), QStringLiteral("Dva"));
        QCOMPARE(item("channelList")->property("currentIndex").toInt(), 1);
        QTRY_COMPARE(opened("/live/u/p/2.ts"), twos + 3);
        QCOMPARE(opened("/live/u/p/3.ts"), threes + 1);
        QCOMPARE(opened("/live/u/p/1.ts"), ones + 1);
        QCOMPARE(provider.mostStreamsAtOnce(), 1);
    }

    // A player page on top, or on its way, takes no second one: a long press whose guide is
    // slow, then the button; two quick presses of full screen or of catch-up.
    void neverTwoPlayerPages_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("long press, then the button") << "long press";
        QTest::newRow("full screen twice") << "full screen";
        QTest::newRow("catch-up twice") << "catch-up";
    }
    void neverTwoPlayerPages() {
        QFETCH(QString, how);
        const int before = pushes;
        if (how == u"long press") {
            FakeProvider::Reply slow;
            slow.body = R"({"epg_listings":[]})";
            slow.delay = std::chrono::milliseconds(1500);
            provider.on("get_short_epg", slow);
            live()->longPressChannel(1);
            QTRY_VERIFY(live()->preview()->hasChannel() && live()->preview()->title() == u"Dva");
            live()->fullScreen();
            QTRY_COMPARE(playerPages(), 1);
            QTest::qWait(2000); // the guide has come meanwhile
            QCOMPARE(playerPages(), 1);
            back();
            QTest::qWait(500);
            QCOMPARE(pushes - before, 1); // nor one more after the first closed
            FakeProvider::Reply guide;
            guide.body = recentProgramme().answer("TmV3cw==");
            provider.on("get_short_epg", guide);
        } else if (how == u"full screen") {
            QTRY_VERIFY(live()->preview()->hasChannel());
            live()->fullScreen();
            live()->fullScreen();
            QTRY_COMPARE(playerPages(), 1);
            QTest::qWait(300);
            QCOMPARE(playerPages(), 1);
            back();
        } else {
            click(item("channel0"));
            QTRY_COMPARE(item("guide")->property("count").toInt(), 1);
            live()->preview()->playCatchupAt(0);
            live()->preview()->playCatchupAt(0);
            QTRY_COMPARE(playerPages(), 1);
            QTest::qWait(300);
            QCOMPARE(playerPages(), 1);
            back();
        }
        QCOMPARE(pushes - before, 1);
        QTRY_VERIFY(live()->preview()->player()->playing());
        QCOMPARE(provider.mostStreamsAtOnce(), 1);
    }

    // A recording of the channel watched keeps the player's one connection, and holds it alone
    // once the page is left: the preview says why it does not play, and full screen asks
    // before the recording stops. The provider never sees two connections.
    void aRecordingHoldsTheOneStreamAlone() {
        click(item("channel0"));
        QTRY_VERIFY(live()->preview()->player()->playing());
        const int ones = int(connectionsTo("/live/u/p/1.ts").size());
        live()->fullScreen();
        QTRY_COMPARE(playerPages(), 1);
        QTRY_VERIFY(settled());
        auto* player = window->findChild<PlayerScreenState*>("playerState");
        QTRY_VERIFY(player->player()->playing());
        QVERIFY(item("recordButton")->isVisible());
        QCOMPARE(spokenName(item("recordButton")), u"Record"_s);
        QTest::keyClick(window, Qt::Key_I);
        QTRY_VERIFY(item("infoBar")->isVisible());
        QVERIFY(item("infoRecord")->isVisible());
        QTest::keyClick(window, Qt::Key_R);
        QTRY_VERIFY(item("recBadge") && item("recBadge")->isVisible());
        QCOMPARE(spokenName(item("recordButton")), u"Stop recording"_s);
        QCOMPARE(connectionsTo("/live/u/p/1.ts").size(), ones + 1);

        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(playerPages(), 0);
        QTRY_VERIFY(gateFree());
        QTRY_VERIFY(item("previewHeldBack") && item("previewHeldBack")->isVisible());
        QCOMPARE(item("previewHeldBack")->property("text").toString(),
                 u"Recording Jedan uses the stream your subscription allows. The preview plays "
                 u"when the recording ends."_s);
        QVERIFY(!live()->preview()->player()->playing());
        QCOMPARE(connectionsTo("/live/u/p/1.ts").size(), ones + 1); // the recording's, still
        QCOMPARE(connectionsTo("/live/u/p/1.ts").last().closed, -1);

        // Cancel (Escape) goes back, and the live page has the keys again.
        live()->fullScreen();
        QTRY_COMPARE(playerPages(), 1);
        QObject* dialog = window->findChild<QObject*>("streamsInUseDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(playerPages(), 0);
        QTRY_VERIFY(settled());
        const auto inShell = [this] {
            QQuickItem* focused = window->activeFocusItem();
            return focused &&
                   (item("rail")->isAncestorOf(focused) || item("pages")->isAncestorOf(focused));
        };
        QTRY_VERIFY(inShell());
        QTRY_VERIFY(gateFree());

        live()->fullScreen();
        QTRY_COMPARE(playerPages(), 1);
        dialog = window->findChild<QObject*>("streamsInUseDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::qWait(300); // nothing plays meanwhile
        QCOMPARE(connectionsTo("/live/u/p/1.ts").size(), ones + 1);
        QTest::keyClick(window, Qt::Key_Return); // "Stop recording and watch", focused
        QTRY_COMPARE(connectionsTo("/live/u/p/1.ts").size(), ones + 2);
        player = window->findChild<PlayerScreenState*>("playerState");
        QTRY_VERIFY(player->player()->playing());
        QVERIFY(!player->recording());
        back();
        QTRY_VERIFY(live()->preview()->player()->playing());
        QVERIFY(!item("previewHeldBack")->isVisible());
        QCOMPARE(provider.mostStreamsAtOnce(), 1);
    }

    // A scheduled recording of another channel comes due while a player page holds the one
    // stream: the page asks first. Keeping what plays fails the recording with its reason; giving
    // the stream closes the page, and the preview waits while the recording holds it.
    void aDueRecordingAsksThePlayerPageFirst() {
        click(item("channel0"));
        QTRY_VERIFY(live()->preview()->player()->playing());
        live()->fullScreen();
        QTRY_COMPARE(playerPages(), 1);
        QTRY_VERIFY(settled());
        auto* player = window->findChild<PlayerScreenState*>("playerState");
        QTRY_VERIFY(player->player()->playing());
        Recorder* recorder = PlaybackGate::of(navigator)->recorder();
        QSignalSpy failed(recorder, &Recorder::failed);
        const QString account = live()->session().session().historyAccount();
        const QDateTime now = QDateTime::currentDateTime();
        const Recorder::Programme match{account, u"2"_s, u"Dva"_s, u"Utakmica"_s, now.addSecs(600)};
        QObject* dialog = window->findChild<QObject*>("streamRequestDialog");
        const qsizetype twos = connectionsTo("/live/u/p/2.ts").size();

        QCOMPARE(await(recorder->schedule(match, now.addSecs(-60))), QString());
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(item("keepWatching")->hasActiveFocus()); // what plays stays unless asked
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(1).toString(),
                 u"No stream was free: a player page was using it."_s);
        QVERIFY(player->player()->playing());
        QCOMPARE(connectionsTo("/live/u/p/2.ts").size(), twos);

        const Recorder::Programme later{account, u"2"_s, u"Dva"_s, u"Drugo poluvrijeme"_s,
                                        now.addSecs(900)};
        QCOMPARE(await(recorder->schedule(later, now.addSecs(-30))), QString());
        QTRY_VERIFY(dialog->property("opened").toBool());
        click(item("giveStream"));
        QTRY_COMPARE(playerPages(), 0);
        QTRY_COMPARE(connectionsTo("/live/u/p/2.ts").size(), twos + 1);
        QTRY_VERIFY(item("previewHeldBack") && item("previewHeldBack")->isVisible());
        QVERIFY(
            item("previewHeldBack")->property("text").toString().startsWith(u"Recording Dva"_s));
        QVERIFY(!live()->preview()->player()->playing());
        recorder->stopAll();
        QTRY_VERIFY(live()->preview()->player()->playing());
        QCOMPARE(provider.mostStreamsAtOnce(), 1);
    }

    // The smallest window still has room for the preview, which plays.
    void theSmallestWindowShowsThePreview() {
        window->resize(window->minimumWidth(), window->minimumHeight());
        QTRY_COMPARE(window->width(), window->minimumWidth());
        QVERIFY(QQuickTest::qWaitForPolish(window));
        QVERIFY(item("videoArea")->width() >= 160);
        click(item("channel1"));
        QTRY_VERIFY(live()->preview()->player()->playing());
    }

    // Sign-out while a movie's details are on their way: nothing of the old session opens,
    // plays or asks for anything afterwards. It signs out, so it comes last.
    void signOutWhileAMovieOpensEndsIt() {
        FakeProvider::Reply info;
        info.body = "{}";
        info.held = true;
        provider.on("get_vod_info", info);
        const int before = pushes;
        const auto movieConnections = connectionsTo("/movie/u/p/5.mkv").size();
        click(item("destination_movies"));
        QQuickItem* movies = item("moviesPage");
        QTRY_VERIFY(findItem(movies, QStringLiteral("card0")));
        click(findItem(movies, QStringLiteral("card0")));
        QTRY_COMPARE(provider.pending(), 1);

        auto* settings = window->findChild<SettingsScreenState*>("settingsState");
        QVERIFY(settings);
        settings->_logout();
        QTRY_VERIFY(!live());
        QVERIFY(window->findChild<LoginScreenState*>("loginState"));
        provider.release();
        // Signing in again takes the new session's first requests: whatever the old one still
        // had to do would have come by then.
        QTRY_VERIFY(settled());
        STEP(signIn(provider.baseUrl()));
        QCOMPARE(pushes, before);
        QCOMPARE(playerPages(), 0);
        QCOMPARE(connectionsTo("/movie/u/p/5.mkv").size(), movieConnections);
    }
};

QTEST_MAIN(TestOneStream)
#include "tst_one_stream.moc"
