// A live channel of about 8 Mbit/s paused for ten minutes with a 30-minute buffer: what the
// program's memory grows by while the stream goes on being read into the buffer on disk, and
// what the buffer holds on disk by then. The channel comes from the fake provider at its own
// pace, through the real player (no picture, no sound output).
//
//   build/dev/bench/live_pause [--minutes N]    (default 10)

#include "fake_provider.h"
#include "live_buffer.h"
#include "media_layer.h"
#include "media_maker.h"
#include "media_player.h"
#include "resident_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Runs the event loop until `done` holds or `seconds` pass; whether it held.
bool waitFor(const std::function<bool()>& done, double seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (double(clock.elapsed()) / 1000 > seconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

void spin(double seconds) {
    waitFor([] { return false; }, seconds);
}

qint64 bytesIn(const QString& folder) {
    qint64 total = 0;
    QDirIterator files(folder, QDir::Files);
    while (files.hasNext())
        total += QFileInfo(files.next()).size();
    return total;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // no picture is shown: no display needed
    QGuiApplication app(argc, argv);
    double minutes = 10;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--minutes"));
        at > 0 && at + 1 < args.size())
        minutes = args[at + 1].toDouble();
    if (residentMemoryUntold)
        qFatal("live_pause: %s", residentMemoryUntold);

    // Ten seconds of 1280x720 at 8 Mbit/s, sent in a loop at its pace.
    const QString media = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                          QStringLiteral("/zelvo/bench-media/live-8mbit.ts");
    QDir().mkpath(QFileInfo(media).path());
    MediaMaker::Clip clip;
    clip.size = QStringLiteral("1280x720");
    clip.seconds = 10;
    clip.keyframeEvery = 50;
    clip.kbps = 8000;
    clip.audioTracks = 1;
    QString error;
    if (!MediaMaker::make(media, clip, &error))
        qFatal("live_pause: ffmpeg failed: %s", qPrintable(error));
    FakeProvider provider;
    FakeProvider::Reply channel = FakeProvider::file(media, "video/mp2t");
    channel.liveSeconds = clip.seconds;
    provider.on("/live/u/p/1.ts", channel);
    const double mbit = double(QFileInfo(media).size()) * 8 / clip.seconds / 1e6;

    initialiseMediaLayer();
    QTemporaryDir folder;
    MediaPlayerOptions options;
    options.audioOutput = QStringLiteral("null");
    options.extra.insert(QStringLiteral("vo"), QStringLiteral("null"));
    auto player = std::make_unique<MediaPlayer>(options);
    player->setLive(true);
    player->setLiveBuffer(LiveBuffer::forMinutes(30, folder.path()));
    player->open(provider.baseUrl() + QStringLiteral("/live/u/p/1.ts"));
    if (!waitFor([&] { return player->playing(); }, 20) || !player->liveBuffered())
        qFatal("live_pause: the channel did not play from a buffer");
    spin(10); // the engine's own caches fill at the live edge first

    const double before = residentMiB();
    double most = before;
    player->setPaused(true);
    QElapsedTimer paused;
    paused.start();
    int reported = 0;
    while (double(paused.elapsed()) / 60000 < minutes) {
        spin(5);
        most = std::max(most, residentMiB());
        const int minute = int(paused.elapsed() / 60000);
        if (minute > reported) {
            reported = minute;
            std::fprintf(stderr, "live_pause: %d min paused, %.0f MiB on disk, +%.1f MiB\n", minute,
                         double(bytesIn(folder.path())) / (1 << 20), most - before);
        }
    }
    const double behind = player->behindLive();
    const qint64 onDisk = bytesIn(folder.path());
    const int connections = int(provider.streamConnections().size());
    player.reset();

    std::printf("live_pause: %.1f Mbit/s channel, paused %.1f min, %.0f s behind live, "
                "%d stream connection(s)\n",
                mbit, minutes, behind, connections);
    std::printf("live_pause_buffer_bytes: %lld (%.0f MiB)\n", qlonglong(onDisk),
                double(onDisk) / (1 << 20));
    std::printf("live_pause_memory_growth_mib: %.1f\n", most - before);
    return 0;
}
