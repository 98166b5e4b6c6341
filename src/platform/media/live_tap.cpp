/*
 * Downloads one live stream on a thread of its own into a fixed-size ring, while the engine reads
 * the same bytes back at its own pace. run() connects and reconnects, append() writes at the head
 * and moves the tail, and read() serves each engine stream from its own position. Both sides share
 * the ring under m_lock. Offsets count bytes since the stream began, so they stay valid across
 * reconnects and are folded into the ring by modulo. The engine reaches a tap through a registry
 * that start() fills, so only a tap made there can be opened by address.
 */
#include "live_tap.h"

#include "reconnect_policy.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

#include <mpv/stream_cb.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// What the ring falls back to in memory once the disk cannot take it: the picture goes on.
constexpr qint64 memoryRing = qint64(16) * 1024 * 1024;
// At most one arrival is noted per step, about 600 a minute, so offsetAt() finds a moment no more
// finely than this.
constexpr qint64 arrivalStepMs = 100;

std::mutex registryLock;
// Weak pointers, so that an entry does not keep a tap alive. Access needs registryLock.
QHash<quint64, std::weak_ptr<LiveTap>>& registry() {
    static QHash<quint64, std::weak_ptr<LiveTap>> taps;
    return taps;
}
// Ids are not used twice in a run, so an old address cannot open a newer tap.
std::atomic<quint64> nextId{1};

// A reply that never got a status converts to 0 and counts as a network failure, as a 500 does.
PlayerFailure failureOf(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 404 || status == 410)
        return PlayerFailure::notFound;
    if (status == 401 || status == 403)
        return PlayerFailure::refused;
    return PlayerFailure::network;
}

} // namespace

// One stream the engine has open. It shares ownership of the tap, so the tap outlives its player's
// interest until the engine closes the stream. The flag is atomic because it is set while a read
// may be blocked on another thread.
struct LiveTap::Reader {
    std::shared_ptr<LiveTap> tap;
    qint64 position = 0;
    std::atomic<bool> cancelled{false};
};

qint64 LiveTap::nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<LiveTap> LiveTap::start(QUrl url, const QString& folder, qint64 capacity) {
    auto tap = std::make_shared<LiveTap>(std::move(url), folder, capacity);
    std::lock_guard held(registryLock);
    registry().insert(tap->m_id, tap);
    return tap;
}

