/*
 * Keeps playback positions in an SQLite table with one row per account and item, bounded to a set
 * number of rows. Each HistoryStore coroutine that reads or writes copies its arguments into a job
 * for m_pool, whose single thread runs the jobs one after another on the shared Worker, so a read
 * queued after a write sees its result. The Worker reports failure through its return value; the
 * writing coroutines turn that into a HistoryFailure, and success into changed(). Writes of
 * several steps run between BEGIN IMMEDIATE and commitOrRollBack(), so they take effect whole or
 * not at all.
 */
#include "history_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "sqlite_statement.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using sqlite::run;
using sqlite::Statement;

namespace {
// Reads columns by position: a SELECT whose rows come here must list account, item, title,
// position, duration, watched, finished and source in that order.
HistoryEntry entryOf(const Statement& row) {
    HistoryEntry entry;
    entry.account = row.text(0);
    entry.item = row.text(1);
    entry.title = row.text(2);
    entry.position = sqlite3_column_double(row.get(), 3);
    entry.duration = sqlite3_column_double(row.get(), 4);
    // Stored as milliseconds since the epoch, so ORDER BY watched sorts by instant whatever time
    // zone the entry was made in.
    entry.watched = QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(row.get(), 5));
    entry.finished = sqlite3_column_int(row.get(), 6) != 0;
    entry.source = row.text(7).toUtf8();
    return entry;
}

// As save() stamps and marks an entry.
HistoryEntry kept(HistoryEntry entry) {
    // A valid time is left alone, so an entry that brings its own date keeps its place in the
    // order.
    if (!entry.watched.isValid())
        entry.watched = QDateTime::currentDateTimeUtc();
    // The entry's own `finished` is overwritten here. The test for a duration above 0 matters when
    // the length is unknown: with position 0 and duration 0, 0 >= 0 would mark an unplayed item as
    // finished.
    entry.finished =
        entry.duration > 0 && entry.position >= entry.duration * HistoryStore::finishedShare;
    return entry;
}
} // namespace

// Lives on the store's one thread; shared with the jobs so that one still queued at the store's
// end finds it whole.
struct HistoryStore::Worker {
    QString path;
    int capacity;
    // Null until ready() opens it. insert(), trim() and commitOrRollBack() do not call ready()
    // themselves and rely on their caller having done so.
    sqlite3* db = nullptr;

    // sqlite3_close() accepts null, so a Worker that was never used needs no test.
    ~Worker() { sqlite3_close(db); }

    // Opens the database at first use; one that cannot be read is set aside, and the history
    // starts empty.
    bool ready() {
        // The setup runs at each opening, not just when the file is new: `synchronous` belongs to
        // the connection and is not remembered by the file. IF NOT EXISTS leaves an existing table
        // and its rows alone.
        return db || sqlite::openOrSetAside(path, &db, [](sqlite3* db) {
                   // A write-ahead log with a full sync: a kill or a power cut keeps each
                   // transaction whole or leaves it out.
                   return run(db, "PRAGMA journal_mode=WAL") &&
                          run(db, "PRAGMA synchronous=FULL") &&
                          run(db, "CREATE TABLE IF NOT EXISTS history(account TEXT NOT NULL, "
                                  "item TEXT NOT NULL, title TEXT NOT NULL, position REAL NOT "
                                  "NULL, duration REAL NOT NULL, watched INTEGER NOT NULL, "
                                  "finished INTEGER NOT NULL, source TEXT NOT NULL, "
                                  "PRIMARY KEY(account, item))") &&
                          run(db, "CREATE INDEX IF NOT EXISTS history_watched ON "
                                  "history(watched)");
               });
    }

    // An item that is not in the history and a read that failed both come back as nullopt.
    std::optional<HistoryEntry> find(const QString& account, const QString& item) {
        const QHash<QString, HistoryEntry> found = entries(account, {item});
        if (found.isEmpty())
            return std::nullopt;
        return found.begin().value();
    }

