#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include "live_buffer.h"
#include "live_tap.h"
#include "player_failure.h"
#include "reconnect_policy.h"
#include "stream_facts.h"
#include "surface_handshake.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;

// One track of a list: the pseudo-tracks "auto" and "no" have neither title nor language.
struct MediaTrack {
    QString id;
    QString title;    // empty when the stream names none
    QString language; // empty when the stream names none
    bool operator==(const MediaTrack&) const = default;
};

// What a subtitle choice names: none, automatic, an embedded track by id, or an external file.
struct SubtitleChoice {
    enum Kind { none, automatic, embedded, external };
    Kind kind = none;
    QString id;    // embedded
    QString url;   // external
    QString title; // external
    static SubtitleChoice off() { return {none, {}, {}, {}}; }
    static SubtitleChoice autoSelect() { return {automatic, {}, {}, {}}; }
    static SubtitleChoice track(QString id) { return {embedded, std::move(id), {}, {}}; }
    static SubtitleChoice file(QString url, QString title) {
        return {external, {}, std::move(url), std::move(title)};
    }
};

// What a player's waiting operations wait for: the engine's answers, kept until taken, and one
// signal for any change they may be waiting on (an answer, a load settled, the video output
// decided, a file closed, the player disposed). It lives as long as any of them waits, so that a
// player destroyed while operations wait still wakes them (each then finds the player gone).
class MediaPlayerWaits : public QObject {
    Q_OBJECT
public:
    QHash<quint64, int> commandReplies;   // request → 0 or the engine's error code
    QHash<quint64, bool> fileOpenReplies; // request → whether a file was open
signals:
    void changed();
};

// The engine's command that makes `url` the only item, from `start` seconds when above 0, in the
// form the engine of client API `apiVersion` reads (mpv_client_api_version()).
QList<QByteArray> loadCommand(const QByteArray& url, double start, unsigned long apiVersion);

struct MediaPlayerOptions {
    QString audioOutput;           // empty: the platform's own
    QHash<QString, QString> extra; // engine options beyond the layer's defaults
};

// A player over its own engine instance. Operations run strictly one after another in the order
// they were called, each starting when the previous one finished, so a caller may issue several
// without waiting. Nothing blocks the UI thread: the engine is driven with asynchronous commands
// only and its events are drained on the UI thread. Provider values reach the engine only as
// separate command arguments, never as option or command strings.
class MediaPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a page state")
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)
    // A dropped stream is being opened again.
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY phaseChanged)
    // Why playback could not start or ended by a failure; empty while it has not failed. Never
    // holds the address (it carries the password).
    Q_PROPERTY(QString failure READ failureText NOTIFY phaseChanged)
    // The live stream open now has a buffer behind the picture: it pauses, goes back and returns
    // to the live edge over its one connection.
    Q_PROPERTY(bool liveBuffered READ liveBuffered NOTIFY liveBufferChanged)
    // Seconds the picture is behind the live edge; 0 at the edge.
    Q_PROPERTY(double behindLive READ behindLive NOTIFY liveBufferChanged)
    // A word for the user about what was just asked, for a few seconds; empty otherwise.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
