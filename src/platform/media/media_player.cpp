#include "media_player.h"

#include <QMetaObject>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroFuture>

#include "signal_wait.h"

#include <mpv/client.h>

#include <array>
#include <thread>
#include <vector>

struct MediaPlayer::Wakeup {
    QPointer<MediaPlayer> player;
    std::atomic<bool> pending{false};
};

namespace {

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

QList<MediaTrack> pseudoTracks() {
    return {{QStringLiteral("auto"), {}, {}}, {QStringLiteral("no"), {}, {}}};
}

} // namespace

QList<std::pair<QByteArray, QByteArray>> engineDefaults() {
    return {
        // The engine reads no configuration, runs no scripts or external programs, binds no
        // keys and prints nothing: provider values can neither inject commands nor start a
        // program.
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"input-terminal", "no"},
        {"terminal", "no"},
        {"msg-level", "all=no"},
        {"osc", "no"},
        // Nothing is written or read beside the streams: no resume files, profiles, overlays,
        // cookies, or files found next to a stream.
        {"resume-playback", "no"},
        {"save-position-on-quit", "no"},
        {"load-auto-profiles", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"cookies", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
        // A stream may pull in parts (an HLS playlist's segments, keys) only over the network,
        // never from a local file or another local protocol; certificates are checked; a dead
        // server is given up after a bounded time.
        {"demuxer-lavf-o", "protocol_whitelist=[http,https,tcp,tls,crypto,httpproxy]"},
        {"tls-verify", "yes"},
        {"network-timeout", "15"},
        {"idle", "yes"},
        {"keep-open", "no"},
        {"vo", "libmpv"},
        {"gpu-hwdec-interop", "no"},
        // The view draws the subtitle text itself, in the product's style.
        {"sub-visibility", "no"},
        // Low scaling quality: cheap on every GPU.
        {"scale", "bilinear"},
        {"dscale", "bilinear"},
        {"cscale", "bilinear"},
    };
}

