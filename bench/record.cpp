// A live channel of about 8 Mbit/s watched for a minute, then watched and recorded for a minute,
// through the real player (no picture, no sound output) with the live buffer on disk as a user
// has it by default: the process's CPU time over the second minute against the first, and
// whether the recording's file holds exactly the bytes the provider sent. The channel comes from
// the fake provider at its own pace, in this process (its sending costs the same in both).
//
//   build/dev/bench/record [--seconds N]    (default 60 each)

#include "fake_provider.h"
#include "live_buffer.h"
#include "media_layer.h"
#include "media_maker.h"
#include "media_player.h"
#include "recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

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

// The CPU seconds of every thread of the process so far.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The CPU seconds `seconds` of wall time take. The event loop sleeps between events meanwhile: a
// loop that polls would itself be most of what is measured.
double cpuOver(double seconds) {
    const double before = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return cpuSeconds() - before;
}

// Whether `bytes` are the channel's own, in order: a run of `media` sent in a loop.
bool sliceOfLoop(const QByteArray& bytes, const QByteArray& media) {
    if (bytes.isEmpty())
        return false;
    const qsizetype at = (media + media).indexOf(bytes.left(188 * 64));
    if (at < 0)
        return false;
    for (qsizetype done = 0; done < bytes.size();) {
        const qsizetype from = (at + done) % media.size();
        const qsizetype piece = std::min(bytes.size() - done, media.size() - from);
        if (QByteArrayView(bytes).sliced(done, piece) != QByteArrayView(media).sliced(from, piece))
            return false;
        done += piece;
    }
    return true;
}

// Parameters, not captures: they live in the coroutine's frame.
QCoro::Task<> startRecording(Recorder* recorder, MediaPlayer* player, QString folder,
                             QString* refused) {
    *refused = co_await recorder->recordNow(player,
                                            {QStringLiteral("bench"),
                                             QStringLiteral("1"),
                                             QStringLiteral("Bench"),
                                             QStringLiteral("Record"),
                                             {}},
                                            folder);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    double seconds = 60;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--seconds"));
        at > 0 && at + 1 < args.size())
        seconds = args[at + 1].toDouble();

    const QString mediaPath =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
        QStringLiteral("/zelvo/bench-media/live-8mbit.ts");
    QDir().mkpath(QFileInfo(mediaPath).path());
    MediaMaker::Clip clip;
    clip.size = QStringLiteral("1280x720");
    clip.seconds = 10;
    clip.keyframeEvery = 50;
    clip.kbps = 8000;
    clip.audioTracks = 1;
    QString error;
    if (!MediaMaker::make(mediaPath, clip, &error))
        qFatal("record: ffmpeg failed: %s", qPrintable(error));
    QFile mediaFile(mediaPath);
    if (!mediaFile.open(QIODevice::ReadOnly))
        qFatal("record: the channel's media cannot be read");
    const QByteArray media = mediaFile.readAll();
    FakeProvider provider;
    FakeProvider::Reply channel = FakeProvider::file(mediaPath, "video/mp2t");
    channel.liveSeconds = clip.seconds;
    provider.on("/live/u/p/1.ts", channel);

    initialiseMediaLayer();
    QTemporaryDir folder;
    RecordingStore store(folder.filePath(QStringLiteral("recordings.sqlite")));
    Recorder recorder(&store);
    MediaPlayerOptions options;
    options.audioOutput = QStringLiteral("null");
    options.extra.insert(QStringLiteral("vo"), QStringLiteral("null"));
    auto player = std::make_unique<MediaPlayer>(options);
    player->setLive(true);
    player->setLiveBuffer(LiveBuffer::forMinutes(30, folder.filePath(QStringLiteral("buffer"))));
    player->open(provider.baseUrl() + QStringLiteral("/live/u/p/1.ts"));
    if (!waitFor([&] { return player->playing(); }, 20))
        qFatal("record: the channel did not play");
    waitFor([] { return false; }, 5); // past the first second's burst

    const double watching = cpuOver(seconds);
    QString refused = QStringLiteral("pending");
    startRecording(&recorder, player.get(), folder.filePath(QStringLiteral("recordings")),
                   &refused);
    if (!waitFor([&] { return refused != QStringLiteral("pending"); }, 10) || !refused.isEmpty())
        qFatal("record: the recording did not start: %s", qPrintable(refused));
    const double recording = cpuOver(seconds);
    recorder.stopAll();
    const int most = provider.mostStreamsAtOnce();
    player.reset();

    const QStringList files =
        QDir(folder.filePath(QStringLiteral("recordings"))).entryList(QDir::Files);
    QFile recorded(QDir(folder.filePath(QStringLiteral("recordings"))).filePath(files.value(0)));
    if (files.size() != 1 || !recorded.open(QIODevice::ReadOnly))
        qFatal("record: no recording was written");
    const QByteArray written = recorded.readAll();
    const double secondsWritten = double(written.size()) / (double(media.size()) / clip.seconds);

    std::printf("record: %.1f Mbit/s channel, %.0f s watched (%.2f s CPU), %.0f s watched and "
                "recorded (%.2f s CPU); %.1f s written (%lld bytes); %d stream connection(s) at "
                "most\n",
                double(media.size()) * 8 / clip.seconds / 1e6, seconds, watching, seconds,
                recording, secondsWritten, qlonglong(written.size()), most);
    std::printf("record_cpu_ratio: %.3f\n", recording / watching);
    std::printf("record_bytes_match: %d\n", sliceOfLoop(written, media) ? 1 : 0);
    return 0;
}
