/*
 * Opens the player page in a real window, fed by a fake provider, and judges it by what reaches
 * the screen: pixels of a grabbed frame, the subtitle line, the live badge and the failure text.
 * The window, the navigator and the first media replies are set up once in initTestCase and
 * shared, so each test ends by closing its page and waiting until it is gone. Loading and decoding
 * go on while a test runs, which is why the checks on picture and subtitle poll with a timeout.
 */
#include "fake_provider.h"
#include "media_layer.h"
#include "media_player.h"
#include "navigator.h"
#include "playback_gate.h"
#include "player_screen.h"
#include "test_media.h"
#include "window_harness.h"

#include <QDebug>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <QCoro/QCoroTask>

// The QML module is linked in statically, and this reference is what pulls in its plugin; without
// it the types the window loads would not be registered.
Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

// The player page in the real window on an OpenGL scene graph (Xvfb + Mesa): video frames are
// drawn and the provider's subtitle line shows.
class TestPlayerView : public QObject, WindowHarness {
    Q_OBJECT
    FakeProvider provider;
    // Found among the window's children in initTestCase and not owned here, so it is valid no
    // longer than the window is.
    Navigator* navigator = nullptr;

    // A drawn frame: the test picture is colourful, an empty view is black.
    bool colourful() {
        // Samples the middle half of the frame in both directions, every seventh pixel. A 1280x720
        // frame gives 92 x 52 = 4784 samples, so the threshold of 50 asks for about one in a
        // hundred. A pixel counts by its brightest channel: (0, 70, 0) does, (40, 40, 40) does
        // not.
        const QImage frame = window->grabWindow();
        int coloured = 0;
        for (int y = frame.height() / 4; y < frame.height() * 3 / 4; y += 7)
            for (int x = frame.width() / 4; x < frame.width() * 3 / 4; x += 7) {
                const QColor c = frame.pixelColor(x, y);
                if (qMax(c.red(), qMax(c.green(), c.blue())) > 60)
                    ++coloured;
            }
        return coloured > 50;
    }

private slots:
    void initTestCase() {
        // A skip in initTestCase skips the test functions too, so a machine without a display
        // reports skips and not failures.
        if (qgetenv("DISPLAY").isEmpty())
            QSKIP("needs an X display with OpenGL (scripts/test starts Xvfb)");
        initialiseMediaLayer();
        provider.on("/movie/u/p/1.mkv",
                    FakeProvider::file(TestMedia::embeddedSubtitleMkv(), "video/x-matroska"));
        provider.on("/subs/a.srt", FakeProvider::file(TestMedia::providerSrt(), "text/plain"));
        STEP(start());
        // Qt Quick can draw with other backends; the frame checks below are meant for the OpenGL
        // one, so another choice ends the run here.
        QCOMPARE(window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        navigator = window->findChild<Navigator*>();
        QVERIFY(navigator);
    }
    void cleanupTestCase() { stop(); }

    void playsWithTheProviderSubtitle() {
        const QList<ProviderSubtitle> subtitles{{provider.baseUrl() + "/subs/a.srt", "Hrvatski"}};
        bool closed = false;
        // A coroutine's parameters are copied into its frame, but captures stay in the lambda
        // object, which is gone after this statement. So the lambda captures nothing and gets what
        // it needs as arguments. The flag flips once the task of push completes, which the test
        // awaits after Back is clicked.
        auto page = [](Navigator* nav, QVariantMap inputs, bool* closed)
            -> QCoro::Task<> {
            co_await nav->push("PlayerScreen", inputs);
            *closed = true;
        }(navigator,
            PlaybackGate::pageInputs(
                {"Demo film", QUrl(provider.baseUrl() + "/movie/u/p/1.mkv"), true, subtitles}),
            &closed);

        QTRY_VERIFY(window->findChild<PlayerScreenState*>("playerState"));
        QTRY_VERIFY(item("liveBadge") && item("liveBadge")->isVisible());
        QCOMPARE(item("liveBadge")->property("text").toString(), QStringLiteral("UŽIVO"));
        QCOMPARE(item("title")->property("text").toString(), QStringLiteral("Demo film"));

        auto* line = item("subtitleLine");
        QVERIFY(line);
        QTRY_COMPARE_WITH_TIMEOUT(line->property("text").toString(),
                                  QStringLiteral("Provider line one"), 15000);
        QVERIFY(line->isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(colourful(), 15000);

        // A QPointer turns null when its object is destroyed, so the last check proves that the
        // player itself was deleted and not merely hidden with its page.
        QPointer<MediaPlayer> player =
            window->findChild<PlayerScreenState*>("playerState")->player();
        QVERIFY(player);
        // The stack view takes no input while a page transition runs.
        QTRY_VERIFY(!item("stack")->property("busy").toBool());
        auto* back = item("back");
        click(back);
        QTRY_VERIFY(closed);
        QTRY_VERIFY(!player); // disposed with the page
    }

    // The whole way a subscriber goes: signed in, the Movies page, a card, the film with the
    // subtitle file its information lists.
    void aMovieFromTheMoviesPage() {
        const auto json = [](const QByteArray& body) {
            FakeProvider::Reply r;
            r.body = body;
            return r;
        };
        provider.on("", json(R"({"user_info":{"auth":1,"username":"u"}})"));
        provider.on("get_vod_categories", json(R"([{"category_id":"1","category_name":"Film"}])"));
        // Stream 1 with the extension mkv leads to /movie/u/p/1.mkv, the reply registered in
        // initTestCase. Changing either value here leaves the card without a film to play.
        provider.on("get_vod_streams",
                    json(R"([{"stream_id":1,"name":"Demo film","container_extension":"mkv"}])"));
        provider.on("get_vod_info",
                    json(R"({"info":{"subtitles":[{"url":")" + provider.baseUrl().toUtf8() +
                         R"(/subs/a.srt","label":"Hrvatski"}]}})"));
        STEP(signIn(provider.baseUrl()));
        QTRY_VERIFY(item("destination_movies"));
        click(item("destination_movies"));
        QQuickItem* movies = item("moviesPage");
        QTRY_VERIFY(findItem(movies, "card0"));
        // A click is sent to a position in the window, so the new cards must have been laid out
        // before the card's place is taken.
        QVERIFY(QQuickTest::qWaitForPolish(window));
        click(findItem(movies, "card0"));

        QTRY_VERIFY(window->findChild<PlayerScreenState*>("playerState"));
        // The live page's preview lies underneath with a subtitle line of its own.
        QQuickItem* page = item("stack")->property("currentItem").value<QQuickItem*>();
        QCOMPARE(findItem(page, "title")->property("text").toString(), QStringLiteral("Demo film"));
        QVERIFY(!findItem(page, "liveBadge")->isVisible());
        QQuickItem* line = findItem(page, "subtitleLine");
        QTRY_COMPARE_WITH_TIMEOUT(line->property("text").toString(),
                                  QStringLiteral("Provider line one"), 15000);
        QVERIFY(line->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(colourful(), 15000);
        QTRY_VERIFY(!item("stack")->property("busy").toBool());
        navigator->pop();
        QTRY_VERIFY(!window->findChild<PlayerScreenState*>("playerState"));
    }

    void noBadgeWhenNotLive() {
        // Just a title and an address are given, so the live flag keeps its default, and the badge
        // must exist but stay hidden.
        auto page = navigator->push(
            "PlayerScreen",
            PlaybackGate::pageInputs({"Film", QUrl(provider.baseUrl() + "/movie/u/p/1.mkv")}));
        QTRY_VERIFY(window->findChild<PlayerScreenState*>("playerState"));
        QTRY_VERIFY(!item("stack")->property("busy").toBool());
        QTRY_VERIFY(item("liveBadge"));
        QVERIFY(!item("liveBadge")->isVisible());
        navigator->pop();
        QTRY_VERIFY(!window->findChild<PlayerScreenState*>("playerState"));
    }

    // A stream that cannot play says so over the black picture, without its address, and "Try
    // again" plays it once the provider serves it.
    void aDeadStreamSaysSoAndTryAgainPlays() {
        // No reply is registered for this path yet, so the first attempt ends in the "not found"
        // message.
        const QString uri = provider.baseUrl() + "/movie/u/p/9.mkv";
        auto page =
            PlaybackGate::of(navigator)->play({"Film", QUrl(uri)}, navigator->stackGeneration());
        QTRY_VERIFY(window->findChild<PlayerScreenState*>("playerState"));
        QTRY_VERIFY(!item("stack")->property("busy").toBool());
        QQuickItem* shown = item("stack")->property("currentItem").value<QQuickItem*>();
        QQuickItem* failure = findItem(shown, "failure");
        QVERIFY(failure);
        QTRY_VERIFY_WITH_TIMEOUT(failure->isVisible(), 15000);
        QCOMPARE(findItem(shown, "failureReason")->property("text").toString(),
                 QStringLiteral("Not found on the provider's server."));
        // An item without a text property yields an empty string and passes, so the loop can run
        // over the whole page without picking out the labels.
        for (QQuickItem* text : shown->findChildren<QQuickItem*>())
            QVERIFY(!text->property("text").toString().contains(u"/movie/u/p/"));

        provider.on("/movie/u/p/9.mkv",
                    FakeProvider::file(TestMedia::embeddedSubtitleMkv(), "video/x-matroska"));
        click(findItem(shown, "tryAgain"));
        // The failure item found before the click is still the one watched: trying again works
        // within the open page and pushes no new one.
        QTRY_VERIFY(!failure->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(colourful(), 15000);
        navigator->pop();
        QTRY_VERIFY(!window->findChild<PlayerScreenState*>("playerState"));
    }
};

QTEST_MAIN(TestPlayerView)
#include "tst_player_view.moc"
