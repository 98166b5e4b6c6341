#pragma once

#include "channel_zap.h"
#include "guide_rules.h"
#include "history_store.h"
#include "media_player.h"
#include "navigator.h"
#include "playback_gate.h"
#include "provider_subtitles.h"
#include "record_list_model.h"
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
// with a subtitle switched on as the settings say, and the audio and subtitle menus.
class PlayerScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY inputsChanged)
    // What to play (a PlayRequest, as the playback gate hands it over).
    Q_PROPERTY(QVariant request READ requestVariant WRITE setRequestVariant NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(bool live READ live NOTIFY inputsChanged)
    Q_PROPERTY(ZelvoSettings* settings READ settings WRITE setSettings NOTIFY inputsChanged)
    // "12:34" while the notice of a resumed start shows; empty otherwise.
    Q_PROPERTY(QString _resumedAt READ resumedAt NOTIFY resumedAtChanged)
    Q_PROPERTY(QString _clock READ clockText NOTIFY clockTextChanged)
    Q_PROPERTY(bool _zapping READ zapping NOTIFY inputsChanged)
    // The channel the user is on, as the info bar shows it: its provider number and name.
    Q_PROPERTY(QString _zapNumber READ zapNumber NOTIFY zapShownChanged)
    Q_PROPERTY(QString _zapName READ zapName NOTIFY zapShownChanged)
    Q_PROPERTY(QString _zapLogo READ zapLogo NOTIFY zapShownChanged)
    // Its programme now (title, times, how much has passed: -1 without one) and the next one
    // ("21:00 Title"), from its short guide; they turn with the minute.
    Q_PROPERTY(QString _zapNow READ zapNow NOTIFY zapGuideChanged)
    Q_PROPERTY(QString _zapNowTimes READ zapNowTimes NOTIFY zapGuideChanged)
    Q_PROPERTY(double _zapProgress READ zapProgress NOTIFY zapGuideChanged)
    Q_PROPERTY(QString _zapNext READ zapNext NOTIFY zapGuideChanged)
    // What the stream playing is, once the engine knows ("1080p · H.264 · AAC stereo").
    Q_PROPERTY(QString _streamLine READ streamLine NOTIFY streamLineChanged)
    // The list changed over, for the channel list shown over the picture.
    Q_PROPERTY(RecordListModel* _zapChannels READ zapChannels CONSTANT)
    // The digits typed, or why the typed number tuned nothing.
    Q_PROPERTY(QString _zapTyped READ zapTyped NOTIFY zapEntryChanged)
    Q_PROPERTY(QString _zapNotice READ zapNotice NOTIFY zapEntryChanged)
    Q_PROPERTY(TrackMenuModel* _subtitleTracks READ subtitleTracks CONSTANT)
    Q_PROPERTY(TrackMenuModel* _audioTracks READ audioTracks CONSTANT)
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

    ChannelZap* zap() const { return m_zap; }
    bool zapping() const { return m_zap && m_zap->count() > 0; }
    QString zapNumber() const;
    QString zapName() const;
    QString zapLogo() const;
    QString zapNow() const { return m_nowNext.now ? m_nowNext.now->title : QString(); }
    QString zapNowTimes() const {
        return m_nowNext.now ? m_nowNext.now->times(QTimeZone::systemTimeZone()) : QString();
    }
    double zapProgress() const;
    QString zapNext() const;
    QString streamLine() const;
    RecordListModel* zapChannels() const { return m_zapChannels; }
    QString zapTyped() const { return m_zap ? m_zap->typed() : QString(); }
    QString zapNotice() const { return m_zap ? m_zap->notice() : QString(); }
    // Next (1) or previous (-1) channel, the last channel, a digit of a number, and the number
    // typed tuned now.
    Q_INVOKABLE void zapStep(int by);
    Q_INVOKABLE void zapLast();
    Q_INVOKABLE void zapDigit(int digit);
    Q_INVOKABLE void zapEnter();
    // The info bar asked for: its guide is asked for again when old.
    Q_INVOKABLE void zapInfo();
    // The channel list opened: all of the list, unsearched; the row of the channel playing.
    Q_INVOKABLE int zapListOpened();
    Q_INVOKABLE void zapSearch(const QString& query);
    // A row of the channel list picked: it plays at once.
    Q_INVOKABLE void zapChoose(int row);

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
    void zapShownChanged();
    void zapEntryChanged();
    void zapGuideChanged();
    void streamLineChanged();

private:
    QCoro::Task<> openWhereLeft();
    HistoryStore* history() const;
    void open(double start);
    // Where the item is now, unless nothing of it was played.
    void keepPosition();
    void setResumedAt(const QString& text);
    // Another channel of the list plays in place of the one playing.
    void replaceChannel(const QString& title, const QUrl& uri);
    // The shown channel's programme now and next, read again.
    void readGuide();

    QPointer<Navigator> m_navigator;
    QPointer<ChannelZap> m_zap;
    NowAndNext m_nowNext;
    RecordListModel* m_zapChannels;
    PlayRequest m_request;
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
};
