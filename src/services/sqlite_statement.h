#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>

#include <sqlite3.h>

// The local stores' use of SQLite, on their own threads.
namespace sqlite {

// One prepared statement, finalised however its use ends.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return m_stmt; }
    sqlite3_stmt* get() const { return m_stmt; }
    void bind(int index, const QString& text) {
        const QByteArray bytes = text.toUtf8();
        sqlite3_bind_text(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, double value) { sqlite3_bind_double(m_stmt, index, value); }
    // Ready to run again with new values.
    void reset() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
    QString text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column));
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// SQLite takes a file's name in UTF-8 on every system (on Windows it turns it into UTF-16 itself);
// Qt's native 8-bit name there is the ANSI code page's, which fails for a user named "Zoë".
inline QByteArray fileName(const QString& path) {
    return QDir::toNativeSeparators(path).toUtf8();
}

inline bool run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Opens the database at `path` (its folder made) and runs `setup` on it. A file that is not a
// database (damaged, or something else) is set aside as ".broken", and a new one is made.
inline bool openOrSetAside(const QString& path, sqlite3** db,
                           const std::function<bool(sqlite3*)>& setup) {
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray file = fileName(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (sqlite3_open_v2(file.constData(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(*db, 2000);
            if (setup(*db))
                return true;
        }
        sqlite3_close(*db);
        *db = nullptr;
        const QString broken = path + QStringLiteral(".broken");
        QFile::remove(broken);
        if (!QFile::rename(path, broken))
            return false;
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
    }
    return false;
}

} // namespace sqlite