LiveTap::LiveTap(QUrl url, const QString& folder, qint64 capacity)
    : m_url(std::move(url)), m_id(nextId++), m_capacity(std::max<qint64>(capacity, 1)) {
    if (folder.isEmpty()) {
        // Without a folder, a capacity of 0 gives 16 MiB, 4 MiB stays 4 MiB and 100 MiB is cut to
        // 16 MiB.
        m_capacity = capacity > 0 ? std::min(capacity, memoryRing) : memoryRing;
        m_memory.resize(m_capacity);
    } else {
        QDir().mkpath(folder);
        m_path = QDir(folder).filePath(
            QStringLiteral("live-%1.ring").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        m_file = std::make_unique<QFile>(m_path);
        if (!m_file->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
            m_file.reset();
            m_writeFailed = true;
            m_capacity = memoryRing;
            m_memory.resize(m_capacity);
        }
    }
    // Started last, because run() uses the storage chosen above.
    m_thread = std::thread([this] { run(); });
}

LiveTap::~LiveTap() {
    close();
}

// May be called again: the later call finds no entry, thread or file left. It must not run on the
// tap's own thread, which it joins.
void LiveTap::close() {
    {
        std::lock_guard held(registryLock);
        registry().remove(m_id);
    }
    // Set before m_context is looked at. run() publishes its loop first and checks this flag
    // afterwards, so one of the two sides notices the other.
    m_closing = true;
    {
        std::lock_guard held(m_lock);
        if (m_context)
            QMetaObject::invokeMethod(m_context, "quit", Qt::QueuedConnection);
    }
    m_grown.notify_all();
    // Joined without m_lock, since the thread takes that lock itself and would otherwise never
    // end.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard held(m_lock);
    if (m_file) {
        m_file->close();
        QFile::remove(m_path);
        m_file.reset();
    }
}

// m_left and m_recording change under one lock, so whichever of leave() and endRecording() comes
// second does the closing. close() takes the same lock, hence the inner scope.
void LiveTap::leave() {
    {
        std::lock_guard held(m_lock);
        m_left = true;
        if (m_recording)
            return;
    }
    close();
}

void LiveTap::record(std::shared_ptr<RecordingFile> file) {
    std::lock_guard held(m_lock);
    m_recording = std::move(file);
}

std::shared_ptr<RecordingFile> LiveTap::endRecording() {
    std::shared_ptr<RecordingFile> file;
    bool left = false;
    {
        std::lock_guard held(m_lock);
        file = std::exchange(m_recording, nullptr);
        left = m_left;
    }
    if (left)
        close();
    return file;
}

bool LiveTap::recording() const {
    std::lock_guard held(m_lock);
    return bool(m_recording);
}

bool LiveTap::left() const {
    std::lock_guard held(m_lock);
    return m_left;
}

QByteArray LiveTap::address(qint64 offset) const {
    return QByteArray(protocol) + "://" + QByteArray::number(m_id) + '/' +
           QByteArray::number(std::max<qint64>(offset, 0));
}

qint64 LiveTap::tail() const {
    std::lock_guard held(m_lock);
    return m_tail;
}

qint64 LiveTap::head() const {
    std::lock_guard held(m_lock);
    return m_head;
}

// Takes the first arrival at or after the moment. With arrivals (0, 1000), (5000, 1100) and (9000,
// 1200), 1050 gives 5000, or 6000 if the tail is already there; 1300 gives the head, the live
// edge.
qint64 LiveTap::offsetAt(qint64 ms) const {
    std::lock_guard held(m_lock);
    for (const auto& [offset, at] : m_arrivals)
        if (at >= ms)
            return std::max(offset, m_tail);
    return m_head;
}

qint64 LiveTap::oldestAt() const {
    std::lock_guard held(m_lock);
    for (const auto& [offset, at] : m_arrivals)
        if (offset >= m_tail)
            return at;
    // With no arrival to go by, the age held comes out as zero.
    return nowMs();
}

// Needs m_lock and a piece that does not cross the ring's end. Reads and writes share one file
// position, so each seeks first.
bool LiveTap::store(qint64 at, const char* data, qint64 size) {
    if (m_file)
        return m_file->seek(at) && m_file->write(data, size) == size;
    std::memcpy(m_memory.data() + at, data, size_t(size));
    return true;
}

bool LiveTap::load(qint64 at, char* data, qint64 size) {
    if (m_file)
        return m_file->seek(at) && m_file->read(data, size) == size;
    std::memcpy(data, m_memory.constData() + at, size_t(size));
    return true;
}

void LiveTap::append(const QByteArray& bytes) {
    std::unique_lock held(m_lock);
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // A piece stops at the ring's end. With capacity 100 and head 90, 25 bytes go 10 to slot
        // 90 and 15 to slot 0, leaving head 115 and tail 15.
        const qint64 at = m_head % m_capacity;
        const qint64 piece = std::min(left, m_capacity - at);
        if (!store(at, data, piece)) {
            // The disk is full or gone: a small ring in memory from here, and the picture goes
            // on; what the file held is given up.
            m_file->close();
            QFile::remove(m_path);
            m_file.reset();
            m_capacity = memoryRing;
            m_memory.resize(m_capacity);
            // The head keeps counting, so readers' positions and addresses already given out still
            // mean the same bytes.
            m_tail = m_head;
            m_arrivals.clear();
            m_writeFailed = true;
            // Nothing was counted for this piece, so the same bytes are stored again, now in
            // memory, where store() cannot fail.
            continue;
        }
        data += piece;
        left -= piece;
        m_head += piece;
    }
    m_tail = std::max(m_tail, m_head - m_capacity);
    const qint64 now = nowMs();
    if (m_arrivals.empty() || now - m_arrivals.back().second >= arrivalStepMs)
        m_arrivals.emplace_back(m_head - bytes.size(), now);
    // Keeps the note that covers the tail: with notes at 0, 40 and 80 and the tail at 50, only the
    // one at 0 goes.
    while (m_arrivals.size() > 1 && m_arrivals[1].first <= m_tail)
        m_arrivals.pop_front();
    // The copy keeps the recording alive through the write below, even if endRecording() takes it
    // meanwhile.
    const std::shared_ptr<RecordingFile> recording = m_recording;
    held.unlock();
    m_grown.notify_all();
    // The disk's time is the recording's alone: the picture reads the ring meanwhile.
    if (recording)
        recording->write(bytes.constData(), bytes.size());
}

