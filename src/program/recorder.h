#pragma once

#include "recording_store.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class LiveTap;
class MediaPlayer;
class RecordingFile;

// Recordings being made: each writes a live stream's own bytes into its file as they arrive,
// over the connection of the player that shows the channel (it shares the player's tap, which
// goes on reading for the recording when the player moves on), until the programme's end, a stop
// or a fault. Each one's entry is kept in the recording store: added when it starts, written
// again when it ends, with the reason when a fault ended it.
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

    RecordingStore* m_store;
    std::function<QDateTime()> m_now;
    QList<Running> m_running;
    QList<RecordingEntry> m_ending; // ended before their entry was added
    QTimer m_watch;
};
