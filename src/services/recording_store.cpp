/*
 * Keeps recordings and reminders in one SQLite database and lets coroutines use it without
 * blocking the thread they run on. A public method copies its arguments into a job for the
 * one-thread pool, where the shared Worker does the SQL, and then awaits the job's result. The
 * Worker opens the database at its first job and settles recordings left unfinished before that
 * job goes on. It reports failure as false, 0 or nullopt, which the public methods turn into
 * RecordingStoreFailure; the two plain list reads give an empty list instead. Jobs run in the
 * order they were started, so a read started after a write sees it.
 */
#include "recording_store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "sqlite_statement.h"

#include <sqlite3.h>

#include <array>

using namespace Qt::StringLiterals;
using sqlite::run;
using sqlite::Statement;

namespace {

using State = RecordingEntry::State;
// As the database holds them: kept as words, so a later state is added without renumbering.
constexpr std::array<std::pair<State, const char*>, 6> stateNames{{
    {State::scheduled, "scheduled"},
    {State::recording, "recording"},
    {State::done, "done"},
    {State::stopped, "stopped"},
    {State::failed, "failed"},
    {State::missed, "missed"},
}};

// The last return serves a value the table lacks: a state added to the enum but not to stateNames
// would be written as "failed".
const char* nameOf(State state) {
    for (const auto& [known, name] : stateNames)
        if (known == state)
            return name;
    return "failed";
}

// The way back from nameOf. A word the table does not know reads as failed, and saving that entry
// again then replaces the word in the database.
State stateOf(const QString& name) {
    for (const auto& [known, text] : stateNames)
        if (name == QLatin1StringView(text))
            return known;
    return State::failed;
}

// The time columns are NOT NULL, so an invalid time is stored as 0. A recording without a planned
// end has 0 in `ends`.
qint64 msOf(const QDateTime& time) {
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

// 0 and below read as no time, which undoes msOf for an invalid one. The epoch itself therefore
// cannot be kept: 0 gives an invalid QDateTime, 1 gives the millisecond after the epoch.
QDateTime timeOf(qint64 ms) {
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms) : QDateTime();
}

// Takes the columns by position, id at 0 to stopped at 11, from the row sqlite3_step has just
// given. The SELECTs in recoverInterrupted, entries and schedule must name the twelve columns in
// this order; a new column has to be added to them, to bindEntry and to the statements of add and
// save together.
RecordingEntry entryOf(const Statement& row) {
    RecordingEntry entry;
    entry.id = sqlite3_column_int64(row.get(), 0);
    entry.account = row.text(1);
    entry.channelId = row.text(2);
    entry.channel = row.text(3);
    entry.title = row.text(4);
    entry.start = timeOf(sqlite3_column_int64(row.get(), 5));
    entry.end = timeOf(sqlite3_column_int64(row.get(), 6));
    entry.path = row.text(7);
    entry.state = stateOf(row.text(8));
    entry.reason = row.text(9);
    entry.gaps = sqlite3_column_int(row.get(), 10);
    entry.stoppedAt = timeOf(sqlite3_column_int64(row.get(), 11));
    return entry;
}

// The values of an entry from the table's second column on, in its order.
void bindEntry(Statement& statement, const RecordingEntry& entry) {
    // Parameter 1 is the id, which add and save bind themselves. The numbers are one above those
    // in entryOf, because SQLite counts parameters from 1 and result columns from 0.
    statement.bind(2, entry.account);
    statement.bind(3, entry.channelId);
    statement.bind(4, entry.channel);
    statement.bind(5, entry.title);
    statement.bind(6, msOf(entry.start));
    statement.bind(7, msOf(entry.end));
    statement.bind(8, entry.path);
    statement.bind(9, QString::fromLatin1(nameOf(entry.state)));
    statement.bind(10, entry.reason);
    // The cast picks the overload: an int converts equally well to double and to qint64, and the
    // call would be ambiguous.
    statement.bind(11, qint64(entry.gaps));
    statement.bind(12, msOf(entry.stoppedAt));
}

} // namespace

