// Channel switching: open -> first frame (picture and sound playing), through our player layer
// and through a bare libmpv loop with the same engine options, in one run. Each stream is served
// from a local HTTP server as a static file and paced at its bit rate like a live channel (no
// server buffer, joining mid-stream). Prints the medians, then the paced-live medians per engine
// option set, and last `zap_ratio: <our median / bare median>` over all streams.
// On a live channel the wait for a keyframe is no player's doing; what follows it is:
// `keyframe_gap_ms` is the median of (first frame - first whole keyframe sent) through our layer
// (`bare_keyframe_gap_ms` the bare engine's), beside the floors that the stream itself sets:
// `picture_floor_keyframe_gap_ms` until a decoder that reorders pictures can give the keyframe
// out, `floor_keyframe_gap_ms` until the sound at its time has come as well, which playback that
// starts picture and sound in step waits for. `reconnect_ms` is the median of (cut - first frame
// again) for a live channel whose connection drops. `--no-survey` leaves the option survey out;
// ZAP_EXTRA="name=value,..." adds engine options to both the layer and the bare engine.
#include "bench_support.h"
#include "engine_defaults.h"
#include "media_layer.h"
#include "media_maker.h"
#include "media_player.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <httplib.h>
#include <mpv/client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace {

// ZAP_RUNS=n measures n opens per stream and option set instead.
const int runs = qEnvironmentVariableIntValue("ZAP_RUNS") > 0
                     ? qEnvironmentVariableIntValue("ZAP_RUNS")
                     : 20;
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
    MediaMaker::Clip clip;
    clip.size = s.size;
    clip.seconds = seconds;
    clip.keyframeEvery = 50;
    clip.kbps = s.kbps;
    clip.preset = QStringLiteral("veryfast");
    clip.audioTracks = s.twoAudio ? 2 : 1;
    QString error;
    if (!MediaMaker::make(path, clip, &error))
        qFatal("ffmpeg failed: %s", qPrintable(error));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

using Clock = std::chrono::steady_clock;

// Where each video keyframe ends in a stream (its last packet has reached the socket), and where
// the least a player needs before it can start on that keyframe ends, as packet (188 bytes)
// indexes. A picture's PES gives no length, so a demuxer knows it whole only when the next one
// begins; a decoder that reorders pictures (these streams' B-frames: two in x264's defaults)
// gives the keyframe out only once two more pictures are in; and playback that starts picture
// and sound in step needs the sound at the keyframe's time as well. A keyframe's first packet
// is marked a random access point.
struct Keyframes {
    static constexpr int reordered = 2;
    struct Needs {
        size_t picture; // the last packet a reordering decoder needs to give the keyframe out
        size_t start;   // the same with the sound at the keyframe's time
    };
    std::map<size_t, Needs> needs; // by the keyframe's last packet

