// Changing channels, in two parts (needs a display with OpenGL, e.g. Xvfb):
// - On the live TV page against the demo provider, headless: a click on a channel row to the
//   first decoded frame of the preview, next to the player layer's own open to first frame on
//   the same streams (`live_click_to_frame_ms`).
// - In full screen in the real window, against the fake provider's paced live channels:
//   `zap_key_infobar_ms`, a key press to the first frame drawn with the info bar showing the
//   new channel (median of 100 presses); `zap_burst_opens`, the streams opened by 50 presses of
//   Down in 2 s (and the most connections held at once); `zap_key_ratio`, a channel changed by
//   key, from the end of the settle time to its first frame, over one picked by a click in the
//   channel list, to its first frame, on the same channels.
// The last three lines are those three figures.
#include "bench_support.h"
#include "channel_zap.h"
#include "fake_provider.h"
#include "live_tv_screen.h"
#include "media_layer.h"
#include "media_player.h"
#include "player_screen.h"
#include "test_media.h"
#include "xtream_api.h"
#include "zelvo_credentials.h"
#include "zelvo_session.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 20;

MediaPlayerOptions quietOptions() {
    MediaPlayerOptions o;
    o.audioOutput = "null";
    o.extra.insert("vo", "null");
    return o;
}

// Runs the event loop until `signal` of `sender` fires or `ms` pass; the milliseconds taken, or
// nothing on time-out.
template <typename Sender, typename Signal>
std::optional<double> timeUntil(Sender* sender, Signal signal, const std::function<void()>& start,
                                int ms = 15000) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    start();
    limit.start(ms);
    loop.exec();
    if (!limit.isActive())
        return std::nullopt;
    return double(t.nsecsElapsed()) / 1e6;
}

struct WindowFigures {
    double keyToInfoBar = 0; // ms, median
    double keyToInfoBarWorst = 0;
    double keyHandled = 0;    // ms, median: the press handled, the info bar's texts set
    double frameInterval = 0; // ms, median between frames meanwhile: what one frame takes here
    int burstOpens = 0;
    int mostAtOnce = 0;
    double keyZap = 0; // ms, median, from the end of the settle time
    double clickZap = 0;
    int channels = 0;
};