// The part that touches the database, without locks because only the pool's one thread calls it.
// Each job holds its own shared_ptr to it, so it lives until the last job is done with it. A
// method called from a job goes through ready() before its first SQL, itself or by way of the
// method it calls.
struct RecordingStore::Worker {
    QString path;
    sqlite3* db = nullptr;

    // `db` is still null when no job ever opened the database; sqlite3_close does nothing then.
    ~Worker() { sqlite3_close(db); }

    // Opens the database at the first need. After a failure `db` is null again, so the next job
    // makes a new attempt.
    bool ready() {
        if (db)
            return true;
        if (!sqlite::openOrSetAside(path, &db, [](sqlite3* db) {
                // In WAL mode, synchronous=FULL syncs the log at each commit, so a finished write
                // outlasts a power cut. IF NOT EXISTS leaves a table that is already there as it
                // is: a column added to this text does not reach databases made before.
                return run(db, "PRAGMA journal_mode=WAL") && run(db, "PRAGMA synchronous=FULL") &&
                       run(db, "CREATE TABLE IF NOT EXISTS recordings(id INTEGER PRIMARY KEY "
                               "AUTOINCREMENT, account TEXT NOT NULL, channel_id TEXT NOT NULL, "
                               "channel TEXT NOT NULL, title TEXT NOT NULL, starts INTEGER NOT "
                               "NULL, ends INTEGER NOT NULL, path TEXT NOT NULL, state TEXT NOT "
                               "NULL, reason TEXT NOT NULL, gaps INTEGER NOT NULL, stopped "
                               "INTEGER NOT NULL)") &&
                       run(db, "CREATE TABLE IF NOT EXISTS reminders(id INTEGER PRIMARY KEY "
                               "AUTOINCREMENT, account TEXT NOT NULL, channel_id TEXT NOT NULL, "
                               "channel TEXT NOT NULL, title TEXT NOT NULL, starts INTEGER NOT "
                               "NULL)");
            }))
            return false;
        // Must come after `db` is set, since it calls save, which calls ready() again and has to
        // find the database open. It runs only on opening, before the first job's own SQL, so a
        // recording begun in this run is not taken for an interrupted one.
        recoverInterrupted();
        return true;
    }

    // What was being written when the last run ended: it stopped when its file was last written.
    void recoverInterrupted() {
        QList<RecordingEntry> found;
        {
            // The block ends this SELECT before save updates the same table; otherwise rows would
            // change under a query still stepping through them.
            Statement rows(db, "SELECT id, account, channel_id, channel, title, starts, ends, "
                               "path, state, reason, gaps, stopped FROM recordings WHERE state = "
                               "'recording'");
            while (rows && sqlite3_step(rows.get()) == SQLITE_ROW)
                found.append(entryOf(rows));
        }
        for (RecordingEntry& entry : found) {
            const QFileInfo file(entry.path);
            entry.state = State::stopped;
            // A recording begun at 20:00 whose file was last written at 20:47 gets 20:47. Without
            // a file it gets its own start, as if nothing had been written.
            entry.stoppedAt = file.exists() ? file.lastModified() : entry.start;
            save(entry);
        }
    }

    qint64 add(const RecordingEntry& entry) {
        if (!ready())
            return 0;
        // VALUES without column names follows the order of CREATE TABLE, so ?1 to ?12 must match
        // it.
        Statement row(db, "INSERT INTO recordings VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                          "?10, ?11, ?12)");
        if (!row)
            return 0;
        // Left unbound, ?1 is NULL, and an INTEGER PRIMARY KEY then gets a new id. An id above 0
        // is kept as given; if another row already has it, the insert fails and the result is 0.
        if (entry.id > 0)
            row.bind(1, entry.id);
        bindEntry(row, entry);
        // 0 can mean failure because the ids the database gives start at 1.
        return sqlite3_step(row.get()) == SQLITE_DONE ? sqlite3_last_insert_rowid(db) : 0;
    }

