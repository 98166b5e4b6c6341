#include "guide_store.h"

#include "sqlite_statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <vector>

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

// The user's words: runs of letters and digits.
QStringList wordsOf(const QString& text) {
    QStringList words;
    QString word;
    for (const QChar c : text + u' ') {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    return words;
}

// The user's words as a full-text query that can only match them: each word a quoted prefix,
// all of them required. Query syntax typed by the user ("OR", quotes, stars, columns) is never
// read as syntax.
QString matchQuery(const QStringList& words) {
    QStringList quoted;
    for (const QString& word : words)
        quoted << u'"' + word + u"\"*"_s;
    return quoted.join(u' ');
}

// Text as the index's tokenizer compares it: letters and digits in lower case without their
// accents, anything else a space (combining marks dropped). Made once for all of UTF-16.
const std::vector<char16_t>& foldTable() {
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> folded(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            QChar ch{char16_t(c)};
            if (ch.isSurrogate()) {
                folded[c] = char16_t(c); // a letter outside the first plane stays as it is
                continue;
            }
            if (ch.category() == QChar::Mark_NonSpacing) {
                folded[c] = 0;
                continue;
            }
            if (!ch.isLetterOrNumber()) {
                folded[c] = u' ';
                continue;
            }
            while (ch.decompositionTag() == QChar::Canonical && !ch.decomposition().isEmpty())
                ch = ch.decomposition().front();
            folded[c] = ch.toLower().unicode();
        }
        return folded;
    }();
    return table;
}

// `text` folded, appended to `out` after a space, so that " word" finds a word's beginning.
void appendFolded(QString& out, QStringView text) {
    const std::vector<char16_t>& table = foldTable();
    const qsizetype at = out.size();
    out.resize(at + 1 + text.size());
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* to = begin + at;
    *to++ = u' ';
    for (const QChar c : text)
        if (const char16_t f = table[c.unicode()])
            *to++ = f;
    out.truncate(to - begin);
}

// A text column of the row in hand, as UTF-16 without a copy.
QStringView textView(const Statement& row, int column) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(row.get(), column));
    return text ? QStringView(text, sqlite3_column_bytes16(row.get(), column) / 2) : QStringView();
}

} // namespace

GuideWriter::GuideWriter(QString path) : m_path(std::move(path)) {
    QDir().mkpath(QFileInfo(m_path).path());
    removeDatabase(m_path); // a write that was cut off before
    const QByteArray file = sqlite::fileName(m_path);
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
        !run(m_db, "CREATE INDEX programme_stop ON programme(stop)") ||
        !run(m_db, "CREATE INDEX programme_id_stop ON programme(id, stop)") || !run(m_db, "COMMIT"))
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
    // False for a guide written before programmes were indexed by their end.
    bool hasSearchIndexes = false;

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
        const QByteArray file = sqlite::fileName(path);
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            close();
            return false;
        }
        Statement index(db, "SELECT 1 FROM sqlite_master WHERE name = 'programme_id_stop'");
        hasSearchIndexes = index && sqlite3_step(index.get()) == SQLITE_ROW;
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

    // The first `limit` programmes to end after `from` whose words begin with all of `text`'s,
    // by start.
    QList<GuideProgramme> search(const QString& text, qint64 from, int limit) {
        QList<GuideProgramme> found;
        const QStringList words = wordsOf(text);
        if (words.isEmpty() || limit <= 0 || !ready())
            return found;
        // Words most programmes have (a letter or two as the user begins to type) match so many
        // rows that the index's answer is slow to gather: the programmes are read in the order
        // they end and tested here instead, which finds enough of those within a few thousand.
        // A word rarer than about one programme in 40 is not found there, and is rare enough
        // for the index to answer quickly.
        if (!walkProgrammes(words, from, limit, found))
            found = indexedProgrammes(matchQuery(words), from, limit);
        std::stable_sort(
            found.begin(), found.end(),
            [](const GuideProgramme& a, const GuideProgramme& b) { return a.start < b.start; });
        return found;
    }

    // False when `walked` rows were read without finding `limit`: the rest is left to the index.
    bool walkProgrammes(const QStringList& words, qint64 from, int limit,
                        QList<GuideProgramme>& found) {
        constexpr qint64 walked = 4000;
        if (!hasSearchIndexes)
            return false;
        QStringList needles;
        for (const QString& word : words) {
            QString needle;
            appendFolded(needle, word);
            needles << needle;
        }
        Statement rows(db, "SELECT channel, start, stop, title, description FROM programme "
                           "WHERE stop > ? ORDER BY stop LIMIT ?");
        if (!rows)
            return false;
        rows.bind(1, from);
        rows.bind(2, walked);
        qint64 read = 0;
        QString folded;
        while (sqlite3_step(rows.get()) == SQLITE_ROW) {
            ++read;
            folded.clear();
            appendFolded(folded, textView(rows, 3));
            appendFolded(folded, textView(rows, 4));
            const bool all =
                std::all_of(needles.cbegin(), needles.cend(),
                            [&folded](const QString& n) { return folded.contains(n); });
            if (all) {
                found << programmeOf(rows);
                if (found.size() == limit)
                    return true;
            }
        }
        return read < walked; // all of the guide was read
    }

    QList<GuideProgramme> indexedProgrammes(const QString& query, qint64 from, int limit) {
        QList<GuideProgramme> found;
        if (!hasSearchIndexes) { // a guide of an earlier version, until it is renewed
            Statement rows(db, "SELECT p.channel, p.start, p.stop, p.title, p.description "
                               "FROM programme_text JOIN programme p "
                               "ON p.id = programme_text.rowid WHERE programme_text MATCH ? "
                               "AND p.stop > ? ORDER BY p.stop LIMIT ?");
            if (!rows)
                return found;
            rows.bind(1, query);
            rows.bind(2, from);
            rows.bind(3, qint64(limit));
            while (sqlite3_step(rows.get()) == SQLITE_ROW)
                found << programmeOf(rows);
            return found;
        }
        // The matches' ends come from a small index beside the rows rather than from the rows
        // themselves, spread over the file; only the rows shown are read.
        Statement ids(db, "SELECT t.rowid FROM programme_text t CROSS JOIN programme p "
                          "INDEXED BY programme_id_stop ON p.id = t.rowid "
                          "WHERE programme_text MATCH ? AND p.stop > ? ORDER BY p.stop LIMIT ?");
        Statement row(db, "SELECT channel, start, stop, title, description FROM programme "
                          "WHERE id = ?");
        if (!ids || !row)
            return found;
        ids.bind(1, query);
        ids.bind(2, from);
        ids.bind(3, qint64(limit));
        while (sqlite3_step(ids.get()) == SQLITE_ROW) {
            row.bind(1, sqlite3_column_int64(ids.get(), 0));
            if (sqlite3_step(row.get()) == SQLITE_ROW)
                found << programmeOf(row);
            row.reset();
        }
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
