#include "media_player.h"

#include <QMetaObject>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroFuture>

#include "engine_defaults.h"
#include "media_layer.h"
#include "signal_wait.h"
#include "stream_facts.h"

#include "mpv_library.h"

#include <algorithm>

#include <array>
#include <chrono>
#include <thread>
#include <vector>

struct MediaPlayer::Wakeup {
    QPointer<MediaPlayer> player;
    std::atomic<bool> pending{false};
};

namespace {
// What the player observes of the engine; a change comes back with the id it was observed
// with. The stream's facts follow from factIds on.
enum class Observed : uint64_t {
    trackList = 1,
    pause,
    timePos,
    duration,
    volume,
    mute,
    subText,
    eof,
    cacheDuration
};
struct Observation {
    Observed id;
    const char* name;
    mpv_format format;
};
constexpr std::array<Observation, 9> observations{{
    {Observed::trackList, "track-list", MPV_FORMAT_NODE},
    {Observed::pause, "pause", MPV_FORMAT_FLAG},
    {Observed::timePos, "time-pos", MPV_FORMAT_DOUBLE},
    {Observed::duration, "duration", MPV_FORMAT_DOUBLE},
    {Observed::volume, "volume", MPV_FORMAT_DOUBLE},
    {Observed::mute, "mute", MPV_FORMAT_FLAG},
    {Observed::subText, "sub-text", MPV_FORMAT_STRING},
    {Observed::eof, "eof-reached", MPV_FORMAT_FLAG},
    {Observed::cacheDuration, "demuxer-cache-duration", MPV_FORMAT_DOUBLE},
}};
constexpr uint64_t factIds = 1000;

// Called on one of the engine's threads: only posts a drain to the player's thread, once until
// that drain has run.
void onWakeup(void* context) {
    auto* wakeup = static_cast<MediaPlayer::Wakeup*>(context);
    if (wakeup->pending.exchange(true))
        return;
    QMetaObject::invokeMethod(wakeup->player.data(), "drainEvents", Qt::QueuedConnection);
}

QString nodeText(const mpv_node& node) {
    return node.format == MPV_FORMAT_STRING ? QString::fromUtf8(node.u.string) : QString();
}

// A subtitle file is fetched only from a strictly written web address with a host: texts such as
// "http:x.srt" or "http/../notes.srt" would otherwise be opened as local files. The address the
// engine gets is the parsed one.
std::optional<QByteArray> webAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") ||
        url.host().isEmpty())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded).toUtf8();
}

qint64 nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QList<MediaTrack> pseudoTracks() {
    return {{QStringLiteral("auto"), {}, {}}, {QStringLiteral("no"), {}, {}}};
}

} // namespace

QList<QByteArray> loadCommand(const QByteArray& url, double start, unsigned long apiVersion) {
    QList<QByteArray> args{"loadfile", url, "replace"};
    if (start > 0) {
        // Client API 2.3 (engine 0.38) put an insertion index before the per-file options; the
        // older engines read the options in its place and refuse a fourth argument.
        if (apiVersion >= MPV_MAKE_VERSION(2, 3))
            args << "-1";
        args << "start=" + QByteArray::number(start, 'f', 3);
    }
    return args;
}

