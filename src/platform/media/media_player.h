#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <atomic>
#include <functional>
#include <memory>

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

// The engine options every player starts with (before MediaPlayerOptions are applied).
QList<std::pair<QByteArray, QByteArray>> engineDefaults();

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
public:
    explicit MediaPlayer(MediaPlayerOptions options = {}, QObject* parent = nullptr);
    ~MediaPlayer() override;

    // Stops what plays, makes `url` the only item and starts it; completes once the engine has
    // accepted it and been told to play, not at the first picture.
    QCoro::Task<> open(QString url);
    // Unloads the item and completes once the engine is idle (the stream closed); the lists go
    // back to the two pseudo-tracks. The player stays usable.
    QCoro::Task<> stop();
    // An external file waits for the file being opened to be loaded, then is added and selected.
    QCoro::Task<> setSubtitleTrack(SubtitleChoice choice);
    // "auto" or an embedded track's id.
    QCoro::Task<> setAudioTrack(QString id);
    // Stops and releases the engine (on a thread of its own); the player is not used afterwards.
    void dispose();

    QList<MediaTrack> audioTracks() const { return m_audio; }
    QList<MediaTrack> subtitleTracks() const { return m_subtitles; }
    QList<MediaTrack> videoTracks() const { return m_video; }

    // On-screen controls.
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void setPaused(bool paused);
    Q_INVOKABLE void seekBy(double seconds);
    Q_INVOKABLE void seekTo(double seconds);
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void toggleMute();

    bool paused() const { return m_paused; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    double volume() const { return m_volume; }
    bool muted() const { return m_muted; }
    // A file is loaded and not paused.
    bool playing() const { return m_loaded && !m_paused && !m_idle; }
    const QString& subtitleText() const { return m_subtitleText; }
    bool disposed() const { return !m_handle; }

    // For the video output: the engine handle, shared so that it outlives its render context.
    std::shared_ptr<mpv_handle> handle() const { return m_handle; }
    // The video output holds every open until it can show pictures (or knows it cannot).
    void holdOpensForVideo();
    void releaseOpens(bool withVideo);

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

private slots:
    void drainEvents();

private:
    QCoro::Task<> enqueue(std::function<QCoro::Task<>()> operation);
    QCoro::Task<int> command(QList<QByteArray> args);
    QCoro::Task<int> setProperty(QByteArray name, QByteArray value);
    // The engine's answer to request `id`: 0 or an error code.
    QCoro::Task<int> reply(quint64 id);
    // Asks the engine whether it still holds a file (and the stream's connection with it).
    QCoro::Task<bool> fileOpenNow();
    void handleEvent(const mpv_event& event);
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

    bool m_holdForVideo = false;
    bool m_videoLater = false; // opens went on without video; the surface may still come
    QString m_url;             // the file opened last
    bool m_loading = false; // an open is loading its file
    bool m_loaded = false;
    qint64 m_entry = -1; // the engine's playlist entry of the file being opened
    bool m_idle = true;
    bool m_paused = false;
    double m_position = 0;
    double m_duration = 0;
    double m_volume = 100;
    bool m_muted = false;
    QString m_subtitleText;
    QList<MediaTrack> m_audio, m_subtitles, m_video;
};