MediaPlayer::MediaPlayer(MediaPlayerOptions options, QObject* parent)
    : QObject(parent), m_wakeup(std::make_shared<Wakeup>()), m_tail(QtFuture::makeReadyFuture()) {
    resetTracks();
    mpv_handle* h = mpv_create();
    if (!h)
        return; // every operation then completes at once and does nothing
    for (const auto& [name, value] : engineDefaults())
        mpv_set_option_string(h, name.constData(), value.constData());
    if (!options.audioOutput.isEmpty())
        mpv_set_option_string(h, "ao", options.audioOutput.toUtf8().constData());
    for (auto it = options.extra.cbegin(); it != options.extra.cend(); ++it)
        mpv_set_option_string(h, it.key().toUtf8().constData(), it.value().toUtf8().constData());
    if (mpv_initialize(h) < 0) {
        mpv_terminate_destroy(h);
        return;
    }
    // Freed on a thread of its own: tearing the engine down can take a while.
    m_handle = std::shared_ptr<mpv_handle>(h, [](mpv_handle* handle) {
        std::thread([handle] { mpv_terminate_destroy(handle); }).detach();
    });

    mpv_observe_property(h, 0, "track-list", MPV_FORMAT_NODE);
    mpv_observe_property(h, 0, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(h, 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, 0, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, 0, "volume", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, 0, "mute", MPV_FORMAT_FLAG);
    mpv_observe_property(h, 0, "sub-text", MPV_FORMAT_STRING);
    mpv_observe_property(h, 0, "idle-active", MPV_FORMAT_FLAG);
    m_wakeup->player = this;
    mpv_set_wakeup_callback(h, onWakeup, m_wakeup.get());
}

MediaPlayer::~MediaPlayer() {
    dispose();
}

void MediaPlayer::dispose() {
    if (!m_handle)
        return;
    // After this returns the engine calls no more wakeups with our context.
    mpv_set_wakeup_callback(m_handle.get(), nullptr, nullptr);
    mpv_command_async(m_handle.get(), 0, std::array<const char*, 2>{"stop", nullptr}.data());
    m_handle.reset(); // the video output may still hold the engine until its context is freed
    m_holdForVideo = false;
    m_loading = false;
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
    const int sent = mpv_command_async(m_handle.get(), id, argv.data());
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
    const int sent =
        mpv_set_property_async(m_handle.get(), id, name.constData(), MPV_FORMAT_STRING, &text);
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
    if (mpv_get_property_async(m_handle.get(), id, "path", MPV_FORMAT_STRING) < 0)
        co_return false;
    while (!waits->fileOpenReplies.contains(id)) {
        if (!self || self->disposed())
            co_return false;
        co_await nextEmission(waits.get(), &MediaPlayerWaits::changed);
    }
    co_return waits->fileOpenReplies.take(id);
}

void MediaPlayer::holdOpensForVideo() {
    m_holdForVideo = true;
    // A surface may never get its first drawing (a view of no size): the opens go on without
    // video after a while, and get it once the surface comes.
    QTimer::singleShot(std::chrono::milliseconds(1500), this, [this] {
        if (m_holdForVideo) {
            m_videoLater = true;
            releaseOpens(false);
        }
    });
}

void MediaPlayer::releaseOpens(bool withVideo) {
    if (withVideo && m_videoLater) {
        // The surface came after all: the engine gets its video output back, and the file that
        // plays is opened again to show pictures.
        m_videoLater = false;
        [](QPointer<MediaPlayer> self) -> QCoro::Task<> {
            co_await self->setProperty("vo", "libmpv");
            if (self && self->m_loaded && !self->m_url.isEmpty())
                co_await self->open(self->m_url);
        }(this);
        return;
    }
    if (!m_holdForVideo)
        return;
    if (withVideo) {
        m_holdForVideo = false;
        emit m_waits->changed();
        return;
    }
    // No picture surface: without one the engine refuses to open files, so it gets no video
    // output at all and plays the sound.
    [](QPointer<MediaPlayer> self) -> QCoro::Task<> {
        co_await self->setProperty("vo", "null");
        if (!self)
            co_return;
        self->m_holdForVideo = false;
        emit self->m_waits->changed();
    }(this);
}

QCoro::Task<> MediaPlayer::open(QString url) {
    return enqueue([this, url]() -> QCoro::Task<> {
        QPointer<MediaPlayer> self(this);
        const std::shared_ptr<MediaPlayerWaits> waits = m_waits;
        // A file loaded before the picture surface exists would play without video.
        while (self && m_holdForVideo)
            co_await nextEmission(waits.get(), &MediaPlayerWaits::changed);
        if (!self || disposed())
            co_return;
        m_url = url;
        m_loading = true;
        m_loaded = false;
        m_entry = -1;
        const QList<QByteArray> args{"loadfile", url.toUtf8(), "replace"};
        const int error = co_await command(args);
        if (!self)
            co_return;
        if (error < 0) {
            m_loading = false;
            emit m_waits->changed();
            co_return;
        }
        co_await setProperty("pause", "no");
    });
}

QCoro::Task<> MediaPlayer::stop() {
    return enqueue([this]() -> QCoro::Task<> {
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
        if (!self)
            co_return;
        m_loading = false;
        m_loaded = false;
        resetTracks();
        emit tracksChanged();
        emit m_waits->changed();
    });
}

QCoro::Task<> MediaPlayer::setSubtitleTrack(SubtitleChoice choice) {
    return enqueue([this, choice]() -> QCoro::Task<> {
        switch (choice.kind) {
        case SubtitleChoice::none:
            co_await setProperty("sid", "no");
            break;
        case SubtitleChoice::automatic:
            co_await setProperty("sid", "auto");
            break;
        case SubtitleChoice::embedded:
            co_await setProperty("sid", choice.id.toUtf8());
            break;
        case SubtitleChoice::external: {
            // The file must exist in the engine before a track can be added to it.
            QPointer<MediaPlayer> self(this);
            const std::shared_ptr<MediaPlayerWaits> waits = m_waits;
            while (self && m_loading)
                co_await nextEmission(waits.get(), &MediaPlayerWaits::changed);
            const std::optional<QByteArray> address = webAddress(choice.url);
            if (!self || !m_loaded || !address)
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

void MediaPlayer::togglePause() {
    setPaused(!m_paused);
}

void MediaPlayer::setPaused(bool paused) {
    if (m_handle)
        setProperty("pause", paused ? "yes" : "no");
}

void MediaPlayer::seekBy(double seconds) {
    if (m_handle)
        command({"seek", QByteArray::number(seconds), "relative"});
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
        const mpv_event* event = mpv_wait_event(m_handle.get(), 0);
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
        if (m_loading && m_entry < 0)
            m_entry = static_cast<mpv_event_start_file*>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED:
        if (m_loading) {
            m_loading = false;
            m_loaded = true;
            emit fileLoaded();
            emit m_waits->changed();
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<mpv_event_end_file*>(event.data);
        // Ending while loading: the file could not be opened.
        if (end->playlist_entry_id == m_entry) {
            m_loading = false;
            m_loaded = false;
        }
        emit m_waits->changed();
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        emit playbackStarted();
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<mpv_event_property*>(event.data);
        const QByteArray name(property->name);
        if (name == "track-list") {
            readTrackList(property->format == MPV_FORMAT_NODE
                              ? static_cast<mpv_node*>(property->data)
                              : nullptr);
        } else if (name == "pause" && property->format == MPV_FORMAT_FLAG) {
            m_paused = *static_cast<int*>(property->data);
            emit pausedChanged();
        } else if (name == "idle-active" && property->format == MPV_FORMAT_FLAG) {
            m_idle = *static_cast<int*>(property->data);
            emit m_waits->changed();
        } else if (name == "time-pos") {
            m_position =
                property->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(property->data) : 0;
            emit positionChanged();
        } else if (name == "duration") {
            m_duration =
                property->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(property->data) : 0;
            emit durationChanged();
        } else if (name == "volume" && property->format == MPV_FORMAT_DOUBLE) {
            m_volume = *static_cast<double*>(property->data);
            emit volumeChanged();
        } else if (name == "mute" && property->format == MPV_FORMAT_FLAG) {
            m_muted = *static_cast<int*>(property->data);
            emit mutedChanged();
        } else if (name == "sub-text") {
            m_subtitleText = property->format == MPV_FORMAT_STRING
                                 ? QString::fromUtf8(*static_cast<char**>(property->data))
                                 : QString();
            emit subtitleTextChanged();
        }
        break;
    }
    default:
        break;
    }
    if (wasPlaying != playing())
        emit playingChanged();
}