MediaPlayer::MediaPlayer(MediaPlayerOptions options, QObject* parent)
    : QObject(parent), m_wakeup(std::make_shared<Wakeup>()), m_tail(QtFuture::makeReadyFuture()) {
    resetTracks();
    prepareMediaEngine();
    mpv_handle* h = mpv().mpv_create();
    m_engineMissing = !h;
    if (!h)
        return; // every operation then completes at once and does nothing
    for (const auto& [name, value] : engineDefaults())
        mpv().mpv_set_option_string(h, name.constData(), value.constData());
    if (!options.audioOutput.isEmpty())
        mpv().mpv_set_option_string(h, "ao", options.audioOutput.toUtf8().constData());
    for (auto it = options.extra.cbegin(); it != options.extra.cend(); ++it)
        mpv().mpv_set_option_string(h, it.key().toUtf8().constData(),
                                    it.value().toUtf8().constData());
    if (mpv().mpv_initialize(h) < 0) {
        mpv().mpv_terminate_destroy(h);
        m_engineMissing = true;
        return;
    }
    // Freed on a thread of its own: tearing the engine down can take a while.
    m_handle = std::shared_ptr<mpv_handle>(h, [](mpv_handle* handle) {
        std::thread([handle] { mpv().mpv_terminate_destroy(handle); }).detach();
    });

    for (const Observation& observed : observations)
        mpv().mpv_observe_property(h, uint64_t(observed.id), observed.name, observed.format);
    StreamFacts::observe(h, factIds);
    EngineVersions::note(h);
    m_wakeup->player = this;
    mpv().mpv_set_wakeup_callback(h, onWakeup, m_wakeup.get());
    // Buffered live streams come from the program's own taps.
    mpv().mpv_stream_cb_add_ro(
        h, LiveTap::protocol, nullptr, [](void*, char* uri, mpv_stream_cb_info* info) {
            return LiveTap::openForEngine(uri, info) ? 0 : int(MPV_ERROR_LOADING_FAILED);
        });

    m_noticeShown.setSingleShot(true);
    m_noticeShown.setInterval(4000);
    connect(&m_noticeShown, &QTimer::timeout, this, [this] { say({}); });
    m_bufferWatch.setInterval(250);
    connect(&m_bufferWatch, &QTimer::timeout, this, [this] {
        tellBuffer();
        // The tap opens a dropped connection again underneath; meanwhile the picture waits.
        if (!m_tap)
            return;
        const LiveTap::State state = m_tap->state();
        if (state == LiveTap::State::reconnecting && m_phase == Phase::playing)
            setPhase(Phase::reconnecting);
        else if (state == LiveTap::State::flowing && m_phase == Phase::reconnecting && m_tapWaiting)
            setPhase(Phase::playing);
    });

    m_stallWatch.setInterval(1000);
    connect(&m_stallWatch, &QTimer::timeout, this, [this] {
        if (m_live && m_phase == Phase::playing && !m_paused &&
            ReconnectPolicy::stalled(nowMs(), m_progressAt))
            streamEnded(MPV_ERROR_LOADING_FAILED);
    });
}

MediaPlayer::~MediaPlayer() {
    dispose();
}

void MediaPlayer::dispose() {
    closeTap();
    if (!m_handle)
        return;
    // After this returns the engine calls no more wakeups with our context.
    mpv().mpv_set_wakeup_callback(m_handle.get(), nullptr, nullptr);
    mpv().mpv_command_async(m_handle.get(), 0, std::array<const char*, 2>{"stop", nullptr}.data());
    m_handle.reset(); // the video output may still hold the engine until its context is freed
    m_surface.clear();
    m_phase = Phase::idle;
    m_stallWatch.stop();
    // Wake every waiting operation; each finds the player disposed and ends.
    emit m_waits->changed();
}

QCoro::Task<> MediaPlayer::enqueue(std::function<QCoro::Task<>()> operation) {
    QFuture<void> previous = m_tail;
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    m_tail = done->future();
    QPointer<MediaPlayer> self(this);
    if (!previous.isFinished())
        co_await previous;
    if (self && !self->disposed()) {
        try {
            co_await operation();
        } catch (...) {
            // A failed operation ends like a finished one; the player reports no failures.
        }
    }
    done->finish();
}

QCoro::Task<int> MediaPlayer::command(QList<QByteArray> args) {
    if (!m_handle)
        co_return MPV_ERROR_UNINITIALIZED;
    std::vector<const char*> argv;
    for (const QByteArray& a : args)
        argv.push_back(a.constData());
    argv.push_back(nullptr);
    const quint64 id = m_nextReply++;
    const int sent = mpv().mpv_command_async(m_handle.get(), id, argv.data());
    if (sent < 0)
        co_return sent;
    co_return co_await reply(id);
}

QCoro::Task<int> MediaPlayer::reply(quint64 id) {
    QPointer<MediaPlayer> self(this);
    const std::shared_ptr<MediaPlayerWaits> waits = m_waits;
    while (!waits->commandReplies.contains(id)) {
        if (!self || self->disposed())
            co_return MPV_ERROR_UNINITIALIZED;
        co_await nextEmission(waits.get(), &MediaPlayerWaits::changed);
    }
    co_return waits->commandReplies.take(id);
}

