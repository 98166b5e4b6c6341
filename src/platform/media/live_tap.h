#pragma once

#include "player_failure.h"
#include "recording_file.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// A live channel read by the program itself into a ring on disk, which the engine reads in its
// turn. So the stream goes on being read over its one connection while the picture is paused or
// behind; once the ring is full its oldest part goes; a connection that drops is opened again
// underneath (after about 1, 2 and 4 s, as the player's own reconnects), and what was read stays.
// The engine opens it as "zelvotap://<id>/<offset>": the picture goes back, or to the live edge,
// by being opened again at the offset of that moment, which the tap knows from when each part
// arrived. Its connection closes and its file goes with the tap.
class LiveTap {
public:
    enum class State { connecting, flowing, reconnecting, failed };

    // Starts reading `url` at once, into a ring of `capacity` bytes in `folder` (no folder: a small
    // ring in memory, of at most `capacity` when that is above 0); the engine finds it by its
    // address from then on.
    static std::shared_ptr<LiveTap> start(QUrl url, const QString& folder, qint64 capacity);
    LiveTap(QUrl url, const QString& folder, qint64 capacity); // use start()
    ~LiveTap();
    // Closes the connection at once and ends what the engine reads (the engine may hold the tap
    // a little longer, until it has closed its stream); removes the ring's file.
    void close();
    // The picture no longer needs it: it closes, unless it is recording, and then once the
    // recording ends.
    void leave();

    // Writes every byte that arrives from now on into `file` as well, as it comes, over the same
    // connection; a drop that the tap comes back from is noted there as a gap.
    void record(std::shared_ptr<RecordingFile> file);
    // Writes no more into the recording's file and gives it back (none when it was not
    // recording); the tap closes when the picture has left it.
    std::shared_ptr<RecordingFile> endRecording();
    bool recording() const;
    // The picture has left it: only a recording holds its connection.
    bool left() const;
    LiveTap(const LiveTap&) = delete;
    LiveTap& operator=(const LiveTap&) = delete;

    // The address the engine opens it by, from `offset` (clamped into what is held).
    QByteArray address(qint64 offset) const;
    // Opens the tap registered for the engine address `uri` (the engine's stream callbacks);
    // false for another.
    static bool openForEngine(const char* uri, struct mpv_stream_cb_info* info);
    // The engine's name for taps.
    static constexpr const char* protocol = "zelvotap";

    // What is held: [tail, head) in bytes of the stream read so far.
    qint64 tail() const;
    qint64 head() const;
    // The offset of the part that arrived at `ms` (a steady clock's milliseconds), within what is
    // held; when the oldest part held arrived.
    qint64 offsetAt(qint64 ms) const;
    qint64 oldestAt() const;
    State state() const { return m_state.load(); }
    PlayerFailure failure() const { return m_failure.load(); }
    // The disk could not take it: what comes goes through a small ring in memory instead.
    bool writeFailed() const { return m_writeFailed.load(); }
    // Connections opened so far (one at a time).
    int connections() const { return m_connections.load(); }

    static qint64 nowMs();

private:
    struct Reader;
    void run();
    void append(const QByteArray& bytes);
    void noteGap();
    // Blocks until bytes at the reader's place are held, the reader is cancelled or no more come.
    int64_t read(Reader& reader, char* buffer, uint64_t size);
    // The ring's storage: a file, or memory once the file could not be written.
    bool store(qint64 at, const char* data, qint64 size);
    bool load(qint64 at, char* data, qint64 size);

    class QObject* m_context = nullptr; // the reading thread's, for closing it at once
    const QUrl m_url;
    const quint64 m_id;
    qint64 m_capacity;
    QString m_path;
    std::unique_ptr<class QFile> m_file;
    std::shared_ptr<RecordingFile> m_recording;
    bool m_left = false; // the picture left it
    QByteArray m_memory; // used once the file failed

    mutable std::mutex m_lock;
    std::condition_variable m_grown;
    qint64 m_head = 0;
    qint64 m_tail = 0;
    std::deque<std::pair<qint64, qint64>> m_arrivals; // (offset, ms), one every tenth of a second

    std::atomic<bool> m_closing{false};
    std::atomic<State> m_state{State::connecting};
    std::atomic<PlayerFailure> m_failure{PlayerFailure::none};
    std::atomic<bool> m_writeFailed{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};
