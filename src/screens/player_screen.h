#pragma once

#include "history_store.h"
#include "media_player.h"
#include "navigator.h"
#include "playback_gate.h"
#include "player_zap.h"
#include "provider_subtitles.h"
#include "recorder.h"
#include "track_menu_model.h"
#include "video_controller.h"
#include "zelvo_settings.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

// The full-window player page: its own player, opened on the page's address when first shown
// with a subtitle switched on as the settings say, the audio and subtitle menus, and on a live
// channel of a list, the channel changing (`zap`).
class PlayerScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY inputsChanged)
    // What to play (a PlayRequest, as the playback gate hands it over).
    Q_PROPERTY(QVariant request READ requestVariant WRITE setRequestVariant NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(bool live READ live NOTIFY inputsChanged)
    // A live channel's programme on now plays from its beginning: "Live" goes back.
    Q_PROPERTY(bool startedOver READ startedOver NOTIFY inputsChanged)
    Q_PROPERTY(ZelvoSettings* settings READ settings WRITE setSettings NOTIFY inputsChanged)
    // "12:34" while the notice of a resumed start shows; empty otherwise.
    Q_PROPERTY(QString _resumedAt READ resumedAt NOTIFY resumedAtChanged)
    Q_PROPERTY(QString _clock READ clockText NOTIFY clockTextChanged)
    Q_PROPERTY(PlayerZap* zap READ zap CONSTANT)
    // What the stream playing is, once the engine knows ("1080p · H.264 · AAC stereo").
    Q_PROPERTY(QString _streamLine READ streamLine NOTIFY streamLineChanged)
    Q_PROPERTY(TrackMenuModel* _subtitleTracks READ subtitleTracks CONSTANT)
    Q_PROPERTY(TrackMenuModel* _audioTracks READ audioTracks CONSTANT)
    // A live channel of a list plays live: it can be recorded (R), until its programme on now
    // ends, or until stopped without a guide.
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY recordingChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    // Why a recording could not start, or ended, for a few seconds; empty otherwise.
    Q_PROPERTY(QString recordingNotice READ recordingNotice NOTIFY recordingChanged)
    // Recordings hold every stream the account allows: what watching would stop, asked before
    // anything plays; empty otherwise.
    Q_PROPERTY(QString _streamsInUse READ streamsInUse NOTIFY streamsInUseChanged)
    // A scheduled recording asks for this page's stream: the question; empty otherwise.
    Q_PROPERTY(QString _streamRequest READ streamRequest NOTIFY streamsInUseChanged)
    Q_PROPERTY(MediaPlayer* _player READ player NOTIFY started)
    Q_PROPERTY(VideoController* _controller READ controller NOTIFY started)
public:
    explicit PlayerScreenState(QObject* parent = nullptr);
    ~PlayerScreenState() override;

    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator) { m_navigator = navigator; }
    // Back: the player falls silent at once, and the page closes once its stream is let go.
    Q_INVOKABLE void back();
    const PlayRequest& request() const { return m_request; }
    void setRequest(PlayRequest request);
    QVariant requestVariant() const { return QVariant::fromValue(m_request); }
    void setRequestVariant(const QVariant& request) { setRequest(request.value<PlayRequest>()); }
    const QString& title() const { return m_request.title; }
    const QUrl& uri() const { return m_request.uri; }
    bool live() const { return m_request.live; }
    bool startedOver() const { return m_startedOver; }

    // What the player starts with: hardware decoding, the subtitle switched on (the preferred
    // language's, or the first provider file). None: all on, no preferred language.
    ZelvoSettings* settings() const { return m_settings; }
    void setSettings(ZelvoSettings* settings) { m_settings = settings; }

    // A store of the tests' own; the program uses the run's.
    void setHistoryStore(HistoryStore* store) { m_history = store; }
    const QString& resumedAt() const { return m_resumedAt; }
    // "Start over" on the notice of a resumed start.
    Q_INVOKABLE void _startOver();

    // The local time, hours and minutes in the system's own form; it changes on the minute.
    QString clockText() const;

    PlayerZap* zap() const { return m_zap; }
    QString streamLine() const;

    bool canRecord() const { return m_request.live && !m_startedOver && recorded().has_value(); }
    bool recording() const;
    const QString& recordingNotice() const { return m_recordingNotice; }
    // Starts recording the channel playing, or stops its recording.
    Q_INVOKABLE void toggleRecording();
    const QString& streamsInUse() const { return m_streamsInUse; }
    // Stops the recordings that hold the streams, then plays.
    Q_INVOKABLE void _watchInstead();
    const QString& streamRequest() const { return m_streamRequest; }
    // The user's answer: give the stream to the recording (the page closes), or keep watching.
    Q_INVOKABLE void _answerStreamRequest(bool give);
    // "Remind me" of the next programme of the channel the info bar shows; what came of it
    // shows as the recording notice does.
    Q_INVOKABLE void remindNext() { _remindNext(); }
    QCoro::Task<> _remindNext();

    MediaPlayer* player() const { return m_player; }
    VideoController* controller() const { return m_controller; }

    // Audio output for tests on machines without sound; set before the page is first shown.
    void setAudioOutput(const QString& output) { m_audioOutput = output; }

    void classBegin() override {}
    // The page is shown: make the player and its video output, open the address without
    // waiting, and switch the start subtitle on right after (with a preferred language, once
    // the stream's tracks are known).
    void componentComplete() override;

    // The menus, made again when opened from the player's latest lists: labels in order.
    // Choosing an entry issues its operation at once, without waiting.
    TrackMenuModel* subtitleTracks() const { return m_subtitleTracks; }
    TrackMenuModel* audioTracks() const { return m_audioTracks; }
    QStringList subtitleMenu();
    void chooseSubtitle(int entry);
    QStringList audioMenu();
    void chooseAudio(int entry);

signals:
    void inputsChanged();
    void started();
    void clockTextChanged();
    void resumedAtChanged();
    void streamLineChanged();
    void recordingChanged();
    void streamsInUseChanged();

private:
    // Opens what the page plays, as the settings say (from where it was left).
    void startPlaying();
    QCoro::Task<> openWhereLeft();
    HistoryStore* history() const;
    void open(double start);
    // Where the item is now, unless nothing of it was played.
    void keepPosition();
    void setResumedAt(const QString& text);
    // Another channel of the list plays in place of the one playing: live, or the programme
    // on now of the one playing from its beginning.
    void replaceChannel(const QString& title, const QUrl& uri, bool live = true);
    // What a recording of the channel playing is of; none when no channel of a list plays.
    std::optional<Recorder::Programme> recorded() const;
    Recorder* recorder() const;
    QCoro::Task<> startRecording(Recorder::Programme programme);
    void sayAboutRecording(const QString& text);

    QPointer<Navigator> m_navigator;
    PlayerZap* m_zap;
    PlayRequest m_request;
    bool m_startedOver = false;
    QPointer<ZelvoSettings> m_settings;
    HistoryStore* m_history = nullptr;
    QString m_resumedAt;
    double m_leftAt = 0; // the last position played, kept past a stop (which reads as 0)
    double m_leftOf = 0; // the duration then
    QTimer m_resumedNotice;
    QTimer m_minute;
    QString m_audioOutput;
    QPointer<MediaPlayer> m_player;
    QPointer<VideoController> m_controller;
    QMetaObject::Connection m_startSubtitle;
    TrackMenuModel* m_subtitleTracks;
    TrackMenuModel* m_audioTracks;
    QString m_recordingNotice;
    QString m_streamsInUse;
    QString m_streamRequest;
    QTimer m_recordingNoticeShown;
};
