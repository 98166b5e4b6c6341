#pragma once

#include "recording_store.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class LiveTap;
class MediaPlayer;
class RecordingFile;

// Recordings being made and to be made: each writes a live stream's own bytes into its file as
// they arrive, until the programme's end, a stop or a fault. One begun on the player page shares
// the player's connection (its tap, which goes on reading for the recording when the player
// moves on); a scheduled one opens its own when its time comes, once a stream is free. Each
// one's entry is kept in the recording store, with the reason when a fault ended it.
class Recorder : public QObject {
    Q_OBJECT
public:
    // What is recorded: whose, which channel, the programme on now and when it ends (invalid:
    // until stopped).
    struct Programme {
        QString account;
        QString channelId;
        QString channel;
        QString title;
        QDateTime end;
    };

    // `store` is not owned; `now` is the clock (the system's by default).
    explicit Recorder(RecordingStore* store, QObject* parent = nullptr,
                      std::function<QDateTime()> now = {});
    ~Recorder() override;

    // Records the live stream `player` plays into a new file in `folder`. Completes with an
    // empty text once it writes, else with why it could not start.
    QCoro::Task<QString> recordNow(MediaPlayer* player, Programme programme, QString folder);
    // Ends the account's recording of the channel (as done, with what was written).
    void stop(const QString& account, const QString& channelId);
    // Ends the recording that writes from `tap` (a player's), and gives its channel; none when
    // none does.
    std::optional<QString> stopWith(const LiveTap* tap);
    // Ends every recording (sign-out, the program's end).
    void stopAll();
    bool recording(const QString& account, const QString& channelId) const;
    // The streams recordings hold alone: those no player shows any more; their channels.
    int streamsHeldAlone() const;
    QStringList channelsHeldAlone() const;
    // Ends one of those (the one begun last), to free its stream.
    void stopOneAlone();

    // The account whose schedule runs: `address` makes a channel's stream address (none: the
    // account makes none), `budget` the streams it may hold. Its scheduled recordings are read
    // from the store: one whose time passed while the program was not running is missed, one
    // whose time runs starts at once. An empty account ends the schedule's running.
    QCoro::Task<> follow(QString account, std::function<std::optional<QUrl>(QString)> address,
                         int budget);
    // Where scheduled recordings are written, and the minutes they start before and end after
    // their programme.
    void setSchedulingOptions(QString folder, int earlyMinutes, int lateMinutes);
    // What a scheduled recording about to start may use: a player that plays its channel live
    // (its connection is shared), else a free stream, else nothing.
    struct Room {
        QPointer<MediaPlayer> share;
        bool free = false;
    };
    // Finds that room for the channel of `address` (named `channel`): the preview may give up
    // its stream for it; a player page's is never taken without asking.
    void setRoomMaker(std::function<QCoro::Task<Room>(QString channel, QUrl address)> makeRoom);
    // Records the programme from `start` to `end` (both the programme's; the margins are added),
    // on its own connection: at once when it is on now. Completes with an empty text once kept,
    // else with why not (it would need more streams at once than the account allows, or it is
    // kept already).
    QCoro::Task<QString> schedule(Programme programme, QDateTime start);
    // Cancels a scheduled recording.
    QCoro::Task<> cancel(qint64 id);
    const QList<RecordingEntry>& scheduled() const { return m_schedule; }

    // Checks the recordings at once (the clock, faults); it runs every second by itself.
    void check();

signals:
    // A recording began or ended.
    void changed();
    // A recording ended by a fault or its stream's failure: `channel`, and why.
    void failed(const QString& channel, const QString& reason);

private:
    struct Running {
        RecordingEntry entry;
        std::shared_ptr<LiveTap> tap;
        std::shared_ptr<RecordingFile> file;
    };
    void end(qsizetype index, RecordingEntry::State state, const QString& reason);
    // The entry's time to record: its programme with the margins.
    QDateTime windowStart(const RecordingEntry& entry) const;
    QDateTime windowEnd(const RecordingEntry& entry) const;
    QCoro::Task<> startScheduled(RecordingEntry entry);
    // The followed account's scheduled recordings, as stored now.
    QCoro::Task<> readSchedule();
    void setScheduledState(RecordingEntry entry, RecordingEntry::State state, QString reason);

    RecordingStore* m_store;
    std::function<QDateTime()> m_now;
    QList<Running> m_running;
    QList<RecordingEntry> m_ending;   // ended before their entry was added
    QList<RecordingEntry> m_schedule; // the account's, waiting for their time
    QList<qint64> m_starting;         // scheduled ones whose start is under way
    QString m_account;
    std::function<std::optional<QUrl>(QString)> m_address;
    std::function<QCoro::Task<Room>(QString, QUrl)> m_makeRoom;
    int m_budget = 1;
    QString m_folder;
    int m_early = 1;
    int m_late = 2;
    int m_follows = 0; // a schedule read for an older account is dropped
    QTimer m_watch;    // faults and the schedule, every second
    QTimer m_nextEnd;  // the earliest end of a recording, to the moment
    // Sets m_nextEnd for the earliest end of those running.
    void planEnd();
};
