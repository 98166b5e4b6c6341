#pragma once

#include "failures.h"
#include "xmltv_reader.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <memory>

struct sqlite3;

// Writes a new full guide into a database file of its own beside the one in use
// (GuideStore::pendingPath), in transactions of a few thousand programmes; the store puts it in
// place once it is complete (GuideStore::install). Until then the guide in use stays as it was,
// and a failed or abandoned write leaves no trace. Used on one thread (the ingest's); its memory
// does not grow with the guide.
class GuideWriter {
public:
    // `path`: the store's pendingPath().
    explicit GuideWriter(QString path);
    ~GuideWriter(); // abandons what was not committed
    GuideWriter(const GuideWriter&) = delete;
    GuideWriter& operator=(const GuideWriter&) = delete;

    // False once the file cannot be written (error() says so); what is added after is dropped.
    bool add(const GuideProgramme& programme);
    // Indexes the programmes and makes the file whole on disk, ready to be installed.
    bool commit();
    qint64 added() const { return m_added; }
    const QString& error() const { return m_error; }

private:
    bool fail(const char* what);
    void close();

    QString m_path; // the one being written
    sqlite3* m_db = nullptr;
    struct sqlite3_stmt* m_insert = nullptr;
    struct sqlite3_stmt* m_index = nullptr; // the words of what was inserted
    qint64 m_added = 0;
    int m_inBatch = 0;
    bool m_done = false;
    QString m_error;
};

// The full guide kept locally: an SQLite database ("guide.sqlite" in the cache folder, with a
// full-text index of titles and descriptions), read on a thread of its own so that no page waits
// on the disk. Pages ask for windows of it, never for all of it.
class GuideStore : public QObject {
    Q_OBJECT
public:
    // `path` empty: "guide.sqlite" in the cache folder.
    explicit GuideStore(QString path = {});
    ~GuideStore() override;

    const QString& path() const { return m_path; }
    // When the guide in use was written; invalid when there is none.
    QDateTime writtenAt() const;
    // Where a GuideWriter writes the next guide.
    QString pendingPath() const { return m_path + QStringLiteral(".new"); }
    // The programmes of `channels` that overlap [from, to), channel by channel as asked, each by
    // start. Empty when there is no guide yet.
    QCoro::Task<QList<GuideProgramme>> window(QStringList channels, qint64 from, qint64 to);
    // Programmes whose title or description has words beginning with each word of `text`
    // (letter case and accents aside): the first `limit` to end after `from`, by start.
    QCoro::Task<QList<GuideProgramme>> search(QString text, qint64 from, int limit);
    // Puts the guide a GuideWriter completed at pendingPath() in place of the one in use; the
    // reads after it see the new one. Throws GuideFailure when it could not (the old one stays
    // when it could not be removed).
    QCoro::Task<> install();
    // Removes the guide. Throws GuideFailure when it could not.
    QCoro::Task<> clear();

signals:
    void changed();

private:
    struct Reader;
    QString m_path;
    std::shared_ptr<Reader> m_reader;
    QThreadPool m_pool; // one thread: the reading connection is only ever touched there
};

// A guide that could not be read, stored, put in place or removed, with the text to show.
class GuideFailure : public ZelvoFailure {
public:
    using ZelvoFailure::ZelvoFailure;
};
