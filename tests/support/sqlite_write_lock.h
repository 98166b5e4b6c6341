#pragma once

#include <QDir>
#include <QString>

#include <sqlite3.h>

// A second connection that holds a store's write lock for as long as it lives: the store goes on
// reading (write-ahead log), and each write it begins fails after its busy time-out, as with a
// disk that stops taking writes midway.
class SqliteWriteLock {
public:
    explicit SqliteWriteLock(const QString& path) {
        if (sqlite3_open_v2(QDir::toNativeSeparators(path).toUtf8().constData(), &m_db,
                            SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            m_held = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~SqliteWriteLock() {
        if (m_held)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    SqliteWriteLock(const SqliteWriteLock&) = delete;
    SqliteWriteLock& operator=(const SqliteWriteLock&) = delete;
    bool held() const { return m_held; }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};
