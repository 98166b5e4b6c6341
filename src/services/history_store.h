#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <optional>

struct sqlite3;

// Where one movie or episode was left.
struct HistoryEntry {
    QString account; // whose: the user name and server, never the password
    QString item;    // "movie:<id>" or "episode:<id>"
    QString title;
    double position = 0; // seconds
    double duration = 0; // seconds; 0 when the stream did not say
    QDateTime watched;   // when it was last left
    bool finished = false;
    // What the pages open it from again: the provider's record of the movie, or of the series
    // an episode belongs to, as JSON text; empty when not known.
    QByteArray source;
};

// The playback history: an SQLite database in the cache folder, read and written on a thread
// of its own so that no page waits on the disk. Each write is one transaction, so a program
// killed mid-write leaves the entry before or after it, never half of one. Only the most recent
// `capacity` entries are kept.
class HistoryStore : public QObject {
    Q_OBJECT
public:
    // `path` empty: "history.sqlite" in the cache folder.
    explicit HistoryStore(QString path = {}, int capacity = 5000);
    ~HistoryStore() override;

    // The run's, over the cache folder; its writes are waited for when the program quits.
    static HistoryStore& shared();

    // A share at or past which an item counts as seen.
    static constexpr double finishedShare = 0.95;

    // Nothing when the item was never left, or the store cannot be read.
    QCoro::Task<std::optional<HistoryEntry>> find(QString account, QString item);
    // Writes the entry (finished from its position), stamped now when it carries no time.
    // Throws HistoryFailure when it could not be written.
    QCoro::Task<> save(HistoryEntry entry);
    // The entry kept under the item `from` is kept as `entry` (another item: the provider
    // renumbered it) from now on, in one write; where one is kept under the new item already, the
    // one left later stays. Throws HistoryFailure when it could not be written.
    QCoro::Task<> move(QString from, HistoryEntry entry);
    // The account's unfinished entries, the last left first.
    QCoro::Task<QList<HistoryEntry>> unfinished(QString account, int limit);
    // The account's entries of these items, by item; those never left are missing.
    QCoro::Task<QHash<QString, HistoryEntry>> entries(QString account, QStringList items);
    // Every entry of the account, the last left first. Throws HistoryFailure when they cannot be
    // read (an empty list is an account without history, never a store that failed).
    QCoro::Task<QList<HistoryEntry>> all(QString account);
    // Puts `entries` (finished from their positions) in place of all of the account's, in one
    // transaction, the bound applied as by save(). Throws HistoryFailure when it could not, and
    // then the account's history is as it was.
    QCoro::Task<> replace(QString account, QList<HistoryEntry> entries);
    // Removes the account's entry of the item. Throws HistoryFailure when it could not.
    QCoro::Task<> remove(QString account, QString item);
    // Removes every entry of every account. Throws HistoryFailure when it could not.
    QCoro::Task<> clear();
    // Blocks until every write begun has ended.
    void waitForWrites();

signals:
    // An entry was written or removed, or all were cleared.
    void changed();

private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
    QThreadPool m_pool; // one thread: the database is only ever touched there
};

struct HistoryFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