    bool save(const RecordingEntry& entry) {
        if (!ready())
            return false;
        Statement row(db, "UPDATE recordings SET account = ?2, channel_id = ?3, channel = ?4, "
                          "title = ?5, starts = ?6, ends = ?7, path = ?8, state = ?9, reason = "
                          "?10, gaps = ?11, stopped = ?12 WHERE id = ?1");
        if (!row)
            return false;
        row.bind(1, entry.id);
        bindEntry(row, entry);
        // An UPDATE that matches no row also ends in SQLITE_DONE. The count of changes makes
        // saving an entry that has been removed a failure.
        return sqlite3_step(row.get()) == SQLITE_DONE && sqlite3_changes(db) == 1;
    }

    QList<RecordingEntry> entries(const QString& account) {
        QList<RecordingEntry> found;
        if (!ready())
            return found;
        // The id settles equal starts: of two recordings that begin at the same minute, the one
        // added later comes first.
        Statement rows(db, "SELECT id, account, channel_id, channel, title, starts, ends, path, "
                           "state, reason, gaps, stopped FROM recordings WHERE account = ?1 "
                           "ORDER BY starts DESC, id DESC");
        if (!rows)
            return found;
        rows.bind(1, account);
        while (sqlite3_step(rows.get()) == SQLITE_ROW)
            found.append(entryOf(rows));
        return found;
    }

