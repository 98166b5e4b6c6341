// Channel switching: open -> first decoded frame, through our player layer and through a bare
// libmpv loop with the same engine options, in one run. Each stream is served from a local HTTP
// server as a static file and paced at its bit rate like a live channel (no server buffer,
// joining mid-stream). Prints the medians, then the paced-live medians per engine option set,
// and last `zap_ratio: <our median / bare median>` over all streams.
#include "media_layer.h"
#include "media_player.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <httplib.h>
#include <mpv/client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

namespace {

constexpr int runs = 20;
constexpr double seconds = 12;

struct Stream {
    QString name;
    QString size;
    int kbps;
    bool twoAudio;
    QByteArray bytes;
};

QByteArray makeStream(const QString& dir, const Stream& s) {
    const QString path = QStringLiteral("%1/%2.ts").arg(dir, s.name);
    if (!QFile::exists(path)) {
        QStringList args{"-hide_banner", "-loglevel",
                         "error",        "-y",
                         "-f",           "lavfi",
                         "-i",           QStringLiteral("testsrc2=size=%1:rate=25").arg(s.size),
                         "-f",           "lavfi",
                         "-i",           "sine=frequency=440:sample_rate=48000"};
        if (s.twoAudio)
            args << "-f"
                 << "lavfi"
                 << "-i"
                 << "sine=frequency=660:sample_rate=48000";
        args << "-t" << QString::number(seconds) << "-map"
             << "0:v"
             << "-map"
             << "1:a";
        if (s.twoAudio)
            args << "-map"
                 << "2:a";
        args << "-c:v"
             << "libx264"
             << "-preset"
             << "veryfast"
             << "-g"
             << "50"
             << "-pix_fmt"
             << "yuv420p"
             << "-b:v" << QStringLiteral("%1k").arg(s.kbps) << "-maxrate"
             << QStringLiteral("%1k").arg(s.kbps) << "-bufsize"
             << QStringLiteral("%1k").arg(s.kbps * 2) << "-c:a"
             << "aac"
             << "-b:a"
             << "128k"
             << "-f"
             << "mpegts" << path + ".part";
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", args);
        if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
            qFatal("ffmpeg failed");
        QFile::rename(path + ".part", path);
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A live channel joined at an arbitrary packet, sent no faster than it plays.
void servePaced(const QByteArray& bytes, size_t start, httplib::Response& res) {
    const double bytesPerSecond = double(bytes.size()) / seconds;
    res.set_chunked_content_provider(
        "video/mp2t", [bytes, start, bytesPerSecond](size_t, httplib::DataSink& sink) {
            const auto begin = std::chrono::steady_clock::now();
            size_t sent = 0;
            size_t at = start;
            constexpr size_t chunk = 188 * 7;
            while (true) {
                const double due = double(sent) / bytesPerSecond;
                const double now =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                if (due > now)
                    std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
                if (at + chunk > size_t(bytes.size()))
                    at = 0;
                if (!sink.write(bytes.constData() + at, chunk))
                    return false;
                at += chunk;
                sent += chunk;
            }
        });
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

using Options = std::vector<std::pair<QString, QString>>;

MediaPlayerOptions layerOptions(const Options& extra) {
    MediaPlayerOptions o;
    o.audioOutput = "null";
    o.extra.insert("vo", "null");
    for (const auto& [k, v] : extra)
        o.extra.insert(k, v);
    return o;
}

// Through our layer: one player, each open replacing the channel that plays.
std::vector<double> zapLayer(const QStringList& urls, const Options& extra) {
    MediaPlayer player(layerOptions(extra));
    std::vector<double> ms;
    for (const QString& url : urls) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&player, &MediaPlayer::playbackStarted, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        player.open(url);
        limit.start(15000);
        loop.exec();
        ms.push_back(limit.isActive() ? double(t.nsecsElapsed()) / 1e6 : 15000);
    }
    return ms;
}

// The same with nothing between the caller and the engine.
std::vector<double> zapBare(const QStringList& urls, const Options& extra) {
    mpv_handle* h = mpv_create();
    const MediaPlayerOptions o = layerOptions(extra);
    for (const auto& [name, value] : engineDefaults())
        mpv_set_option_string(h, name.constData(), value.constData());
    mpv_set_option_string(h, "ao", "null");
    for (auto it = o.extra.cbegin(); it != o.extra.cend(); ++it)
        mpv_set_option_string(h, it.key().toUtf8().constData(), it.value().toUtf8().constData());
    mpv_initialize(h);
    std::vector<double> ms;
    for (const QString& url : urls) {
        const QByteArray u = url.toUtf8();
        const char* cmd[] = {"loadfile", u.constData(), "replace", nullptr};
        QElapsedTimer t;
        t.start();
        mpv_command_async(h, 0, cmd);
        double took = 15000;
        while (t.elapsed() < 15000) {
            const mpv_event* e = mpv_wait_event(h, 1);
            if (e->event_id == MPV_EVENT_PLAYBACK_RESTART) {
                took = double(t.nsecsElapsed()) / 1e6;
                break;
            }
        }
        ms.push_back(took);
    }
    mpv_terminate_destroy(h);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    initialiseMediaLayer();
    const QString dir = QCoreApplication::applicationDirPath() + "/zap-media";
    QDir().mkpath(dir);
    std::vector<Stream> streams = {{"h264-720p", "1280x720", 3000, false, {}},
                                   {"h264-1080p", "1920x1080", 5000, false, {}},
                                   {"h264-720p-2audio", "1280x720", 3000, true, {}}};
    for (auto& s : streams)
        s.bytes = makeStream(dir, s);

    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(8); };
    server.Get(R"(/static/(\d+)/(\d+)\.ts)",
               [&](const httplib::Request& req, httplib::Response& res) {
                   const auto& s = streams.at(std::stoi(req.matches[1]));
                   res.set_content(s.bytes.toStdString(), "video/mp2t");
               });
    server.Get(
        R"(/paced/(\d+)/(\d+)\.ts)", [&](const httplib::Request& req, httplib::Response& res) {
            const auto& s = streams.at(std::stoi(req.matches[1]));
            // Join mid-GOP, at a different packet each run, as a viewer joins a live channel.
            const size_t run = std::stoul(req.matches[2]);
            const size_t start = ((run * 7919 * 188) % size_t(s.bytes.size() / 2)) / 188 * 188;
            servePaced(s.bytes, start, res);
        });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    auto urls = [&](const char* mode, size_t stream) {
        QStringList out;
        for (int i = 0; i < runs; ++i)
            out << QStringLiteral("%1/%2/%3/%4.ts").arg(base, mode).arg(stream).arg(i);
        return out;
    };

    // The layer adds no tuning of its own: on a channel joined mid-GOP every option set below
    // measured the same here (the wait for the next keyframe dominates), so it keeps the
    // engine's defaults, which also suit movie files.
    const Options layerDefaults = {};
    std::vector<double> allOurs, allBare;
    std::printf("%-18s %-7s %10s %10s\n", "stream", "serving", "layer_ms", "bare_ms");
    for (size_t i = 0; i < streams.size(); ++i) {
        for (const char* mode : {"static", "paced"}) {
            const auto ours = zapLayer(urls(mode, i), layerDefaults);
            const auto bare = zapBare(urls(mode, i), layerDefaults);
            allOurs.insert(allOurs.end(), ours.begin(), ours.end());
            allBare.insert(allBare.end(), bare.begin(), bare.end());
            std::printf("%-18s %-7s %10.0f %10.0f\n", qPrintable(streams[i].name), mode,
                        median(ours), median(bare));
            std::fflush(stdout);
        }
    }

    // Engine options for live MPEG-TS, measured on the paced channels through our layer.
    const std::vector<std::pair<const char*, Options>> candidates = {
        {"engine defaults", {}},
        {"analyze 0.5 s", {{"demuxer-lavf-analyzeduration", "0.5"}}},
        {"probe 512k analyze 0.5",
         {{"demuxer-lavf-analyzeduration", "0.5"}, {"demuxer-lavf-probesize", "524288"}}},
        {"nobuffer", {{"demuxer-lavf-o-add", "fflags=+nobuffer"}}},
        {"probe-info nostreams", {{"demuxer-lavf-probe-info", "nostreams"}}},
        {"no cache pause", {{"cache-pause", "no"}}},
        {"low-latency profile", {{"profile", "low-latency"}}},
    };
    for (const auto& [label, options] : candidates) {
        std::vector<double> paced;
        for (size_t i = 0; i < streams.size(); ++i) {
            const auto ms = zapLayer(urls("paced", i), options);
            paced.insert(paced.end(), ms.begin(), ms.end());
        }
        std::printf("paced_live_median %-24s %6.0f ms\n", label, median(paced));
        std::fflush(stdout);
    }

    server.stop();
    serving.join();
    std::printf("zap_ratio: %.2f\n", median(allOurs) / median(allBare));
    return 0;
}
