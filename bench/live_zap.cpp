// Zap on the live TV page against the demo provider: a click on a channel row to the first
// decoded frame of the preview, next to the player layer's own open to first frame on the same
// streams. Both run without sound or picture output. The last line reads
// `live_click_to_frame_ms: <median>`.
#include "live_tv_screen.h"
#include "media_layer.h"
#include "media_player.h"
#include "xtream_api.h"
#include "zelvo_credentials.h"
#include "zelvo_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 20;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
    if (!timeUntil(&page, &LiveTvScreenState::changed, [&] { page._loadInitial(); }) ||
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
        QCoro::waitFor(pageSide ? player.stop() : page.previewPlayer()->stop());
        for (int i = block / 2; i < runs; i += 2) {
            const int row = picks[size_t(i)];
            if (pageSide) {
                const auto ms = timeUntil(page.previewPlayer(), &MediaPlayer::playbackStarted,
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
    return 0;
}
