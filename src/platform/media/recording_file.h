#pragma once

#include <QDateTime>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class QFile;

// Where a recording's bytes go: a file of its own, made new (never one that is there) and written
// as the stream's bytes arrive, not re-encoded. A transport stream plays up to its last whole
// packet, so what was written stays playable whatever ends it: a stop, a failed write, a kill.
// Written from the reading thread, read from any.
class RecordingFile {
public:
    enum class Fault {
        none,
        folder,   // the folder could not be made, or a file in it
        full,     // the disk is full
        tooLarge, // the file may not grow (a file size limit, a file system's largest file)
        write,    // any other failed write
    };

    // Makes `name` in `folder` (the folder too when it is missing), or "name (2).ts" and on
    // when that is taken; nothing on failure, with the reason in `why`.
    static std::unique_ptr<RecordingFile> create(const QString& folder, const QString& name,
                                                 Fault* why);
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Appends; false once a write failed (the rest is not written, what was stays).
    bool write(const char* data, qint64 size);
    // The stream dropped and was opened again: what came meanwhile is missing.
    void noteGap() { ++m_gaps; }
    // Writes out what the system holds and closes the file.
    void finish();

    const QString& path() const { return m_path; }
    qint64 bytes() const { return m_bytes.load(); }
    int gaps() const { return m_gaps.load(); }
    Fault fault() const { return m_fault.load(); }

    // "Channel – Title – 2026-12-18 20.00.ts", made safe as a file name on every system: no
    // character Windows forbids or that ends a path, no name Windows reserves (CON, COM1, ...),
    // no trailing dot or space, and short enough for a path in a deep folder. `title` empty:
    // the channel alone.
    static QString fileName(const QString& channel, const QString& title, const QDateTime& start);

private:
    RecordingFile(QString path, std::unique_ptr<QFile> file);

    const QString m_path;
    std::mutex m_lock;
    std::unique_ptr<QFile> m_file;
    std::atomic<qint64> m_bytes{0};
    std::atomic<int> m_gaps{0};
    std::atomic<Fault> m_fault{Fault::none};
};