void LiveTap::run() {
    QNetworkAccessManager network;
    ReconnectPolicy policy;
    policy.opened();
    bool everFlowed = false;
    while (!m_closing) {
        QEventLoop loop;
        {
            std::lock_guard held(m_lock);
            m_context = &loop;
        }
        if (m_closing)
            break;
        QNetworkRequest request(m_url);
        request.setMaximumRedirectsAllowed(5);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        // A connection that stays silent this long has dropped.
        request.setTransferTimeout(int(ReconnectPolicy::stallMs));
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        ++m_connections;
        bool flowed = false;
        QObject::connect(reply.get(), &QIODevice::readyRead, &loop, [&] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The body of an error page must not enter the ring as stream data.
            if (status != 200 && status != 206) {
                loop.quit();
                return;
            }
            if (!flowed) {
                // Noted before the new bytes are appended, so the gap lies in front of them in the
                // recording.
                if (everFlowed)
                    noteGap();
                flowed = everFlowed = true;
                policy.loaded(nowMs());
                m_state = State::flowing;
            }
            append(reply->readAll());
        });
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(); // until the connection ends, or close() ends it
        {
            std::lock_guard held(m_lock);
            m_context = nullptr;
        }
        if (m_closing)
            break;
        // Read before the reply is destroyed, which in turn happens before the pause, so two
        // connections never overlap.
        const PlayerFailure why = failureOf(*reply);
        reply->abort();
        reply.reset();
        // A channel that never came is not tried again: the user is told at once.
        const std::optional<int> pause =
            everFlowed ? policy.nextTry(flowed, nowMs()) : std::nullopt;
        if (!pause) {
            // The reason is set before the state, so whoever sees failed also finds why. Bytes
            // still held can be read to their end.
            m_failure = why;
            m_state = State::failed;
            m_grown.notify_all();
            break;
        }
        m_state = State::reconnecting;
        std::unique_lock held(m_lock);
        // The condition lets close() cut the pause short and keeps a stray wakeup from doing so.
        m_grown.wait_for(held, std::chrono::milliseconds(*pause),
                         [this] { return m_closing.load(); });
    }
}

void LiveTap::noteGap() {
    std::lock_guard held(m_lock);
    if (m_recording)
        m_recording->noteGap();
}

int64_t LiveTap::read(Reader& reader, char* buffer, uint64_t size) {
    std::unique_lock held(m_lock);
    m_grown.wait(held, [&] {
        return reader.cancelled || m_closing || m_state == State::failed ||
               m_head > reader.position;
    });
    if (reader.cancelled)
        return -1;
    if (m_head <= reader.position)
        return 0; // no more comes
    // What the ring no longer holds is passed over: the stream goes on from its oldest part.
    reader.position = std::max(reader.position, m_tail);
    // May return less than asked: with capacity 100, head 115, position 90 and size 50, this call
    // gives the 10 bytes up to the ring's end and the next one 15 from slot 0.
    const qint64 at = reader.position % m_capacity;
    const qint64 piece = std::min({qint64(size), m_head - reader.position, m_capacity - at});
    if (!load(at, buffer, piece))
        return -1;
    reader.position += piece;
    return piece;
}

bool LiveTap::openForEngine(const char* uri, mpv_stream_cb_info* info) {
    // zelvotap://<id>/<offset>
    const QByteArray text(uri);
    const QByteArray prefix = QByteArray(protocol) + "://";
    if (!text.startsWith(prefix))
        return false;
    const QList<QByteArray> parts = text.mid(prefix.size()).split('/');
    bool idRead = false, offsetRead = false;
    const quint64 id = parts.value(0).toULongLong(&idRead);
    const qint64 offset = parts.value(1).toLongLong(&offsetRead);
    if (!idRead || !offsetRead || parts.size() != 2)
        return false;
    std::shared_ptr<LiveTap> tap;
    {
        std::lock_guard held(registryLock);
        // An unknown id yields an empty weak pointer, so it fails just as a tap already gone does.
        tap = registry().value(id).lock();
    }
    if (!tap)
        return false;
    // Made only once nothing can fail any more; from here the engine owns it and frees it through
    // close_fn.
    auto* reader = new Reader;
    reader->tap = tap;
    reader->position = offset;
    info->cookie = reader;
    info->read_fn = [](void* cookie, char* buffer, uint64_t size) -> int64_t {
        auto* r = static_cast<Reader*>(cookie);
        return r->tap->read(*r, buffer, size);
    };
    // This may release the last share of the tap, whose destructor then closes it on the engine's
    // thread.
    info->close_fn = [](void* cookie) { delete static_cast<Reader*>(cookie); };
    info->cancel_fn = [](void* cookie) {
        auto* r = static_cast<Reader*>(cookie);
        r->cancelled = true;
        r->tap->m_grown.notify_all();
    };
    return true;
}