public:
    // Where the player stands with its item.
    enum class Phase {
        idle,         // nothing opened, or stopped
        opening,      // an open is loading its file
        playing,      // the file is loaded (paused or not)
        reconnecting, // the stream dropped: waiting to open it again, or opening it again
        ended,        // an item on demand played to its end; its last picture stays
        failed,       // it could not start, or dropped for good
    };
    using Failure = PlayerFailure;

    explicit MediaPlayer(MediaPlayerOptions options = {}, QObject* parent = nullptr);
    ~MediaPlayer() override;

    // Stops what plays, makes `url` the only item and starts it; completes once the engine has
    // accepted it and been told to play, not at the first picture.
    // From `start` seconds when above 0 (an item on demand taken up where it was left).
    QCoro::Task<> open(QString url, double start = 0);
    // A live stream that drops or stalls is opened again by itself after about 1, 2 and 4 s,
    // then given up; an item on demand (the default) resumes where it dropped, and keeps its
    // last picture at its end.
    void setLive(bool live);
    // The buffer a live stream opened from now on gets (none by default): the program reads the
    // stream into it itself (LiveTap), and the engine reads from there.
    void setLiveBuffer(LiveBuffer::Settings settings) { m_buffer.setSettings(std::move(settings)); }
    // The live stream playing, read by a tap from now on, for a recording to write over the same
    // connection: opened again through a tap in memory when it plays without one (the buffer is
    // off or refused). None when no live stream is held.
    QCoro::Task<std::shared_ptr<LiveTap>> shareLiveStream();
    // Opens the item that failed again ("Try again"); on demand from where it dropped.
    Q_INVOKABLE void retry();
    // Unloads the item and completes once the engine is idle (the stream closed); the lists go
    // back to the two pseudo-tracks. The player stays usable.
    QCoro::Task<> stop();
    // An external file waits for the file being opened to be loaded, then is added and selected.
    QCoro::Task<> setSubtitleTrack(SubtitleChoice choice);
    // "auto" or an embedded track's id.
    QCoro::Task<> setAudioTrack(QString id);
    // On: the platform's hardware decoder where one works beside the render API in use (copied
    // back, so the picture reaches the view as any other), software where none does. Off:
    // software only. The engine's default is off.
    QCoro::Task<> setHardwareDecoding(bool on);
    // Stops and releases the engine (on a thread of its own); the player is not used afterwards.
    void dispose();

    QList<MediaTrack> audioTracks() const { return m_audio; }
    QList<MediaTrack> subtitleTracks() const { return m_subtitles; }
    QList<MediaTrack> videoTracks() const { return m_video; }

    // On-screen controls.
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void setPaused(bool paused);
    // In a buffered live stream: inside the buffer, no later than the live edge.
    Q_INVOKABLE void seekBy(double seconds);
    // A buffered live stream back at its live edge, playing.
    Q_INVOKABLE void goLive();
    Q_INVOKABLE void seekTo(double seconds);
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void toggleMute();

    bool paused() const { return m_paused; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    double volume() const { return m_volume; }
    bool muted() const { return m_muted; }
    // A file is loaded and not paused.
    bool playing() const { return m_phase == Phase::playing && !m_paused; }
    Phase phase() const { return m_phase; }
    // The item opened last, as given to open(), and whether it is a live stream.
    const QString& url() const { return m_url; }
    bool isLive() const { return m_live; }
    Failure failureKind() const { return m_failure; }
    bool reconnecting() const { return m_phase == Phase::reconnecting; }
    QString failureText() const;
    const QString& subtitleText() const { return m_subtitleText; }
    bool liveBuffered() const { return bool(m_tap); }
    double behindLive() const;
    const QString& notice() const { return m_notice; }
    // The buffered stream's reading, for tests and benchmarks: none unbuffered.
    const LiveTap* liveTap() const { return m_tap.get(); }
    // What the engine reports of the stream open now.
    const StreamFacts& facts() const { return m_facts; }
    bool disposed() const { return !m_handle; }

    // For the video output: the engine handle, shared so that it outlives its render context.
    std::shared_ptr<mpv_handle> handle() const { return m_handle; }
    // The video output holds every open until it can show pictures (or knows it cannot).
    void holdOpensForVideo() { m_surface.hold(); }
    void releaseOpens(bool withVideo) { m_surface.release(withVideo); }

signals:
    void tracksChanged();
    // The first picture after an open or seek is about to show (the engine's playback restart).
    void playbackStarted();
    void fileLoaded();
    void pausedChanged();
    void positionChanged();
    void durationChanged();
    void volumeChanged();
    void mutedChanged();
    void playingChanged();
    void subtitleTextChanged();
    void phaseChanged();
    void factsChanged();
    void liveBufferChanged();
    void noticeChanged();

private slots:
    void drainEvents();

private:
    friend class SurfaceHandshake; // sets the video output and reopens what plays

    QCoro::Task<> enqueue(std::function<QCoro::Task<>()> operation);
    QCoro::Task<int> command(QList<QByteArray> args);
    QCoro::Task<int> setProperty(QByteArray name, QByteArray value);
    // The engine's answer to request `id`: 0 or an error code.
    QCoro::Task<int> reply(quint64 id);
    // Asks the engine whether it still holds a file (and the stream's connection with it).
    QCoro::Task<bool> fileOpenNow();
    void handleEvent(const mpv_event& event);
    // A change of a property the player observed itself (see Observed in the source).
    void propertyChanged(uint64_t id, const struct mpv_event_property& property);
    void setPhase(Phase phase, Failure failure = Failure::none);
    // Opens `url` from `start` seconds (0: its beginning); `phase` is opening or reconnecting.
    // A live stream with a buffer is read by a tap of its own, made anew for an open.
    QCoro::Task<> load(QString url, double start, Phase phase);
    // Opens `engineUrl` in the engine as it is.
    QCoro::Task<> loadEngine(QByteArray engineUrl, double start, Phase phase);
    // The buffered stream opened again `delay` seconds behind its live edge (0: at the edge).
    void reopenBehind(double delay);
    // Lets the tap go: its connection ends at once, unless a recording goes on with it.
    void closeTap();
    // Asks the engine to let go of its file, and completes once it has closed its stream.
    QCoro::Task<> unloadEngine();
    void say(const QString& notice);
    void tellBuffer();
    // The stream ended by a failure or dropped while playing.
    void streamEnded(int error);
    Failure failureOf(int error) const;
    void readTrackList(const struct mpv_node* node);
    void resetTracks();

    std::shared_ptr<mpv_handle> m_handle;

public:
    struct Wakeup; // shared with the engine's wakeup callback

private:
    std::shared_ptr<Wakeup> m_wakeup;
    std::shared_ptr<MediaPlayerWaits> m_waits = std::make_shared<MediaPlayerWaits>();
    QFuture<void> m_tail; // completes when the last queued operation has finished
    quint64 m_nextReply = 1;

    // The picture surface: opens wait for it; without one the engine gets no video output.
    SurfaceHandshake m_surface{*this};

    Phase m_phase = Phase::idle;
    Failure m_failure = Failure::none;
    bool m_engineMissing = false; // no engine could be made: every open fails at once
    QString m_url;       // the item opened last
    qint64 m_entry = -1; // the engine's playlist entry of the file being opened
    bool m_live = false;
    ReconnectPolicy m_reconnect;
    quint64 m_opened = 0;      // counts opens and stops: a reopen planned for an older one lapses
    double m_resumeAt = 0;     // on demand: where the stream dropped
    quint64 m_messageMark = 0; // the network messages seen before the file was opened
    std::optional<SubtitleChoice> m_external; // the subtitle file chosen, added again on reopens
    QTimer m_stallWatch;     // a live stream whose position stands still is reopened
    qint64 m_progressAt = 0; // when the position last moved
    bool m_paused = false;
    double m_position = 0;
    double m_duration = 0;
    double m_volume = 100;
    bool m_muted = false;
    QString m_subtitleText;
    StreamFacts m_facts; // as the engine has them now
    LiveBuffer m_buffer;
    std::shared_ptr<LiveTap> m_tap; // the buffered live stream's reading
    QTimer m_bufferWatch;           // the delay and the tap's state, a few times a second
    int m_shownBehind = -1;         // the whole seconds last told
    bool m_tapWaiting = false;      // the engine has the tap's stream loaded
    bool m_shared = false;          // the item has a tap without a buffer, for a recording
    double m_edgeLag = 1;           // seconds the live picture is behind the newest bytes
    QString m_notice;
    QTimer m_noticeShown;
    QList<MediaTrack> m_audio, m_subtitles, m_video;
};