QCoro::Task<int> MediaPlayer::setProperty(QByteArray name, QByteArray value) {
    if (!m_handle)
        co_return MPV_ERROR_UNINITIALIZED;
    const quint64 id = m_nextReply++;
    const char* text = value.constData();
    const int sent = mpv().mpv_set_property_async(m_handle.get(), id, name.constData(),
                                                  MPV_FORMAT_STRING, &text);
    if (sent < 0)
        co_return sent;
    co_return co_await reply(id);
}

QCoro::Task<bool> MediaPlayer::fileOpenNow() {
    if (!m_handle)
        co_return false;
    QPointer<MediaPlayer> self(this);
    const std::shared_ptr<MediaPlayerWaits> waits = m_waits;
    const quint64 id = m_nextReply++;
    // "path" exists exactly while a file is open: the engine drops it only after closing the
    // stream. Its "idle-active" flag can read yes while the file is still being closed.
    if (mpv().mpv_get_property_async(m_handle.get(), id, "path", MPV_FORMAT_STRING) < 0)
        co_return false;
    while (!waits->fileOpenReplies.contains(id)) {
        if (!self || self->disposed())
            co_return false;
        co_await nextEmission(waits.get(), &MediaPlayerWaits::changed);
    }
    co_return waits->fileOpenReplies.take(id);
}

void MediaPlayer::setLive(bool live) {
    m_live = live;
}

QCoro::Task<> MediaPlayer::open(QString url, double start) {
    if (m_engineMissing) {
        // Nothing can play (the engine's library is gone or damaged): the user is told so at
        // once rather than left before a black picture.
        m_url = url;
        setPhase(Phase::failed, Failure::engine);
    }
    return enqueue([this, url, start]() -> QCoro::Task<> {
        m_external.reset();
        m_shared = false;
        m_resumeAt = start;
        co_await load(url, start, Phase::opening);
    });
}

void MediaPlayer::retry() {
    if (m_phase != Phase::failed || m_url.isEmpty())
        return;
    const double start = m_live ? 0 : m_resumeAt;
    enqueue([this, url = m_url, start]() -> QCoro::Task<> {
        co_await load(url, start, Phase::opening);
    });
}

QCoro::Task<> MediaPlayer::load(QString url, double start, Phase phase) {
    QPointer<MediaPlayer> self(this);
    const std::shared_ptr<MediaPlayerWaits> waits = m_waits;
    // A file loaded before the picture surface exists would play without video.
    while (self && m_surface.holdsOpens())
        co_await nextEmission(waits.get(), &MediaPlayerWaits::changed);
    if (!self || disposed())
        co_return;
    if (phase == Phase::opening) {
        ++m_opened;
        m_reconnect.opened();
    }
    m_url = url;
    QByteArray engineUrl = url.toUtf8();
    if (phase == Phase::opening) {
        // The connection of the stream before closes before this one opens. Decided at each
        // open: a setting changed meanwhile applies from the next channel.
        const bool engineOnTap = bool(m_tap);
        closeTap();
        const bool buffered = m_buffer.open(m_live);
        if (buffered || (m_live && m_shared)) {
            // A stream the engine reads itself (a programme started over, a channel without a
            // buffer) closes before the tap's connection opens.
            if (!engineOnTap && m_phase != Phase::idle) {
                co_await unloadEngine();
                if (!self || disposed())
                    co_return;
            }
            m_tap = buffered ? LiveTap::start(QUrl(url), m_buffer.settings().folder,
                                              m_buffer.settings().bytes)
                             : LiveTap::start(QUrl(url), QString(), 0);
            m_bufferWatch.start();
        }
        tellBuffer();
    }
    if (m_tap) {
        // The tap's own stream: read again from its live edge after a stall, from its start
        // when the channel opens.
        engineUrl = m_tap->address(phase == Phase::opening ? 0 : m_tap->offsetAt(LiveTap::nowMs()));
        m_buffer.setDelay(0, LiveTap::nowMs());
        start = 0;
    }
    co_await loadEngine(std::move(engineUrl), start, phase);
}

