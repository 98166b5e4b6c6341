#include "await.h"
#include "fake_provider.h"
#include "live_tv_screen.h"
#include "media_layer.h"
#include "navigator.h"
#include "player_screen.h"
#include "preference_store.h"
#include "recent_programme.h"
#include "test_media.h"
#include "window_harness.h"
#include "xtream_api.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtQml/qqmlextensionplugin.h>

#include <boost/json/parse.hpp>

#include <cstdio>
#include <malloc.h>

Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

namespace {

// What the program holds: the allocator's bytes in use, not the resident size, which keeps the
// pages the players' threads freed (seen: it climbs for 40 pages, then stays, while the bytes
// in use stay flat).
struct Usage {
    qint64 heapKiB = 0;
    int files = 0;
    int threads = 0;
};

Usage usage() {
    Usage u;
    const struct mallinfo2 heap = mallinfo2();
    u.heapKiB = qint64(heap.uordblks + heap.hblkhd) / 1024;
    u.files =
        int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    u.threads = int(QDir(QStringLiteral("/proc/self/task"))
                        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                        .size());
    return u;
}

constexpr int channels = 8;

} // namespace

// Long use without leaks: 500 channel changes in the preview and 50 player pages opened and
// closed leave memory within a few MB, and no file or thread behind. Behaviour, not speed.
class TestSoak : public QObject, WindowHarness {
    Q_OBJECT
    FakeProvider provider;
    QTemporaryDir dir;

    static void settle() {
        for (int i = 0; i < 20; ++i)
            QTest::qWait(50); // the engines' own threads wind down
        // Idle threads of the toolkit's pool are kept for a while for the next task; they are
        // not what the pages left.
        QThreadPool::globalInstance()->waitForDone();
    }
    // An engine is torn down on a thread of its own after its player goes: the files and
    // threads it held are let go within a few seconds, not at once.
    static bool letGo(const Usage& before) {
        const Usage now = usage();
        return now.files <= before.files + 2 && now.threads <= before.threads + 2;
    }
    static void compare(const Usage& before, const Usage& after, const char* what) {
        const QByteArray text =
            QByteArray(what) + ": heap " + QByteArray::number(before.heapKiB) + " -> " +
            QByteArray::number(after.heapKiB) + " KiB, files " + QByteArray::number(before.files) +
            " -> " + QByteArray::number(after.files) + ", threads " +
            QByteArray::number(before.threads) + " -> " + QByteArray::number(after.threads);
        std::fprintf(stderr, "%s\n", text.constData());
        QVERIFY2(after.heapKiB - before.heapKiB < 4 * 1024, text.constData());
        QVERIFY2(after.files <= before.files + 2, text.constData());
        QVERIFY2(after.threads <= before.threads + 2, text.constData());
    }

private slots:
    void initTestCase() {
        initialiseMediaLayer();
        // Live channels as a provider sends them: endless, at their pace, no length (so the
        // engine never seeks in them over a second connection).
        FakeProvider::Reply channel = FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t");
        channel.liveSeconds = 4;
        for (int id = 1; id <= channels; ++id)
            provider.on("/live/u/p/" + QByteArray::number(id) + ".ts", channel);
        FakeProvider::Reply guide;
        guide.body = recentProgramme().answer("TmV3cw==");
        provider.on("get_short_epg", guide);
    }

    void fiveHundredChannelChanges() {
        XtreamApi api;
        PreferenceStore prefs(dir.filePath("prefs.ini"));
        MediaPlayerOptions quiet;
        quiet.audioOutput = "null";
        quiet.extra.insert("vo", "null");
        LiveTvScreenState live(quiet);
        live.setApi(&api);
        live.setSession(SessionValue(
            ZelvoSession(ZelvoCredentials("u", "p", provider.baseUrl()), ProviderRecord())));
        live.setFavoriteStore(FavoriteStore(&prefs));
        const auto channel = [](int n) {
            return boost::json::parse("{\"stream_id\":" + std::to_string(n % channels + 1) + "}")
                .as_object();
        };
        for (int n = 0; n < 50; ++n) // warm-up: caches and pools reach their size
            await(live._preview(channel(n)));
        settle();
        const Usage before = usage();
        for (int n = 0; n < 500; ++n)
            await(live._preview(channel(n)));
        QTRY_VERIFY(live.preview()->player()->playing());
        await(live.preview()->player()->stop());
        settle();
        (void)QTest::qWaitFor([&] { return letGo(before); }, 10000); // compare() tells
        compare(before, usage(), "500 channel changes");
        QCOMPARE(provider.mostStreamsAtOnce(), 1); // each channel's stream closed before the next
    }

    // Opened and closed as a user does: through the gate, whose back lets the stream go before
    // the page goes (a page popped by hand would leave its engine winding down beside the next).
    void fiftyPlayerPages() {
        STEP(start());
        auto* navigator = window->findChild<Navigator*>();
        PlaybackGate* gate = PlaybackGate::of(navigator);
        QQuickItem* stack = findItem(window->contentItem(), QStringLiteral("stack"));
        const PlayRequest request{QStringLiteral("Soak"),
                                  QUrl(provider.baseUrl() + QStringLiteral("/live/u/p/1.ts")),
                                  true};
        const auto once = [&] {
            auto page = gate->play(request, navigator->stackGeneration());
            PlayerScreenState* player = nullptr;
            QTRY_VERIFY((player = window->findChild<PlayerScreenState*>("playerState")));
            QTRY_VERIFY(!stack->property("busy").toBool());
            player->back();
            QTRY_VERIFY(!window->findChild<PlayerScreenState*>("playerState"));
            QTRY_VERIFY(!stack->property("busy").toBool());
            QTRY_VERIFY(page.isReady());
        };
        for (int n = 0; n < 5; ++n)
            once();
        settle();
        const Usage before = usage();
        for (int n = 0; n < 50; ++n)
            once();
        settle();
        (void)QTest::qWaitFor([&] { return letGo(before); }, 10000); // compare() tells
        compare(before, usage(), "50 player pages");
        QCOMPARE(provider.mostStreamsAtOnce(), 1);
    }
    // The program goes with the test that started it, passed or failed.
    void cleanup() { stop(); }
};

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