WindowFigures zapInTheWindow() {
    constexpr int channelCount = 40;
    constexpr int presses = 100;
    constexpr int zaps = 10;
    QStandardPaths::setTestModeEnabled(true); // the user's own settings stay untouched
    FakeProvider provider;
    const auto json = [](QByteArray body) {
        FakeProvider::Reply r;
        r.body = std::move(body);
        return r;
    };
    provider.on("", json(R"({"user_info":{"auth":1,"username":"u"}})"));
    provider.on("get_live_categories", json("[]"));
    QByteArray list = "[";
    for (int i = 1; i <= channelCount; ++i)
        list += QStringLiteral(R"(%1{"stream_id":%2,"num":%2,"name":"Kanal %2"})")
                    .arg(i > 1 ? QStringLiteral(",") : QString())
                    .arg(i)
                    .toUtf8();
    provider.on("get_live_streams", json(list + "]"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    provider.on("get_short_epg",
                json(QStringLiteral(R"({"epg_listings":[{"title":"Vijesti","start":%1,"end":%2},)"
                                    R"({"title":"Film","start":%2,"end":%3}]})")
                         .arg(now - 600)
                         .arg(now + 1200)
                         .arg(now + 4800)
                         .toUtf8()));
    for (const char* action :
         {"get_vod_categories", "get_vod_streams", "get_series_categories", "get_series"})
        provider.on(action, json("[]"));
    FakeProvider::Reply channel = FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t");
    channel.liveSeconds = 4;
    for (int i = 1; i <= channelCount; ++i)
        provider.on("/live/u/p/" + QByteArray::number(i) + ".ts", channel);

    ZelvoApp app;
    QQuickWindow* window = showWindow(app);
    const auto item = [window](const char* name) { return namedItem(window, name); };
    FrameRecorder frames(window);

    signIn(window, provider.baseUrl(), QStringLiteral("u"), QStringLiteral("p"));
    LiveTvScreenState* live = nullptr;
    if (!waitFor([&] {
            live = window->findChild<LiveTvScreenState*>("liveState");
            return live && live->channelModel()->rowCount() == channelCount;
        }))
        qFatal("the channels were not shown");
    live->clickChannel(0);
    if (!waitFor([&] { return live->preview()->player()->playing(); }))
        qFatal("the preview did not play");
    live->fullScreen();
    PlayerScreenState* page = nullptr;
    if (!waitFor([&] {
            page = window->findChild<PlayerScreenState*>("playerState");
            return page && page->player() && page->player()->playing();
        }))
        qFatal("the player page did not play");
    QTest::qWait(1000);
    ChannelZap* zap = page->zap()->channelZap();
    MediaPlayer* player = page->player();
    QQuickItem* infoName = item("infoName");

    WindowFigures figures;
    figures.channels = channelCount;
    // Key presses faster than the settle time: each shows at once, none opens a stream.
    std::vector<double> infoBar, handling;
    const size_t firstSwap = frames.count();
    for (int i = 0; i < presses; ++i) {
        const qint64 pressed = frames.now();
        QTest::keyClick(window, Qt::Key_Down);
        const qint64 handled = frames.now();
        if (infoName->property("text").toString() != page->zap()->name() || !infoName->isVisible())
            qFatal("the info bar does not show the channel");
        const std::optional<qint64> drawn = frames.waitShowing(handled, 2000);
        infoBar.push_back(drawn ? double(*drawn - pressed) / 1e6 : 2000.0);
        handling.push_back(double(handled - pressed) / 1e6);
        QTest::qWait(40);
    }
    figures.frameInterval = median(frames.intervalsSince(firstSwap));
    figures.keyHandled = median(handling);
    figures.keyToInfoBar = median(infoBar);
    figures.keyToInfoBarWorst = *std::max_element(infoBar.begin(), infoBar.end());
    waitFor([&] { return player->playing(); });
    QTest::qWait(1000);

    // Fifty presses of Down in two seconds.
    const qsizetype before = provider.streamConnections().size();
    for (int i = 0; i < 50; ++i) {
        QTest::keyClick(window, Qt::Key_Down);
        QTest::qWait(40);
    }
    QTest::qWait(1500);
    waitFor([&] { return player->playing(); });
    figures.burstOpens = int(provider.streamConnections().size() - before);

    // By key from the end of the settle time, and by a click in the channel list, alternately.
    qint64 settled = 0;
    QObject::connect(zap, &ChannelZap::playRequested, [&] { settled = frames.now(); });
    std::vector<double> byKey, byClick;
    for (int i = 0; i < 2 * zaps; ++i) {
        QTest::qWait(500);
        const bool key = i % 2 == 0;
        qint64 from = 0;
        const auto took = timeUntil(player, &MediaPlayer::playbackStarted, [&] {
            if (key) {
                QTest::keyClick(window, Qt::Key_Down);
                return;
            }
            QTest::keyClick(window, Qt::Key_Left);
            QQuickItem* list = item("channelPanelList");
            // A neighbour in view: the list opens centred on the channel playing.
            const int row = zap->playingRow() > 0 ? zap->playingRow() - 1 : 1;
            QQuickItem* target = nullptr;
            waitFor(
                [&] {
                    QMetaObject::invokeMethod(list, "itemAtIndex",
                                              Q_RETURN_ARG(QQuickItem*, target), Q_ARG(int, row));
                    return target != nullptr;
                },
                2000);
            if (!target)
                qFatal("the channel list shows no row beside the channel playing");
            from = frames.now();
            click(window, target, QPointF(target->width() / 2, 20));
        });
        if (!took)
            qFatal("a channel changed to did not play");
        const double ms = double(frames.now() - (key ? settled : from)) / 1e6;
        (key ? byKey : byClick).push_back(ms);
    }
    figures.keyZap = median(byKey);
    figures.clickZap = median(byClick);
    figures.mostAtOnce = provider.mostStreamsAtOnce();
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    initialiseMediaLayer();

    QProcess provider;
    provider.start(QStringLiteral(ZELVO_DEMO_PROVIDER),
                   {"--port", "0", "--cache", QStringLiteral(ZELVO_DEMO_MEDIA)});
    QString base;
    // The first start makes the demo media, which takes a while.
    while (base.isEmpty() && provider.waitForReadyRead(600000)) {
        const auto found = QRegularExpression(QStringLiteral("listening on (\\S+)"))
                               .match(QString::fromUtf8(provider.readAll()));
        if (found.hasMatch())
            base = found.captured(1);
    }
    if (base.isEmpty())
        qFatal("the demo provider did not start");

    XtreamApi api;
    LiveTvScreenState page(quietOptions());
    page.setApi(&api);
    const ZelvoCredentials credentials(QStringLiteral("demo"), QStringLiteral("demo"), base);
    page.setSession(SessionValue(ZelvoSession(credentials, {})));
    if (!timeUntil(&page, &ProviderPage::loadStateChanged, [&] { page._loadInitial(); }) ||
        page.channelModel()->rowCount() == 0)
        qFatal("the demo provider's channels did not load");
    const int rows = page.channelModel()->rowCount();

    // Rows far apart, as a viewer jumps between channels.
    std::vector<int> picks;
    for (int i = 0; i < runs; ++i)
        picks.push_back((i * 7) % rows);

    // In alternating blocks, each with the other player stopped, so that neither side gets a
    // warmer cache or an idle machine the other did not.
    MediaPlayer player(quietOptions());
    std::vector<double> clicks, opens;
    for (int block = 0; block < 4; ++block) {
        const bool pageSide = block % 2 == 0;
        QCoro::waitFor(pageSide ? player.stop() : page.preview()->player()->stop());
        for (int i = block / 2; i < runs; i += 2) {
            const int row = picks[size_t(i)];
            if (pageSide) {
                const auto ms = timeUntil(page.preview()->player(), &MediaPlayer::playbackStarted,
                                          [&] { page.clickChannel(row); });
                clicks.push_back(ms.value_or(15000));
            } else {
                const ProviderRecord* channel = page.channelModel()->recordAt(row);
                const QString uri =
                    credentials.liveStreamUri(textForm(*channel, "stream_id")).toString();
                const auto ms =
                    timeUntil(&player, &MediaPlayer::playbackStarted, [&] { player.open(uri); });
                opens.push_back(ms.value_or(15000));
            }
        }
    }

    std::printf("channels: %d, zaps: %d\n", rows, runs);
    std::printf("player layer open to first frame: median %.0f ms\n", median(opens));
    std::printf("live page click to first frame:   median %.0f ms (worst %.0f ms)\n",
                median(clicks), *std::max_element(clicks.begin(), clicks.end()));
    std::printf("live_click_to_frame_ms: %.0f\n", median(clicks));
    provider.terminate();
    provider.waitForFinished();

    const WindowFigures window = zapInTheWindow();
    std::printf("full screen, %d channels: key to the info bar drawn: median %.1f ms, worst "
                "%.1f ms (100 presses)\n",
                window.channels, window.keyToInfoBar, window.keyToInfoBarWorst);
    std::printf("of which the press handled and the bar's texts set: median %.2f ms; one frame "
                "on this display meanwhile: median %.1f ms\n",
                window.keyHandled, window.frameInterval);
    std::printf("channel changed by key, settle end to first frame: median %.0f ms; by a click "
                "in the channel list: median %.0f ms\n",
                window.keyZap, window.clickZap);
    std::printf("most stream connections at once in the whole run: %d\n", window.mostAtOnce);
    std::printf("zap_key_infobar_ms: %.1f\n", window.keyToInfoBar);
    std::printf("zap_burst_opens: %d\n", window.burstOpens);
    std::printf("zap_key_ratio: %.2f\n", window.keyZap / window.clickZap);
    return 0;
}