QCoro::Task<> MediaPlayer::loadEngine(QByteArray engineUrl, double start, Phase phase) {
    QPointer<MediaPlayer> self(this);
    m_entry = -1;
    m_tapWaiting = false;
    m_messageMark = networkMessageMark();
    setPhase(phase);
    for (const auto& [name, value] : m_buffer.engineOptions()) {
        co_await setProperty(name, value);
        if (!self)
            co_return;
    }
    const QList<QByteArray> args = loadCommand(engineUrl, start, mpv().mpv_client_api_version());
    const int error = co_await command(args);
    if (!self)
        co_return;
    if (error < 0) {
        setPhase(Phase::failed, failureOf(error));
        emit m_waits->changed();
        co_return;
    }
    co_await setProperty("pause", "no");
}

void MediaPlayer::setPhase(Phase phase, Failure failure) {
    const bool wasPlaying = playing();
    const bool changed = m_phase != phase || m_failure != failure;
    m_phase = phase;
    m_failure = failure;
    if (phase == Phase::playing) {
        StreamFacts::latest() = m_facts;
        m_progressAt = nowMs();
        m_reconnect.loaded(m_progressAt);
        if (m_live)
            m_stallWatch.start();
    } else {
        m_stallWatch.stop();
    }
    if (changed)
        emit phaseChanged();
    if (wasPlaying != playing())
        emit playingChanged();
}

MediaPlayer::Failure MediaPlayer::failureOf(int error) const {
    if (const Failure logged = networkFailureSince(m_messageMark); logged != Failure::none)
        return logged;
    if (error == MPV_ERROR_UNKNOWN_FORMAT || error == MPV_ERROR_NOTHING_TO_PLAY)
        return Failure::format;
    return Failure::network;
}

QString MediaPlayer::failureText() const {
    return playerFailureText(m_phase == Phase::failed ? m_failure : Failure::none);
}

void MediaPlayer::streamEnded(int error) {
    if (m_phase != Phase::playing && m_phase != Phase::reconnecting) {
        // It never played: the user is told at once and may try again.
        setPhase(Phase::failed, failureOf(error));
        return;
    }
    const bool dropped = m_phase == Phase::playing;
    if (dropped && !m_live)
        m_resumeAt = m_position;
    const std::optional<int> pause = m_reconnect.nextTry(dropped, nowMs());
    if (!pause) {
        setPhase(Phase::failed, failureOf(error));
        return;
    }
    if (m_tap && m_tap->state() == LiveTap::State::failed) {
        setPhase(Phase::failed, m_tap->failure());
        return; // the tap tried again already
    }
    setPhase(Phase::reconnecting);
    // One connection at a time: the dropped one is closed, the next try replaces it. A tap
    // keeps its own: the engine reads it again.
    const quint64 opened = m_opened;
    QTimer::singleShot(*pause, this, [this, opened] {
        if (m_opened != opened || m_phase != Phase::reconnecting)
            return; // opened or stopped meanwhile
        const double start = m_live ? 0 : m_resumeAt;
        enqueue([this, opened, url = m_url, start]() -> QCoro::Task<> {
            if (m_opened == opened && m_phase == Phase::reconnecting)
                co_await load(url, start, Phase::reconnecting);
        });
    });
}

QCoro::Task<> MediaPlayer::unloadEngine() {
    QPointer<MediaPlayer> self(this);
    const std::shared_ptr<MediaPlayerWaits> waits = m_waits;
    const QList<QByteArray> args{"stop"};
    co_await command(args);
    // The command only asks: the file, and the provider connection with it, closes later.
    // A caller about to open another stream waits for that (a provider may allow one
    // connection per account).
    // GCC 12 evaluates a co_await inside && even when the left side is false: the checks
    // stay out of the condition.
    while (self && !disposed()) {
        const bool open = co_await fileOpenNow();
        if (!open || !self)
            break;
        co_await nextEmission(waits.get(), &MediaPlayerWaits::changed,
                              std::chrono::milliseconds(50));
    }
}

