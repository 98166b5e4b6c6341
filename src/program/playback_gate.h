#pragma once

#include "channel_zap.h"
#include "provider_subtitles.h"
#include "recorder.h"
#include "reminders.h"
#include "session_value.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class MediaPlayer;
class Navigator;

// What a page asks to play on the player page. (Every member has an initializer: a page names
// only what it has.)
struct PlayRequest {
    QString title = {};
    QUrl uri = {};
    bool live = false;
    QList<ProviderSubtitle> subtitles = {}; // the provider's subtitle files, in its order
    // With an item, where it was left is kept (and resumed, with the setting on).
    struct History {
        QString account;
        QString item;      // "movie:<id>", "episode:<id>"
        QByteArray source; // the record the pages open it from again, as JSON
    } history = {};
    // A live channel's list, as shown where it was opened: the player page changes channels
    // over it. None for anything else.
    QPointer<ChannelZap> zap = {};
};
Q_DECLARE_METATYPE(PlayRequest)

// Playback policy, between the pages and the players: one stream at a time. A play request
// opens the player page unless one is on top or on its way; every player beneath the pages
// (the live preview) is stopped before the page shows and resumed once it has closed; back from
// the player page silences its player at once and closes the page only once its stream is let
// go. The navigator only moves the pages.
class PlaybackGate : public QObject {
    Q_OBJECT
public:
    // The gate of `navigator`'s page stack, made on first use; it goes with the navigator.
    static PlaybackGate* of(Navigator* navigator);

    // Opens the player page on `request`. A request while a player page is on top or on its
    // way, or from a page of an earlier stack generation (signed out since), does nothing.
    // Completes when the page has closed.
    QCoro::Task<> play(PlayRequest request, int stackGeneration);
    // The player page's properties for `request`.
    static QVariantMap pageInputs(const PlayRequest& request);
    // A player page is on top or on its way: a player beneath must not open meanwhile.
    bool playerPageOpen() const { return m_playerPageOpen; }
    // Player pages opened so far: a long press checks that none came between.
    int playerPagesOpened() const { return m_playerPagesOpened; }

    // A player beneath the pages, `player`, kept by `owner`: `pause` stops it (completing when
    // its stream is closed), `resume` starts it again.
    // `yield` (when given) stops it for a recording of `channel` that needs its stream, and
    // says so; it plays again once a stream is free.
    void addBackgroundPlayer(QObject* owner, const MediaPlayer* player,
                             std::function<QCoro::Task<>()> pause,
                             std::function<QCoro::Task<>()> resume,
                             std::function<QCoro::Task<>(QString channel)> yield = {});
    // The streams the program holds now: every player beneath the pages and every player
    // page's, while it opens, plays (paused too) or waits to reconnect, and every recording's
    // that no player shows.
    int streamsHeld() const;
    // The signed-in account: how many streams it may hold at once (ZelvoSession::streamBudget;
    // 1 until told), and whose scheduled recordings run.
    void setSession(const SessionValue& session);
    int streamBudget() const { return m_budget; }
    // Whether `player` may open a stream now: the streams held by everything else leave room.
    bool roomFor(const MediaPlayer* player) const;
    // The player page's answer to streamRequested: true gives its stream to the recording (the
    // page closes), false keeps it.
    void answerStreamRequest(bool give);
    // The recordings being made, made on first use with the run's recording store; they end
    // at sign-out.
    Recorder* recorder();
    // The account's reminders, made on first use with the run's store; they go with sign-out.
    Reminders* reminders();
    // The player page's own player, which back stops first.
    void setForegroundPlayer(MediaPlayer* player);
    // False once back has begun to close the player's page (and stopped the player).
    bool isForeground(const MediaPlayer* player) const;
    // Back from the player page. The page on top when back was asked for is the one closed,
    // and only while it is still on top: a back that waited for a slow stream while another
    // back closed the page and a new one opened closes nothing. A stop that hangs does not keep
    // the page up longer than 2 s.
    void back();

signals:
    // The player page's player has stopped (back waits for it).
    void foregroundStopped();
    // A recording began or ended: a player held back for want of a stream may try again.
    void streamsChanged();
    // A scheduled recording is due and only the player page's stream could take it: the page
    // asks its user `question`, and answers with answerStreamRequest().
    void streamRequested(const QString& question);
    void streamRequestAnswered();

private:
    explicit PlaybackGate(Navigator* navigator);
    QCoro::Task<> stopForeground();

    struct Background {
        QPointer<QObject> owner;
        QPointer<const MediaPlayer> player;
        std::function<QCoro::Task<>()> pause;
        std::function<QCoro::Task<>()> resume;
        std::function<QCoro::Task<>(QString)> yield;
    };
    // What a scheduled recording of `address` about to start may use (Recorder::Room).
    QCoro::Task<Recorder::Room> roomForRecording(QString channel, QUrl address);
    void applySettings();

    Navigator* m_navigator; // the parent
    bool m_playerPageOpen = false;
    int m_playerPagesOpened = 0;
    QList<Background> m_background;
    QPointer<MediaPlayer> m_foreground;
    // Every player page's player, the one closing after back too, until it goes.
    QList<QPointer<const MediaPlayer>> m_pagePlayers;
    Recorder* m_recorder = nullptr;   // a child
    Reminders* m_reminders = nullptr; // a child
    int m_budget = 1;
    int m_reserved = 0; // streams promised to a recording about to start
    std::optional<bool> m_streamAnswer;
    bool m_asking = false;
    SessionValue m_session;
};