    // An id of 0 is the database's to give.
    qint64 addReminder(const Reminder& reminder) {
        if (!ready())
            return 0;
        // The values follow the six columns of the reminders table, and the id is bound or left to
        // the database as in add.
        Statement row(db, "INSERT INTO reminders VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        if (!row)
            return 0;
        if (reminder.id > 0)
            row.bind(1, reminder.id);
        row.bind(2, reminder.account);
        row.bind(3, reminder.channelId);
        row.bind(4, reminder.channel);
        row.bind(5, reminder.title);
        row.bind(6, msOf(reminder.start));
        return sqlite3_step(row.get()) == SQLITE_DONE ? sqlite3_last_insert_rowid(db) : 0;
    }

    // Nothing when they cannot be read.
    std::optional<QList<Reminder>> readReminders(const QString& account) {
        if (!ready())
            return std::nullopt;
        Statement rows(db, "SELECT id, account, channel_id, channel, title, starts FROM "
                           "reminders WHERE account = ?1 ORDER BY starts, id");
        if (!rows)
            return std::nullopt;
        rows.bind(1, account);
        QList<Reminder> found;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(rows.get())) == SQLITE_ROW)
            found.append({sqlite3_column_int64(rows.get(), 0), rows.text(1), rows.text(2),
                          rows.text(3), rows.text(4), timeOf(sqlite3_column_int64(rows.get(), 5))});
        // The loop ends at the last row (SQLITE_DONE) and at an error alike. A list cut short must
        // not pass for a whole one, because a caller may later write it back with replaceSchedule,
        // which deletes what the list lacks.
        if (step != SQLITE_DONE)
            return std::nullopt;
        return found;
    }

    // Gives an empty list both for no reminders and for unreadable ones. A caller that has to tell
    // them apart uses readReminders, as schedule does.
    QList<Reminder> reminders(const QString& account) {
        return readReminders(account).value_or(QList<Reminder>());
    }

    // Both lists are read within one job, so no other write of this store falls between them.
    // readReminders has opened the database by the time the second query is prepared.
    std::optional<RecordingSchedule> schedule(const QString& account) {
        std::optional<QList<Reminder>> reminders = readReminders(account);
        if (!reminders)
            return std::nullopt;
        Statement rows(db, "SELECT id, account, channel_id, channel, title, starts, ends, path, "
                           "state, reason, gaps, stopped FROM recordings WHERE account = ?1 AND "
                           "state = 'scheduled' ORDER BY starts DESC, id DESC");
        if (!rows)
            return std::nullopt;
        rows.bind(1, account);
        RecordingSchedule schedule{std::move(*reminders), {}};
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(rows.get())) == SQLITE_ROW)
            schedule.recordings.append(entryOf(rows));
        if (step != SQLITE_DONE)
            return std::nullopt;
        return schedule;
    }

    bool replaceSchedule(const QString& account, const RecordingSchedule& schedule) {
        // BEGIN IMMEDIATE takes the write lock at once. If another connection holds it beyond the
        // busy timeout of two seconds, this fails before a row is deleted. ready() comes first so
        // that the calls to it inside the transaction find the database open.
        if (!ready() || !run(db, "BEGIN IMMEDIATE"))
            return false;
        bool written = true;
        for (const char* sql :
             {"DELETE FROM reminders WHERE account = ?1",
              "DELETE FROM recordings WHERE account = ?1 AND state = 'scheduled'"}) {
            Statement drop(db, sql);
            // After the first failure `written` stays false: the later deletes and both insert
            // loops are skipped, and the end is the ROLLBACK.
            written = written && drop;
            if (written) {
                drop.bind(1, account);
                written = sqlite3_step(drop.get()) == SQLITE_DONE;
            }
        }
        for (qsizetype i = 0; written && i < schedule.reminders.size(); ++i) {
            // A copy, because the account is filled in here: entries read from a user data file
            // come without one.
            Reminder reminder = schedule.reminders[i];
            reminder.account = account;
            written = addReminder(reminder) != 0;
        }
        for (qsizetype i = 0; written && i < schedule.recordings.size(); ++i) {
            RecordingEntry entry = schedule.recordings[i];
            entry.account = account;
            // Only rows in state scheduled are deleted by the next replacement; one inserted in
            // another state would outlive it.
            entry.state = State::scheduled;
            // An entry whose id is still held by a row that stayed makes add return 0, and with it
            // the whole replacement is undone.
            written = add(entry) != 0;
        }
        if (written && run(db, "COMMIT"))
            return true;
        // Needed after a failed COMMIT too, which can leave the transaction open; the next BEGIN
        // would then fail.
        run(db, "ROLLBACK");
        return false;
    }

    // `sql` must take the id as ?1. Removing an id that is not there succeeds, unlike saving one,
    // since the DELETE ends in SQLITE_DONE either way.
    bool remove(qint64 id, const char* sql) {
        if (!ready())
            return false;
        Statement row(db, sql);
        if (!row)
            return false;
        row.bind(1, id);
        return sqlite3_step(row.get()) == SQLITE_DONE;
    }

    bool remove(qint64 id) { return remove(id, "DELETE FROM recordings WHERE id = ?1"); }
};

RecordingStore::RecordingStore(QString path) : m_worker(std::make_shared<Worker>()) {
    // Only the path is set here, before any job can run; the disk is first touched by ready() on
    // the pool's thread.
    m_worker->path = path.isEmpty()
                         ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                               u"/recordings.sqlite"_s
                         : path;
    // With one thread the pool is a queue, which keeps the jobs in order and the Worker free of
    // locks.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1); // the database stays with the thread that opened it
}

RecordingStore::~RecordingStore() {
    // A coroutine whose job is finished here may resume only after the store is gone; the ones
    // that emit signals check their QPointer for that.
    m_pool.waitForDone();
}

RecordingStore& RecordingStore::shared() {
    // Never destroyed (a recording's end is written until the very end); the program waits for
    // its writes when it quits.
    static RecordingStore* const store = [] {
        // This runs once, so the first call should come after the QCoreApplication is made:
        // without one there is nothing to connect to.
        auto* made = new RecordingStore;
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app,
                             [made] { made->waitForWrites(); });
        return made;
    }();
    return *store;
}

void RecordingStore::waitForWrites() {
    m_pool.waitForDone();
}