QCoro::Task<std::shared_ptr<LiveTap>> MediaPlayer::shareLiveStream() {
    auto shared = std::make_shared<std::shared_ptr<LiveTap>>();
    // Made outside the co_await: GCC 12 destroys a lambda inside one twice.
    QCoro::Task<> shares = enqueue([this, shared]() -> QCoro::Task<> {
        QPointer<MediaPlayer> self(this);
        const bool held = m_phase == Phase::playing || m_phase == Phase::reconnecting;
        if (!m_tap && m_live && held && !m_url.isEmpty()) {
            m_shared = true;
            co_await load(m_url, 0, Phase::opening);
            if (!self)
                co_return;
        }
        *shared = m_tap;
    });
    co_await std::move(shares);
    co_return *shared;
}

QCoro::Task<> MediaPlayer::stop() {
    return enqueue([this]() -> QCoro::Task<> {
        QPointer<MediaPlayer> self(this);
        ++m_opened; // a reopen planned before the stop lapses
        closeTap();
        tellBuffer();
        co_await unloadEngine();
        if (!self)
            co_return;
        m_external.reset();
        setPhase(Phase::idle);
        resetTracks();
        emit tracksChanged();
        emit m_waits->changed();
    });
}

QCoro::Task<> MediaPlayer::setSubtitleTrack(SubtitleChoice choice) {
    return enqueue([this, choice]() -> QCoro::Task<> {
        switch (choice.kind) {
        case SubtitleChoice::none:
            m_external.reset();
            co_await setProperty("sid", "no");
            break;
        case SubtitleChoice::automatic:
            m_external.reset();
            co_await setProperty("sid", "auto");
            break;
        case SubtitleChoice::embedded:
            m_external.reset();
            co_await setProperty("sid", choice.id.toUtf8());
            break;
        case SubtitleChoice::external: {
            // The file must exist in the engine before a track can be added to it; a stream
            // being reopened gets it when it is back.
            QPointer<MediaPlayer> self(this);
            const std::shared_ptr<MediaPlayerWaits> waits = m_waits;
            while (self && m_phase == Phase::opening)
                co_await nextEmission(waits.get(), &MediaPlayerWaits::changed);
            const std::optional<QByteArray> address = webAddress(choice.url);
            if (!self || !address)
                co_return;
            m_external = choice;
            if (m_phase != Phase::playing)
                co_return;
            const QList<QByteArray> args{"sub-add", *address, "select", choice.title.toUtf8()};
            co_await command(args);
            break;
        }
        }
    });
}

QCoro::Task<> MediaPlayer::setAudioTrack(QString id) {
    return enqueue([this, id]() -> QCoro::Task<> { co_await setProperty("aid", id.toUtf8()); });
}

QCoro::Task<> MediaPlayer::setHardwareDecoding(bool on) {
    // Made before the co_await: GCC 12 destroys a conditional's temporary inside one twice.
    QByteArray decoder = on ? QByteArray("auto-copy-safe") : QByteArray("no");
    return enqueue([this, decoder]() -> QCoro::Task<> { co_await setProperty("hwdec", decoder); });
}

void MediaPlayer::togglePause() {
    setPaused(!m_paused);
}

void MediaPlayer::setPaused(bool paused) {
    if (!m_handle)
        return;
    // A buffer refused at the open, or one whose writing failed since: the live picture goes on.
    const bool unbuffered =
        m_tap ? m_tap->writeFailed() : m_live && m_buffer.refused() && m_phase == Phase::playing;
    if (paused && unbuffered) {
        say(QStringLiteral("Pause is not available: the buffer cannot be written."));
        return;
    }
    setProperty("pause", paused ? "yes" : "no");
}

void MediaPlayer::seekBy(double seconds) {
    if (!m_handle)
        return;
    if (m_tap) {
        reopenBehind(behindLive() - seconds);
        return;
    }
    command({"seek", QByteArray::number(seconds), "relative"});
}

void MediaPlayer::goLive() {
    if (m_tap) {
        reopenBehind(0);
        setProperty("pause", "no");
    }
}

double MediaPlayer::behindLive() const {
    if (!m_tap)
        return 0;
    const qint64 now = LiveTap::nowMs();
    return m_buffer.behind(now, double(now - m_tap->oldestAt()) / 1000);
}