    bool insert(const HistoryEntry& entry) {
        // The values have no column names, so their order must match the CREATE TABLE in ready().
        // The primary key is (account, item): saving the same pair again replaces its row rather
        // than adding a second.
        Statement write(db,
                        "INSERT OR REPLACE INTO history VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        if (!write)
            return false;
        write.bind(1, entry.account);
        write.bind(2, entry.item);
        write.bind(3, entry.title);
        write.bind(4, entry.position);
        write.bind(5, entry.duration);
        write.bind(6, entry.watched.toMSecsSinceEpoch());
        write.bind(7, qint64(entry.finished));
        // The column is TEXT, so the bytes go through QString and entryOf() turns them back; only
        // valid UTF-8 survives the round trip unchanged.
        write.bind(8, QString::fromUtf8(entry.source));
        return sqlite3_step(write.get()) == SQLITE_DONE;
    }

    // The oldest beyond the bound go in the writing transaction.
    bool trim() {
        // Rows are counted over all accounts together, newest first. OFFSET skips the ones to
        // keep, and LIMIT -1 means no limit on the rest: with a capacity of 3 and 5 rows, the 2
        // oldest go. An entry just inserted with a date older than all the kept ones is itself
        // removed.
        Statement trim(db, "DELETE FROM history WHERE rowid IN (SELECT rowid FROM history "
                           "ORDER BY watched DESC LIMIT -1 OFFSET ?1)");
        if (!trim)
            return false;
        trim.bind(1, qint64(capacity));
        return sqlite3_step(trim.get()) == SQLITE_DONE;
    }

    // `written` is the outcome of steps already run inside the transaction. A COMMIT that fails is
    // rolled back too, since a transaction left open would make the next BEGIN fail.
    bool commitOrRollBack(bool written) {
        if (written && run(db, "COMMIT"))
            return true;
        run(db, "ROLLBACK");
        return false;
    }

    bool save(const HistoryEntry& entry) {
        if (!ready() || !run(db, "BEGIN IMMEDIATE"))
            return false;
        return commitOrRollBack(insert(entry) && trim());
    }

    // Deletes the row at `from` and stores `entry` under its own item, both in one transaction so
    // that the history never holds neither or both.
    bool move(const QString& from, const HistoryEntry& entry) {
        if (!ready() || !run(db, "BEGIN IMMEDIATE"))
            return false;
        const std::optional<HistoryEntry> there = find(entry.account, entry.item);
        // The later viewing wins, and a tie goes to the moved entry: with a row there watched at
        // 1000, an entry from 900 is dropped, while one from 1000 replaces it.
        const bool keepThere = there && there->watched > entry.watched;
        return commitOrRollBack(remove(entry.account, from) && (keepThere || insert(entry)));
    }

    bool replace(const QString& account, const QList<HistoryEntry>& entries) {
        if (!ready() || !run(db, "BEGIN IMMEDIATE"))
            return false;
        Statement drop(db, "DELETE FROM history WHERE account = ?1");
        bool written = bool(drop);
        if (written) {
            drop.bind(1, account);
            written = sqlite3_step(drop.get()) == SQLITE_DONE;
        }
        // Stops at the first failed insert, and the rollback then brings back the rows deleted
        // above. An empty list simply empties the account. If two entries name the same item, the
        // later one in the list stays.
        for (qsizetype i = 0; written && i < entries.size(); ++i)
            written = insert(entries[i]);
        return commitOrRollBack(written && trim());
    }

    // Nullopt means the read failed, an empty list that the account has no history;
    // HistoryStore::all() throws only for the first.
    std::optional<QList<HistoryEntry>> all(const QString& account) {
        if (!ready())
            return std::nullopt;
        Statement rows(db, "SELECT account, item, title, position, duration, watched, finished, "
                           "source FROM history WHERE account = ?1 ORDER BY watched DESC");
        if (!rows)
            return std::nullopt;
        rows.bind(1, account);
        QList<HistoryEntry> entries;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(rows.get())) == SQLITE_ROW)
            entries.append(entryOf(rows));
        // The loop also ends on an error, and a list cut short must not pass for the whole
        // history.
        if (step != SQLITE_DONE)
            return std::nullopt;
        return entries;
    }

    // Newest first. SQLite takes a negative `limit` as no limit. A failure gives an empty or
    // shorter list, not an error.
    QList<HistoryEntry> unfinished(const QString& account, int limit) {
        QList<HistoryEntry> entries;
        if (!ready())
            return entries;
        Statement rows(db, "SELECT account, item, title, position, duration, watched, finished, "
                           "source FROM history WHERE account = ?1 AND finished = 0 ORDER BY "
                           "watched DESC LIMIT ?2");
        if (!rows)
            return entries;
        rows.bind(1, account);
        rows.bind(2, qint64(limit));
        while (sqlite3_step(rows.get()) == SQLITE_ROW)
            entries.append(entryOf(rows));
        return entries;
    }

    // One statement for all: a series asks for every episode at once.
    QHash<QString, HistoryEntry> entries(const QString& account, const QStringList& items) {
        QHash<QString, HistoryEntry> found;
        if (!ready())
            return found;
        Statement row(db, "SELECT account, item, title, position, duration, watched, finished, "
                          "source FROM history WHERE account = ?1 AND item = ?2");
        if (!row)
            return found;
        for (const QString& item : items) {
            // A statement that has been stepped must be reset before it takes new values. Items
            // without a row are simply absent from the result.
            row.reset();
            row.bind(1, account);
            row.bind(2, item);
            if (sqlite3_step(row.get()) == SQLITE_ROW)
                found.insert(item, entryOf(row));
        }
        return found;
    }

    // Opens no transaction, so move() can use it inside its own; called alone, the DELETE commits
    // by itself. Deleting a row that does not exist counts as success.
    bool remove(const QString& account, const QString& item) {
        if (!ready())
            return false;
        Statement row(db, "DELETE FROM history WHERE account = ?1 AND item = ?2");
        if (!row)
            return false;
        row.bind(1, account);
        row.bind(2, item);
        return sqlite3_step(row.get()) == SQLITE_DONE;
    }

    // Empties the history of every account, not of one.
    bool clear() { return ready() && run(db, "DELETE FROM history"); }
};