    explicit Keyframes(const QByteArray& bytes) {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        const size_t packets = size_t(bytes.size()) / 188;
        struct Pes {
            size_t packet; // where it begins
            bool keyframe;
            qint64 pts;
            size_t end = 0; // its last packet, once the next one of its stream has begun
        };
        std::map<int, std::vector<Pes>> streams; // by packet id
        std::map<int, size_t> lastPacket;        // of each packet id so far
        int videoPid = -1, audioPid = -1;        // the first sound track's
        for (size_t p = 0; p < packets; ++p) {
            const unsigned char* packet = data + p * 188;
            if (packet[0] != 0x47)
                continue;
            const int pid = ((packet[1] & 0x1F) << 8) | packet[2];
            const bool adaptation = packet[3] & 0x20;
            const size_t payload = adaptation ? 5 + size_t(packet[4]) : 4;
            if ((packet[1] & 0x40) && payload + 14 <= 188 && packet[payload] == 0 &&
                packet[payload + 1] == 0 && packet[payload + 2] == 1 &&
                (packet[payload + 7] & 0x80)) {
                const unsigned char* t = packet + payload + 9;
                const qint64 pts = (qint64(t[0] >> 1 & 7) << 30) | (qint64(t[1]) << 22) |
                                   (qint64(t[2] >> 1) << 15) | (qint64(t[3]) << 7) | (t[4] >> 1);
                const bool keyframe = adaptation && packet[4] > 0 && (packet[5] & 0x40);
                if ((packet[payload + 3] & 0xF0) == 0xE0 && videoPid < 0)
                    videoPid = pid;
                if ((packet[payload + 3] & 0xE0) == 0xC0 && audioPid < 0)
                    audioPid = pid;
                std::vector<Pes>& pes = streams[pid];
                if (!pes.empty())
                    pes.back().end = lastPacket[pid];
                pes.push_back({p, keyframe, pts});
            }
            lastPacket[pid] = p;
        }
        const std::vector<Pes>& video = streams[videoPid];
        const std::vector<Pes>& audio = streams[audioPid];
        for (size_t i = 0; i + reordered + 1 < video.size(); ++i) {
            if (!video[i].keyframe)
                continue;
            // A picture's PES gives no length: the demuxer knows it whole when the next begins.
            const size_t picture = video[i + reordered + 1].packet;
            size_t start = picture;
            // A sound PES gives its length: whole at its last packet. The one with the
            // keyframe's time is the last to begin at or before it.
            for (size_t k = 0; k + 1 < audio.size(); ++k)
                if (audio[k].pts <= video[i].pts && audio[k + 1].pts > video[i].pts &&
                    video[i].pts - audio[k].pts < 90000) {
                    start = std::max(start, audio[k].end);
                    break;
                }
            needs[video[i].end] = {picture, start};
        }
    }
};

// When each path's latest connection sent its first keyframe, the least a decoder needs to give
// it out and a player to start on it, and when its cut came.
struct Deliveries {
    std::mutex mutex;
    std::map<std::string, Clock::time_point> keyframe, picture, startable, cut;
};

// A live channel joined at an arbitrary packet, sent no faster than it plays; cut after
// `cutAfter` seconds when that is set.
void servePaced(const QByteArray& bytes, const Keyframes* keyframes, size_t start,
                httplib::Response& res, Deliveries* deliveries = nullptr, std::string path = {},
                double cutAfter = 0) {
    const double bytesPerSecond = double(bytes.size()) / seconds;
    if (deliveries) {
        std::lock_guard lock(deliveries->mutex);
        deliveries->keyframe.erase(path);
        deliveries->picture.erase(path);
        deliveries->startable.erase(path);
    }
    res.set_chunked_content_provider("video/mp2t", [bytes, keyframes, start, bytesPerSecond,
                                                    deliveries, path,
                                                    cutAfter](size_t, httplib::DataSink& sink) {
        const auto begin = std::chrono::steady_clock::now();
        size_t sent = 0;
        size_t at = start;
        std::optional<Keyframes::Needs> needs; // the first keyframe's, once it is sent
        constexpr size_t chunk = 188 * 7;
        while (true) {
            const double due = double(sent) / bytesPerSecond;
            const double now =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (due > now)
                std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
            if (at + chunk > size_t(bytes.size()))
                at = 0;
            if (cutAfter > 0 && due > cutAfter) {
                std::lock_guard lock(deliveries->mutex);
                deliveries->cut[path] = Clock::now();
                return false;
            }
            if (!sink.write(bytes.constData() + at, chunk))
                return false;
            if (deliveries && keyframes) {
                const size_t from = at / 188, to = (at + chunk) / 188;
                std::lock_guard lock(deliveries->mutex);
                if (!needs) {
                    const auto first = keyframes->needs.lower_bound(from);
                    if (first != keyframes->needs.end() && first->first < to) {
                        deliveries->keyframe.try_emplace(path, Clock::now());
                        needs = first->second;
                    }
                }
                // Counted once passed: the sound may have come before the keyframe's end.
                if (needs && needs->picture < to)
                    deliveries->picture.try_emplace(path, Clock::now());
                if (needs && needs->start < to)
                    deliveries->startable.try_emplace(path, Clock::now());
            }
            at += chunk;
            sent += chunk;
        }
    });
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

// When each url's first frame showed, for the keyframe gap.
std::map<std::string, Clock::time_point> firstFrames;

// Through our layer: one player, each open replacing the channel that plays.
std::vector<double> zapLayer(const QStringList& urls, const Options& extra) {
    MediaPlayer player(layerOptions(extra));
    std::vector<double> ms;
    firstFrames.clear();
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
        firstFrames[QUrl(url).path().toStdString()] = Clock::now();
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
    firstFrames.clear();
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
                firstFrames[QUrl(url).path().toStdString()] = Clock::now();
                took = double(t.nsecsElapsed()) / 1e6;
                break;
            }
        }
        ms.push_back(took);
    }
    mpv_terminate_destroy(h);
    return ms;
}

