#include "guide_store.h"

#include "sqlite_statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;
using sqlite::run;
using sqlite::Statement;

namespace {

constexpr int batchSize = 5000;

void removeDatabase(const QString& path) {
    for (const QString& suffix : {u""_s, u"-journal"_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(path + suffix);
}

GuideProgramme programmeOf(const Statement& row) {
    return {row.text(0), sqlite3_column_int64(row.get(), 1), sqlite3_column_int64(row.get(), 2),
            row.text(3), row.text(4)};
}

// The user's words as a full-text query that can only match them: each word a quoted prefix,
// all of them required. Query syntax typed by the user ("OR", quotes, stars, columns) is never
// read as syntax.
QString matchQuery(const QString& text) {
    QStringList words;
    QString word;
    for (const QChar c : text + u' ') {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words << u'"' + word + u"\"*"_s;
            word.clear();
        }
    }
    return words.join(u' ');
}

} // namespace

GuideWriter::GuideWriter(QString path) : m_path(std::move(path)) {
    QDir().mkpath(QFileInfo(m_path).path());
    removeDatabase(m_path); // a write that was cut off before
    const QByteArray file = QFile::encodeName(m_path);
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        fail("open");
        return;
    }
    // A file of its own that nobody reads until it is complete: no journal, no syncs while it
    // fills (a cut write is thrown away), a small page cache.
    if (!run(m_db, "PRAGMA journal_mode=OFF") || !run(m_db, "PRAGMA synchronous=OFF") ||
        !run(m_db, "PRAGMA cache_size=-8192") ||
        !run(m_db, "CREATE TABLE programme(id INTEGER PRIMARY KEY, channel TEXT NOT NULL, "
                   "start INTEGER NOT NULL, stop INTEGER NOT NULL, title TEXT NOT NULL, "
                   "description TEXT NOT NULL)") ||
        !run(m_db, "CREATE VIRTUAL TABLE programme_text USING fts5(title, description, "
                   "content='programme', content_rowid='id', "
                   "tokenize='unicode61 remove_diacritics 2', detail=none)") ||
        sqlite3_prepare_v2(m_db,
                           "INSERT INTO programme(channel, start, stop, title, description) "
                           "VALUES(?, ?, ?, ?, ?)",
                           -1, &m_insert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db,
                           "INSERT INTO programme_text(rowid, title, description) VALUES(?, ?, ?)",
                           -1, &m_index, nullptr) != SQLITE_OK)
        fail("prepare");
}

GuideWriter::~GuideWriter() {
    close();
    if (!m_done)
        removeDatabase(m_path);
}

bool GuideWriter::fail(const char* what) {
    if (m_error.isEmpty())
        m_error = u"The guide could not be stored ("_s + QLatin1StringView(what) + u")."_s;
    close();
    return false;
}

