#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

// One recording: made, being made, or waiting for its time. (Every member has an initializer:
// a caller names only what it has.)
struct RecordingEntry {
    enum class State {
        scheduled, // waits for its time
        recording, // being written now
        done,      // ended as planned, or stopped by the user
        stopped,   // the program ended while it was written: it holds what came until then
        failed,    // ended by a fault; `reason` says which
        missed,    // its time passed while the program was not running
    };

    qint64 id = 0;        // the store's; 0 before it is added
    QString account = {}; // whose: the user name and server, never the password
    QString channelId = {};
    QString channel = {};
    QString title = {};   // the programme's; empty without a guide
    QDateTime start = {}; // when writing began, or is to begin
    QDateTime end = {};   // when it ends; invalid: until stopped
    QString path = {};    // the file, once it is made
    State state = State::scheduled;
    QString reason = {};      // why it failed, in words for the user
    int gaps = 0;             // drops of the stream it came back from
    QDateTime stoppedAt = {}; // when writing ended (or, after a kill, the file was last written)
};

// A programme the user asked to be told of before it starts.
struct Reminder {
    qint64 id = 0;
    QString account = {};
    QString channelId = {};
    QString channel = {};
    QString title = {};
    QDateTime start = {};
};

// What of an account's is still to come: its reminders and its scheduled recordings.
struct RecordingSchedule {
    QList<Reminder> reminders;        // by their start
    QList<RecordingEntry> recordings; // each in state scheduled, the latest first
};

// The recordings (and reminders) of every account, in an SQLite database in the program's data
// folder, read and written on a thread of its own. A recording whose program ended while it was
// being written is found at the first use in the next run and becomes "stopped", at its file's last
// write.
class RecordingStore : public QObject {
    Q_OBJECT
public:
    // `path` empty: "recordings.sqlite" in the data folder.
    explicit RecordingStore(QString path = {});
    ~RecordingStore() override;

    // The run's; its writes are waited for when the program quits.
    static RecordingStore& shared();

    // Adds the entry and gives its id. Throws RecordingStoreFailure when it could not.
    QCoro::Task<qint64> add(RecordingEntry entry);
    // Writes the entry of that id again. Throws RecordingStoreFailure when it could not.
    QCoro::Task<> save(RecordingEntry entry);
    // The account's entries, the latest first; none when the store cannot be read.
    QCoro::Task<QList<RecordingEntry>> entries(QString account);
    // Throws RecordingStoreFailure when it could not.
    QCoro::Task<> remove(qint64 id);
    // The same for reminders: added (its id given), the account's by their start, removed.
    QCoro::Task<qint64> addReminder(Reminder reminder);
    QCoro::Task<QList<Reminder>> reminders(QString account);
    QCoro::Task<> removeReminder(qint64 id);
    // The account's reminders and scheduled recordings, read together. Throws
    // RecordingStoreFailure when they cannot be read.
    QCoro::Task<RecordingSchedule> schedule(QString account);
    // Puts `schedule` in place of the account's reminders and scheduled recordings in one
    // transaction; the recordings made or being made stay. An entry with an id keeps it (a
    // schedule read before comes back as it was). Throws RecordingStoreFailure when it could not,
    // and then nothing changed.
    QCoro::Task<> replaceSchedule(QString account, RecordingSchedule schedule);
    void waitForWrites();

signals:
    void changed();
    // The account's schedule was put in place whole: what runs it reads it again.
    void scheduleReplaced(const QString& account);

private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
    QThreadPool m_pool; // one thread: the database is only ever touched there
};

struct RecordingStoreFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