// (first frame - first whole keyframe sent) of the runs just measured, or with `floor` (the
// least needed sent - first whole keyframe sent): the gap no player can go below that reorders
// pictures, and starts them in sync with the sound (`floor` points at `startable`) or shows the
// picture first (`picture`).
std::vector<double>
keyframeGaps(Deliveries& deliveries,
             std::map<std::string, Clock::time_point> Deliveries::*floor = nullptr) {
    std::vector<double> gaps;
    std::lock_guard lock(deliveries.mutex);
    for (const auto& [path, frame] : firstFrames) {
        const auto sent = deliveries.keyframe.find(path);
        if (sent == deliveries.keyframe.end())
            continue;
        Clock::time_point end = frame;
        if (floor) {
            const auto needed = (deliveries.*floor).find(path);
            if (needed == (deliveries.*floor).end())
                continue;
            end = needed->second;
        }
        gaps.push_back(std::chrono::duration<double, std::milli>(end - sent->second).count());
    }
    return gaps;
}

// A live channel cut mid-play, through our layer: from the cut to its first frame again.
std::vector<double> reconnectLayer(const QStringList& urls, Deliveries& deliveries) {
    std::vector<double> ms;
    for (const QString& url : urls) {
        MediaPlayer player(layerOptions({}));
        player.setLive(true);
        int frames = 0;
        QEventLoop loop;
        QObject::connect(&player, &MediaPlayer::playbackStarted, &loop, [&] {
            if (++frames == 2)
                loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        player.open(url);
        loop.exec();
        const auto again = Clock::now();
        std::lock_guard lock(deliveries.mutex);
        const auto cut = deliveries.cut.find(QUrl(url).path().toStdString());
        ms.push_back(frames == 2 && cut != deliveries.cut.end()
                         ? std::chrono::duration<double, std::milli>(again - cut->second).count()
                         : 20000);
    }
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
    std::vector<Keyframes> keyframes;
    for (const auto& s : streams)
        keyframes.emplace_back(s.bytes);
    Deliveries deliveries;

    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(8); };
    server.Get(R"(/static/(\d+)/(\d+)\.ts)",
               [&](const httplib::Request& req, httplib::Response& res) {
                   const auto& s = streams.at(std::stoi(req.matches[1]));
                   res.set_content(s.bytes.toStdString(), "video/mp2t");
               });
    server.Get(
        R"(/paced/(\d+)/(\d+)\.ts)", [&](const httplib::Request& req, httplib::Response& res) {
            const size_t stream = std::stoul(req.matches[1]);
            const auto& s = streams.at(stream);
            // Join mid-GOP, at a different packet each run, as a viewer joins a live channel.
            const size_t run = std::stoul(req.matches[2]);
            const size_t start = ((run * 7919 * 188) % size_t(s.bytes.size() / 2)) / 188 * 188;
            servePaced(s.bytes, &keyframes.at(stream), start, res, &deliveries, req.path);
        });
    // The same, its first connection cut after 3 s.
    std::set<std::string> cutOnce;
    std::mutex cutMutex;
    server.Get(R"(/cut/(\d+)/(\d+)\.ts)", [&](const httplib::Request& req, httplib::Response& res) {
        const size_t stream = std::stoul(req.matches[1]);
        bool first;
        {
            std::lock_guard lock(cutMutex);
            first = cutOnce.insert(req.path).second;
        }
        servePaced(streams.at(stream).bytes, &keyframes.at(stream), 0, res, &deliveries, req.path,
                   first ? 3.0 : 0);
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
    // measured about the same in total (the wait for the next keyframe dominates). Those that
    // shorten the gap after the keyframe skip stream probing, which also fills in what a
    // stream's tables leave unclear, or start the sound out of step; the engine's defaults also
    // suit movie files.
    Options layerDefaults = {};
    for (const QString& pair : qEnvironmentVariable("ZAP_EXTRA").split(u',', Qt::SkipEmptyParts))
        layerDefaults.push_back({pair.section(u'=', 0, 0), pair.section(u'=', 1)});
    std::vector<double> allOurs, allBare, gapsOurs, gapsBare, floors, pictureFloors;
    std::printf("%-18s %-7s %10s %10s   (paced: first frame - first whole keyframe sent, layer / "
                "bare / floor)\n",
                "stream", "serving", "layer_ms", "bare_ms");
    for (size_t i = 0; i < streams.size(); ++i) {
        for (const char* mode : {"static", "paced"}) {
            const auto ours = zapLayer(urls(mode, i), layerDefaults);
            std::vector<double> gapOurs, gapBare, floor, pictureFloor;
            if (mode == std::string("paced")) {
                gapOurs = keyframeGaps(deliveries);
                floor = keyframeGaps(deliveries, &Deliveries::startable);
                pictureFloor = keyframeGaps(deliveries, &Deliveries::picture);
            }
            const auto bare = zapBare(urls(mode, i), layerDefaults);
            if (mode == std::string("paced"))
                gapBare = keyframeGaps(deliveries);
            gapsOurs.insert(gapsOurs.end(), gapOurs.begin(), gapOurs.end());
            gapsBare.insert(gapsBare.end(), gapBare.begin(), gapBare.end());
            floors.insert(floors.end(), floor.begin(), floor.end());
            pictureFloors.insert(pictureFloors.end(), pictureFloor.begin(), pictureFloor.end());
            allOurs.insert(allOurs.end(), ours.begin(), ours.end());
            allBare.insert(allBare.end(), bare.begin(), bare.end());
            std::printf("%-18s %-7s %10.0f %10.0f", qPrintable(streams[i].name), mode, median(ours),
                        median(bare));
            if (!gapOurs.empty())
                std::printf("   keyframe gap %4.0f / %4.0f / %4.0f ms", median(gapOurs),
                            median(gapBare), median(floor));
            std::printf("\n");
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
        // Starts before the sound at the keyframe's time has come, out of step with the picture
        // for seconds after: no option for us, measured for what waiting in step costs.
        {"sound out of step", {{"initial-audio-sync", "no"}}},
    };
    const bool survey = !QCoreApplication::arguments().contains(QStringLiteral("--no-survey"));
    for (const auto& [label, options] : candidates) {
        if (!survey)
            break;
        std::vector<double> paced, gaps;
        for (size_t i = 0; i < streams.size(); ++i) {
            const auto ms = zapLayer(urls("paced", i), options);
            paced.insert(paced.end(), ms.begin(), ms.end());
            const auto gap = keyframeGaps(deliveries);
            gaps.insert(gaps.end(), gap.begin(), gap.end());
        }
        std::printf("paced_live_median %-24s %6.0f ms   keyframe gap %4.0f ms\n", label,
                    median(paced), median(gaps));
        std::fflush(stdout);
    }

    QStringList cuts;
    for (int i = 0; i < 5; ++i)
        cuts << QStringLiteral("%1/cut/%2/%3.ts").arg(base).arg(i % streams.size()).arg(i);
    const auto reconnects = reconnectLayer(cuts, deliveries);

    server.stop();
    serving.join();
    std::printf("picture_floor_keyframe_gap_ms: %.0f\n", median(pictureFloors));
    std::printf("floor_keyframe_gap_ms: %.0f\n", median(floors));
    std::printf("bare_keyframe_gap_ms: %.0f\n", median(gapsBare));
    std::printf("keyframe_gap_ms: %.0f\n", median(gapsOurs));
    std::printf("reconnect_ms: %.0f\n", median(reconnects));
    std::printf("zap_ratio: %.2f\n", median(allOurs) / median(allBare));
    return 0;
}