void MediaPlayer::reopenBehind(double delay) {
    if (!m_tap)
        return;
    const qint64 now = LiveTap::nowMs();
    const double held = double(now - m_tap->oldestAt()) / 1000;
    delay = std::clamp(delay, 0.0, held);
    // The bytes of that moment: as far behind the newest as the live picture is, and half a
    // second more, so that the picture's next key frame is near.
    const qint64 offset = m_tap->offsetAt(now - qint64((delay + m_edgeLag + 0.5) * 1000));
    m_buffer.setDelay(delay, now);
    tellBuffer();
    const std::shared_ptr<LiveTap> tap = m_tap;
    enqueue([this, tap, offset]() -> QCoro::Task<> {
        if (m_tap == tap)
            co_await loadEngine(tap->address(offset), 0, Phase::opening);
    });
}

void MediaPlayer::closeTap() {
    m_bufferWatch.stop();
    if (const std::shared_ptr<LiveTap> tap = std::exchange(m_tap, nullptr))
        tap->leave(); // a recording may go on with it
    m_buffer.close();
}

void MediaPlayer::say(const QString& notice) {
    if (!notice.isEmpty())
        m_noticeShown.start();
    if (m_notice == notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

void MediaPlayer::tellBuffer() {
    // Told by the whole second, as the picture shows it.
    const int behind = m_tap ? int(behindLive()) : -1;
    if (behind == m_shownBehind)
        return;
    m_shownBehind = behind;
    emit liveBufferChanged();
}

void MediaPlayer::seekTo(double seconds) {
    if (m_handle)
        command({"seek", QByteArray::number(seconds), "absolute"});
}

void MediaPlayer::setVolume(double volume) {
    if (m_handle)
        setProperty("volume", QByteArray::number(qBound(0.0, volume, 100.0)));
}

void MediaPlayer::toggleMute() {
    if (m_handle)
        setProperty("mute", m_muted ? "no" : "yes");
}

void MediaPlayer::resetTracks() {
    m_audio = m_subtitles = m_video = pseudoTracks();
}

void MediaPlayer::drainEvents() {
    m_wakeup->pending = false;
    QPointer<MediaPlayer> self(this);
    while (self && m_handle) {
        const mpv_event* event = mpv().mpv_wait_event(m_handle.get(), 0);
        // After a shutdown the engine answers every wait with it again: nothing more will come.
        if (event->event_id == MPV_EVENT_NONE || event->event_id == MPV_EVENT_SHUTDOWN)
            break;
        handleEvent(*event);
    }
}

void MediaPlayer::readTrackList(const mpv_node* node) {
    resetTracks();
    if (node && node->format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < node->u.list->num; ++i) {
            const mpv_node& track = node->u.list->values[i];
            if (track.format != MPV_FORMAT_NODE_MAP)
                continue;
            MediaTrack entry;
            QString type;
            const mpv_node_list* map = track.u.list;
            for (int k = 0; k < map->num; ++k) {
                const QByteArray key(map->keys[k]);
                const mpv_node& value = map->values[k];
                if (key == "id" && value.format == MPV_FORMAT_INT64)
                    entry.id = QString::number(value.u.int64);
                else if (key == "type")
                    type = nodeText(value);
                else if (key == "title")
                    entry.title = nodeText(value);
                else if (key == "lang")
                    entry.language = nodeText(value);
            }
            if (type == u"audio")
                m_audio.append(entry);
            else if (type == u"sub")
                m_subtitles.append(entry);
            else if (type == u"video")
                m_video.append(entry);
        }
    }
    emit tracksChanged();
}

void MediaPlayer::handleEvent(const mpv_event& event) {
    const bool wasPlaying = playing();
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
        m_waits->commandReplies.insert(event.reply_userdata, event.error);
        emit m_waits->changed();
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        // Unavailable (an error) means no file is open.
        m_waits->fileOpenReplies.insert(event.reply_userdata,
                                        event.error >= 0 && property->format != MPV_FORMAT_NONE);
        emit m_waits->changed();
        break;
    }
    case MPV_EVENT_START_FILE:
        if ((m_phase == Phase::opening || m_phase == Phase::reconnecting) && m_entry < 0)
            m_entry = static_cast<mpv_event_start_file*>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED:
        if (m_phase == Phase::opening || m_phase == Phase::reconnecting) {
            m_tapWaiting = true;
            setPhase(Phase::playing);
            // A stream opened again (a reconnection, "Try again") gets its subtitle file back.
            if (m_external) {
                if (const std::optional<QByteArray> address = webAddress(m_external->url))
                    command({"sub-add", *address, "select", m_external->title.toUtf8()});
            }
            emit fileLoaded();
            emit m_waits->changed();
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<mpv_event_end_file*>(event.data);
        // Our own stops and replacements are no news; an error or an early end is.
        if (end->playlist_entry_id == m_entry &&
            (end->reason == MPV_END_FILE_REASON_ERROR || end->reason == MPV_END_FILE_REASON_EOF))
            streamEnded(end->reason == MPV_END_FILE_REASON_ERROR ? end->error
                                                                 : MPV_ERROR_LOADING_FAILED);
        emit m_waits->changed();
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        emit playbackStarted();
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        propertyChanged(event.reply_userdata, *static_cast<mpv_event_property*>(event.data));
        break;
    default:
        break;
    }
    if (wasPlaying != playing())
        emit playingChanged();
}