HistoryStore::HistoryStore(QString path, int capacity) : m_worker(std::make_shared<Worker>()) {
    m_worker->path =
        path.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/history.sqlite"_s
            : path;
    // Path and capacity are set before any job can be queued, so the worker's thread reads them
    // without a lock.
    m_worker->capacity = capacity;
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1); // the database stays with the thread that opened it
}

HistoryStore::~HistoryStore() {
    m_pool.waitForDone();
}

HistoryStore& HistoryStore::shared() {
    // Never destroyed (it may be written to until the very end); the program waits for its
    // writes when it quits.
    static HistoryStore* const store = [] {
        auto* made = new HistoryStore;
        // Without an application object at the first call, nothing is connected and the wait at
        // quitting does not happen.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app,
                             [made] { made->waitForWrites(); });
        return made;
    }();
    return *store;
}

// Blocks the calling thread until all queued jobs, reads included, have run.
void HistoryStore::waitForWrites() {
    m_pool.waitForDone();
}

// Touches no member after the co_await, so unlike the writing calls it needs no guard against the
// store being gone by then.
QCoro::Task<std::optional<HistoryEntry>> HistoryStore::find(QString account, QString item) {
    QFuture<std::optional<HistoryEntry>> found = QtConcurrent::run(
        &m_pool, [worker = m_worker, account, item] { return worker->find(account, item); });
    co_return co_await found;
}

QCoro::Task<> HistoryStore::save(HistoryEntry entry) {
    // Stamped before the job is queued, so `watched` is the time of the call and not the time the
    // write got its turn.
    entry = kept(std::move(entry));
    QFuture<bool> saved =
        QtConcurrent::run(&m_pool, [worker = m_worker, entry] { return worker->save(entry); });
    // The store may be destroyed while this waits. The pointer has to be made before the co_await;
    // it is null afterwards if the store is gone, and the signal is then skipped although the
    // write was made.
    QPointer<HistoryStore> self(this);
    const bool written = co_await saved;
    if (!written)
        throw HistoryFailure("The playback history could not be written.");
    if (self)
        emit changed();
}

QCoro::Task<> HistoryStore::move(QString from, HistoryEntry entry) {
    QFuture<bool> moved = QtConcurrent::run(
        &m_pool, [worker = m_worker, from, entry] { return worker->move(from, entry); });
    QPointer<HistoryStore> self(this);
    const bool written = co_await moved;
    if (!written)
        throw HistoryFailure("The playback history could not be written.");
    if (self)
        emit changed();
}

QCoro::Task<QList<HistoryEntry>> HistoryStore::all(QString account) {
    QFuture<std::optional<QList<HistoryEntry>>> read =
        QtConcurrent::run(&m_pool, [worker = m_worker, account] { return worker->all(account); });
    std::optional<QList<HistoryEntry>> entries = co_await read;
    if (!entries)
        throw HistoryFailure("The playback history could not be read.");
    co_return std::move(*entries);
}

QCoro::Task<> HistoryStore::replace(QString account, QList<HistoryEntry> entries) {
    for (HistoryEntry& entry : entries) {
        entry = kept(std::move(entry));
        // The worker deletes only this account's rows, so each entry is forced under the same
        // account whatever it carried.
        entry.account = account;
    }
    QFuture<bool> replaced = QtConcurrent::run(&m_pool, [worker = m_worker, account, entries] {
        return worker->replace(account, entries);
    });
    QPointer<HistoryStore> self(this);
    if (!co_await replaced)
        throw HistoryFailure("The playback history could not be written.");
    if (self)
        emit changed();
}

QCoro::Task<QList<HistoryEntry>> HistoryStore::unfinished(QString account, int limit) {
    QFuture<QList<HistoryEntry>> entries =
        QtConcurrent::run(&m_pool, [worker = m_worker, account, limit] {
            return worker->unfinished(account, limit);
        });
    co_return co_await entries;
}

QCoro::Task<> HistoryStore::remove(QString account, QString item) {
    QFuture<bool> removed = QtConcurrent::run(
        &m_pool, [worker = m_worker, account, item] { return worker->remove(account, item); });
    QPointer<HistoryStore> self(this);
    const bool done = co_await removed;
    if (!done)
        throw HistoryFailure("The playback history could not be written.");
    if (self)
        emit changed();
}

QCoro::Task<> HistoryStore::clear() {
    QFuture<bool> cleared =
        QtConcurrent::run(&m_pool, [worker = m_worker] { return worker->clear(); });
    QPointer<HistoryStore> self(this);
    const bool done = co_await cleared;
    if (!done)
        throw HistoryFailure("The playback history could not be cleared.");
    if (self)
        emit changed();
}

QCoro::Task<QHash<QString, HistoryEntry>> HistoryStore::entries(QString account,
                                                                QStringList items) {
    QFuture<QHash<QString, HistoryEntry>> found = QtConcurrent::run(
        &m_pool, [worker = m_worker, account, items] { return worker->entries(account, items); });
    co_return co_await found;
}