QCoro::Task<qint64> RecordingStore::add(RecordingEntry entry) {
    entry.id = 0; // a new entry: the database gives its id
    QFuture<qint64> added =
        QtConcurrent::run(&m_pool, [worker = m_worker, entry] { return worker->add(entry); });
    // Taken before the co_await, while the store still exists. It may be destroyed during the
    // wait; the id is then still returned and only the signal is left out.
    QPointer<RecordingStore> self(this);
    const qint64 id = co_await added;
    if (id == 0)
        throw RecordingStoreFailure("The list of recordings could not be written.");
    if (self)
        emit changed();
    co_return id;
}

QCoro::Task<> RecordingStore::save(RecordingEntry entry) {
    QFuture<bool> saved =
        QtConcurrent::run(&m_pool, [worker = m_worker, entry] { return worker->save(entry); });
    QPointer<RecordingStore> self(this);
    if (!co_await saved)
        throw RecordingStoreFailure("The list of recordings could not be written.");
    if (self)
        emit changed();
}

QCoro::Task<QList<RecordingEntry>> RecordingStore::entries(QString account) {
    QFuture<QList<RecordingEntry>> found = QtConcurrent::run(
        &m_pool, [worker = m_worker, account] { return worker->entries(account); });
    co_return co_await found;
}

QCoro::Task<> RecordingStore::remove(qint64 id) {
    QFuture<bool> removed =
        QtConcurrent::run(&m_pool, [worker = m_worker, id] { return worker->remove(id); });
    QPointer<RecordingStore> self(this);
    if (!co_await removed)
        throw RecordingStoreFailure("The list of recordings could not be written.");
    if (self)
        emit changed();
}

QCoro::Task<qint64> RecordingStore::addReminder(Reminder reminder) {
    reminder.id = 0;
    QFuture<qint64> added = QtConcurrent::run(
        &m_pool, [worker = m_worker, reminder] { return worker->addReminder(reminder); });
    // Nothing after this wait uses the store, so no QPointer is needed. Adding or removing a
    // single reminder does not emit changed().
    const qint64 id = co_await added;
    if (id == 0)
        throw RecordingStoreFailure("The reminder could not be kept.");
    co_return id;
}

QCoro::Task<QList<Reminder>> RecordingStore::reminders(QString account) {
    QFuture<QList<Reminder>> found = QtConcurrent::run(
        &m_pool, [worker = m_worker, account] { return worker->reminders(account); });
    co_return co_await found;
}

QCoro::Task<RecordingSchedule> RecordingStore::schedule(QString account) {
    QFuture<std::optional<RecordingSchedule>> read = QtConcurrent::run(
        &m_pool, [worker = m_worker, account] { return worker->schedule(account); });
    std::optional<RecordingSchedule> schedule = co_await read;
    if (!schedule)
        throw RecordingStoreFailure("The reminders and scheduled recordings could not be read.");
    // Moved by hand, because `*schedule` is not a plain local variable and would be copied.
    co_return std::move(*schedule);
}

QCoro::Task<> RecordingStore::replaceSchedule(QString account, RecordingSchedule schedule) {
    // The schedule is moved into the job and the parameter is not to be read afterwards. The
    // account is copied, as the signal at the end needs it.
    QFuture<bool> replaced =
        QtConcurrent::run(&m_pool, [worker = m_worker, account, schedule = std::move(schedule)] {
            return worker->replaceSchedule(account, schedule);
        });
    QPointer<RecordingStore> self(this);
    if (!co_await replaced)
        throw RecordingStoreFailure("The reminders and scheduled recordings could not be written.");
    if (!self)
        co_return;
    emit changed();
    emit scheduleReplaced(account);
}

QCoro::Task<> RecordingStore::removeReminder(qint64 id) {
    QFuture<bool> removed = QtConcurrent::run(&m_pool, [worker = m_worker, id] {
        return worker->remove(id, "DELETE FROM reminders WHERE id = ?1");
    });
    if (!co_await removed)
        throw RecordingStoreFailure("The reminder could not be removed.");
}