void MediaPlayer::propertyChanged(uint64_t id, const mpv_event_property& property) {
    if (const auto fact = m_facts.take(id, factIds, property)) {
        if (m_phase == Phase::playing && !m_facts.value(*fact).isEmpty())
            StreamFacts::latest().set(*fact, m_facts.value(*fact));
        emit factsChanged();
        return;
    }
    // Unavailable values (no file open) come as MPV_FORMAT_NONE.
    const bool flag = property.format == MPV_FORMAT_FLAG;
    const bool number = property.format == MPV_FORMAT_DOUBLE;
    switch (Observed(id)) {
    case Observed::trackList:
        readTrackList(property.format == MPV_FORMAT_NODE ? static_cast<mpv_node*>(property.data)
                                                         : nullptr);
        break;
    case Observed::pause:
        if (!flag)
            break;
        m_paused = *static_cast<int*>(property.data);
        m_progressAt = nowMs();
        if (m_paused)
            m_buffer.paused(LiveTap::nowMs());
        else
            m_buffer.resumed(LiveTap::nowMs());
        emit pausedChanged();
        break;
    case Observed::eof: {
        if (!flag)
            break;
        // The engine holds the last picture at the end of what it got. A live stream never
        // ends, and an item on demand that stops well before its length was cut off.
        const bool reached = *static_cast<int*>(property.data);
        if (reached && m_phase == Phase::playing) {
            if (!m_live && (m_duration <= 0 || m_position >= m_duration - 5))
                setPhase(Phase::ended);
            else
                streamEnded(MPV_ERROR_LOADING_FAILED);
        } else if (!reached && m_phase == Phase::ended) {
            setPhase(Phase::playing); // sought back from the end
        }
        break;
    }
    case Observed::timePos:
        m_position = number ? *static_cast<double*>(property.data) : 0;
        m_progressAt = nowMs();
        emit positionChanged();
        break;
    case Observed::duration:
        m_duration = number ? *static_cast<double*>(property.data) : 0;
        emit durationChanged();
        break;
    case Observed::cacheDuration:
        // At the live edge, what the engine holds ahead of the picture is how far behind the
        // newest bytes the live picture is.
        if (number && m_tap && m_phase == Phase::playing && !m_paused && behindLive() == 0)
            m_edgeLag = std::clamp(*static_cast<double*>(property.data), 0.0, 10.0);
        break;
    case Observed::volume:
        if (!number)
            break;
        m_volume = *static_cast<double*>(property.data);
        emit volumeChanged();
        break;
    case Observed::mute:
        if (!flag)
            break;
        m_muted = *static_cast<int*>(property.data);
        emit mutedChanged();
        break;
    case Observed::subText:
        m_subtitleText = property.format == MPV_FORMAT_STRING
                             ? QString::fromUtf8(*static_cast<char**>(property.data))
                             : QString();
        emit subtitleTextChanged();
        break;
    }
}