void GuideWriter::close() {
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    sqlite3_finalize(m_index);
    m_index = nullptr;
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool GuideWriter::add(const GuideProgramme& programme) {
    if (!m_error.isEmpty() || m_done)
        return false;
    if (m_inBatch == 0 && !run(m_db, "BEGIN"))
        return fail("begin");
    const QByteArray channel = programme.channel.toUtf8();
    const QByteArray title = programme.title.toUtf8();
    const QByteArray description = programme.description.toUtf8();
    sqlite3_bind_text(m_insert, 1, channel.constData(), int(channel.size()), SQLITE_STATIC);
    sqlite3_bind_int64(m_insert, 2, programme.start);
    sqlite3_bind_int64(m_insert, 3, programme.stop);
    sqlite3_bind_text(m_insert, 4, title.constData(), int(title.size()), SQLITE_STATIC);
    sqlite3_bind_text(m_insert, 5, description.constData(), int(description.size()), SQLITE_STATIC);
    const int stepped = sqlite3_step(m_insert);
    sqlite3_reset(m_insert);
    if (stepped != SQLITE_DONE)
        return fail("insert");
    // The words are indexed as the rows come: on the writing thread, beside the reading one,
    // rather than in one long pass at the end.
    sqlite3_bind_int64(m_index, 1, sqlite3_last_insert_rowid(m_db));
    sqlite3_bind_text(m_index, 2, title.constData(), int(title.size()), SQLITE_STATIC);
    sqlite3_bind_text(m_index, 3, description.constData(), int(description.size()), SQLITE_STATIC);
    const int indexed = sqlite3_step(m_index);
    sqlite3_reset(m_index);
    if (indexed != SQLITE_DONE)
        return fail("insert");
    ++m_added;
    if (++m_inBatch == batchSize) {
        m_inBatch = 0;
        if (!run(m_db, "COMMIT"))
            return fail("commit");
    }
    return true;
}

bool GuideWriter::commit() {
    if (!m_error.isEmpty() || m_done)
        return false;
    if (m_inBatch > 0 && !run(m_db, "COMMIT"))
        return fail("commit");
    m_inBatch = 0;
    // The channel and time indexes are made once, after the rows: far faster than keeping them
    // while inserting. The last transaction is synced to disk before the file is installed.
    if (!run(m_db, "PRAGMA synchronous=FULL") || !run(m_db, "BEGIN") ||
        !run(m_db, "CREATE INDEX programme_channel_start ON programme(channel, start)") ||
        !run(m_db, "CREATE INDEX programme_start ON programme(start)") || !run(m_db, "COMMIT"))
        return fail("index");
    close();
    m_done = true;
    return true;
}

// Lives on the store's one thread; shared with the jobs so that one still queued at the store's
// end finds it whole.
struct GuideStore::Reader {
    QString path;
    sqlite3* db = nullptr;

    ~Reader() { close(); }

    void close() {
        sqlite3_close(db);
        db = nullptr;
    }

    // Opens the guide at first use; none yet (or a file that is no guide) reads as empty.
    bool ready() {
        if (db)
            return true;
        if (!QFileInfo::exists(path))
            return false;
        const QByteArray file = QFile::encodeName(path);
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            close();
            return false;
        }
        return true;
    }

    QList<GuideProgramme> window(const QStringList& channels, qint64 from, qint64 to) {
        QList<GuideProgramme> found;
        if (!ready())
            return found;
        // A programme begins at most a day before the window: the index then reads only the
        // rows near it (one longer than a day does not show).
        Statement rows(db, "SELECT channel, start, stop, title, description FROM programme "
                           "WHERE channel = ? AND start >= ? AND start < ? AND stop > ? "
                           "ORDER BY start");
        if (!rows)
            return found;
        for (const QString& channel : channels) {
            rows.bind(1, channel);
            rows.bind(2, from - 86400);
            rows.bind(3, to);
            rows.bind(4, from);
            while (sqlite3_step(rows.get()) == SQLITE_ROW)
                found << programmeOf(rows);
            rows.reset();
        }
        return found;
    }

    QList<GuideProgramme> search(const QString& text, qint64 from, int limit) {
        QList<GuideProgramme> found;
        const QString query = matchQuery(text);
        if (query.isEmpty() || limit <= 0 || !ready())
            return found;
        Statement rows(db, "SELECT p.channel, p.start, p.stop, p.title, p.description "
                           "FROM programme_text JOIN programme p ON p.id = programme_text.rowid "
                           "WHERE programme_text MATCH ? AND p.stop > ? ORDER BY p.start LIMIT ?");
        if (!rows)
            return found;
        rows.bind(1, query);
        rows.bind(2, from);
        rows.bind(3, qint64(limit));
        while (sqlite3_step(rows.get()) == SQLITE_ROW)
            found << programmeOf(rows);
        return found;
    }

    // Closes the guide in use and puts the new one (or none) in its place.
    bool replaceWith(const QString& pending) {
        close();
        removeDatabase(path);
        if (QFileInfo::exists(path))
            return false;
        return pending.isEmpty() || QFile::rename(pending, path);
    }
};

GuideStore::GuideStore(QString path)
    : m_path(path.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                  u"/guide.sqlite"_s
                            : std::move(path)),
      m_reader(std::make_shared<Reader>()) {
    m_reader->path = m_path;
    m_pool.setMaxThreadCount(1);
}

QDateTime GuideStore::writtenAt() const {
    return QFileInfo(m_path).lastModified();
}

GuideStore::~GuideStore() {
    m_pool.waitForDone();
}

QCoro::Task<QList<GuideProgramme>> GuideStore::window(QStringList channels, qint64 from,
                                                      qint64 to) {
    QFuture<QList<GuideProgramme>> found =
        QtConcurrent::run(&m_pool, [reader = m_reader, channels, from, to] {
            return reader->window(channels, from, to);
        });
    co_return co_await found;
}

QCoro::Task<QList<GuideProgramme>> GuideStore::search(QString text, qint64 from, int limit) {
    QFuture<QList<GuideProgramme>> found =
        QtConcurrent::run(&m_pool, [reader = m_reader, text, from, limit] {
            return reader->search(text, from, limit);
        });
    co_return co_await found;
}

QCoro::Task<> GuideStore::install() {
    QFuture<bool> installed =
        QtConcurrent::run(&m_pool, [reader = m_reader, pending = pendingPath()] {
            return reader->replaceWith(pending);
        });
    const bool done = co_await installed;
    if (!done)
        throw GuideFailure(u"The new guide could not be put in place."_s);
    emit changed();
}

QCoro::Task<> GuideStore::clear() {
    QFuture<bool> cleared =
        QtConcurrent::run(&m_pool, [reader = m_reader] { return reader->replaceWith({}); });
    const bool done = co_await cleared;
    if (!done)
        throw GuideFailure(u"The guide could not be removed."_s);
    emit changed();
}
