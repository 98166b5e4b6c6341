#include "fake_provider.h"

#include "hostile.h"
#include "listen_options.h"

#include <QFile>
#include <QSet>
#include <QUrlQuery>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct FakeProvider::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stopping = false; // also read by streaming bodies
    bool released = false;
    std::map<QByteArray, Reply> replies;
    std::string hostile;
    std::string elsewhere;
    QList<Request> requests;
    int pending = 0;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    QList<StreamConnection> connections;
    QList<int> clientPorts; // of `connections`, the client's end
    QSet<QByteArray> cut;   // paced paths whose first connection was cut

    qint64 now() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - started)
            .count();
    }

    void handle(const httplib::Request& req, httplib::Response& res);
};

namespace {

// The query exactly as the client sent it; httplib keeps it in the request target.
QByteArray rawQuery(const httplib::Request& req) {
    const auto q = req.target.find('?');
    return q == std::string::npos ? QByteArray()
                                  : QByteArray::fromStdString(req.target.substr(q + 1));
}

// Whether the client still holds its end of the connection from `clientPort` to `serverPort`:
// the kernel's own state (/proc/net/tcp) at this instant, not the moment the server's thread
// next looks at the socket, which a busy machine can delay by milliseconds.
bool clientHolds(int serverPort, int clientPort) {
    // Read as a stream: the file's size shows as 0.
    std::ifstream table("/proc/net/tcp");
    if (!table)
        return true; // unknown: counted as held
    const QByteArray local =
        ":" + QByteArray::number(serverPort, 16).toUpper().rightJustified(4, '0');
    const QByteArray remote =
        ":" + QByteArray::number(clientPort, 16).toUpper().rightJustified(4, '0');
    // An older connection between the same ports may linger (TIME_WAIT) beside this one.
    for (std::string line; std::getline(table, line);) {
        // "  sl  local_address rem_address   st ..."; "01" is ESTABLISHED, CLOSE_WAIT and
        // later mean the client closed
        const QList<QByteArray> fields = QByteArray::fromStdString(line).simplified().split(' ');
        if (fields.size() > 3 && fields[1].endsWith(local) && fields[2].endsWith(remote) &&
            fields[3] == "01")
            return true;
    }
    return false;
}

// "/hop/<n>/player_api.php" is the n-th redirect of an API request.
std::pair<QByteArray, int> apiPathAndHop(const QByteArray& path) {
    if (path.startsWith("/hop/")) {
        const auto slash = path.indexOf('/', 5);
        if (slash > 0)
            return {path.mid(slash), path.mid(5, slash - 5).toInt()};
    }
    return {path, 0};
}

} // namespace

void FakeProvider::State::handle(const httplib::Request& req, httplib::Response& res) {
    const QByteArray path = QByteArray::fromStdString(req.path);
    const QByteArray query = rawQuery(req);
    const auto [target, hop] = apiPathAndHop(path);

    // An API request is keyed by its action, or more narrowly by the action and one of its
    // other parameters ("get_live_streams?category_id=5") when a reply is programmed for that.
    QByteArray key = path;
    QList<QByteArray> narrowKeys;
    if (target == "/player_api.php") {
        const QUrlQuery items(QString::fromUtf8(query));
        key = items.queryItemValue(QStringLiteral("action")).toUtf8();
        for (const auto& [name, value] : items.queryItems(QUrl::FullyDecoded))
            if (name != u"action" && name != u"username" && name != u"password")
                narrowKeys << key + '?' + (name + u'=' + value).toUtf8();
    }

    std::unique_lock lock(mutex);
    requests.append(
        {path, query, QByteArray::fromStdString(req.get_header_value("Accept-Encoding"))});
    if (!hostile.empty()) {
        const Hostile::Context context{"http://127.0.0.1:" + std::to_string(port), elsewhere,
                                       &stopping};
        const std::string kind = hostile;
        if (target == "/xmltv.php" && !Hostile::forStreams(kind)) {
            lock.unlock();
            Hostile::answerGuide(kind, res, context);
            return;
        }
        if (target == "/player_api.php" && !Hostile::forStreams(kind)) {
            const std::string action = key.toStdString();
            lock.unlock();
            Hostile::answerApi(kind, action, res, context);
            return;
        }
        if (const auto stream = replies.find(path);
            stream != replies.end() && Hostile::forStreams(kind)) {
            const QByteArray media = stream->second.body;
            lock.unlock();
            Hostile::answerStream(kind, media, res, context);
            return;
        }
    }
    auto found = replies.end();
    for (const QByteArray& narrow : narrowKeys)
        if (found == replies.end())
            found = replies.find(narrow);
    if (found == replies.end())
        found = replies.find(key);
    // A path key ending in '*' answers every path it begins, the longest such key first.
    if (found == replies.end())
        for (auto it = replies.begin(); it != replies.end(); ++it)
            if (it->first.endsWith('*') && path.startsWith(it->first.chopped(1)) &&
                (found == replies.end() || it->first.size() > found->first.size()))
                found = it;
    if (found == replies.end()) {
        res.status = 404;
        return;
    }
    const Reply reply = found->second;

    if (hop < reply.redirects) {
        res.set_redirect("http://127.0.0.1:" + std::to_string(port) + "/hop/" +
                         std::to_string(hop + 1) + target.toStdString() + "?" +
                         query.toStdString());
        return;
    }

    ++pending;
    if (reply.delay.count() > 0)
        wake.wait_for(lock, reply.delay, [this] { return stopping.load(); });
    if (reply.held)
        wake.wait(lock, [this] { return stopping.load() || released; });
    --pending;

    // The guide is an answer like the API's, not a stream.
    if (target != "/player_api.php" && target != "/xmltv.php" && reply.status == 200) {
        // A stream: sent through a provider so that its connection's end is seen. Its status is
        // left to the server library, which answers a range 206 with its Content-Range. Set to
        // 200 by hand, Debian 13's library sends the range's bytes under a 200 with the whole
        // length and no Content-Range: a client takes such a server for one without ranges.
        const qsizetype index = connections.size();
        const qint64 opened = now();
        // A connection the client has already left ended before this one began, however late
        // its own thread notices.
        for (qsizetype i = 0; i < index; ++i)
            if (connections[i].closed < 0 && !clientHolds(port, clientPorts[i]))
                connections[i].closed = opened;
        connections.append({path, opened, -1});
        clientPorts.append(req.remote_port);
        const auto bytes = std::make_shared<const QByteArray>(reply.body);
        const auto closed = [this, index](bool) {
            std::lock_guard lock(mutex);
            if (connections[index].closed < 0)
                connections[index].closed = now();
        };
        const std::string type = reply.contentType.toStdString();
        if (reply.dropped) {
            res.set_content_provider(
                size_t(bytes->size()) + 100000, type,
                [](size_t, size_t, httplib::DataSink&) { return false; }, closed);
            return;
        }
        // A live stream has no length to take a range of, and is sent whole, 200, whatever
        // range is asked for ("bytes=0-"), as providers send it. Left to themselves, Debian 12's
        // server library would answer 206 and Debian 13's 416.
        const auto whole = [&req] { const_cast<httplib::Request&>(req).ranges.clear(); };
        if (reply.liveSeconds > 0) {
            const double rate = double(bytes->size()) / reply.liveSeconds;
            std::chrono::milliseconds cutAfter{0};
            if (reply.cutFirstAfter.count() > 0 && !cut.contains(path)) {
                cut.insert(path);
                cutAfter = reply.cutFirstAfter;
            }
            const auto begin = std::chrono::steady_clock::now();
            // Sends what is due at `offset`, no faster than it plays; false ends the connection.
            const auto paced = [this, bytes, rate, cutAfter, begin](size_t first, size_t offset,
                                                                    size_t length,
                                                                    httplib::DataSink& sink) {
                const double due = double(offset - first) / rate;
                const auto elapsed = std::chrono::steady_clock::now() - begin;
                if (cutAfter.count() > 0 && elapsed > cutAfter)
                    return false; // the connection drops mid-play
                // Waits in short steps that look at the socket: a client that leaves is seen
                // within a fraction of a millisecond, not at the next write, so the times of
                // the connection log are the client's own.
                const auto writeAt =
                    begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(due));
                while (std::chrono::steady_clock::now() < writeAt) {
                    if (stopping || !sink.is_writable())
                        return false;
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
                if (stopping || !sink.is_writable())
                    return false;
                const size_t at = offset % size_t(bytes->size());
                return sink.write(bytes->constData() + at,
                                  std::min(length, size_t(bytes->size()) - at));
            };
            static constexpr size_t chunk = 188 * 7;
            if (reply.once && !reply.ranges) {
                whole();
                const size_t size = size_t(bytes->size());
                res.set_chunked_content_provider(
                    type,
                    [paced, size](size_t offset, httplib::DataSink& sink) {
                        if (offset >= size) {
                            sink.done();
                            return true;
                        }
                        return paced(0, offset, chunk, sink);
                    },
                    closed);
                return;
            }
            if (reply.once) {
                auto first = std::make_shared<std::optional<size_t>>();
                res.set_content_provider(
                    size_t(bytes->size()), type,
                    [paced, first](size_t offset, size_t length, httplib::DataSink& sink) {
                        if (!*first)
                            *first = offset; // a range begins where it asks
                        return paced(**first, offset, std::min(length, chunk), sink);
                    },
                    closed);
                return;
            }
            whole();
            res.set_chunked_content_provider(
                type,
                [paced](size_t offset, httplib::DataSink& sink) {
                    return paced(0, offset, chunk, sink);
                },
                closed);
            return;
        }
        res.set_content_provider(
            size_t(bytes->size()), type,
            [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                return sink.write(bytes->constData() + offset,
                                  std::min(length, size_t(bytes->size()) - offset));
            },
            closed);
        return;
    }
    res.status = reply.status;
    if (reply.endless) {
        const std::string chunk = reply.body.toStdString();
        res.set_chunked_content_provider(
            reply.contentType.toStdString(), [this, chunk](size_t, httplib::DataSink& sink) {
                return !stopping && !chunk.empty() && sink.write(chunk.data(), chunk.size());
            });
        return;
    }
    res.body = reply.body.toStdString();
    if (!reply.contentType.isEmpty())
        res.set_header("Content-Type", reply.contentType.toStdString());
    if (!reply.contentEncoding.isEmpty())
        res.set_header("Content-Encoding", reply.contentEncoding.toStdString());
}

FakeProvider::FakeProvider() : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.server.new_task_queue = [] { return new httplib::ThreadPool(8); };
    // One request per connection ("Connection: close"): a kept-alive connection would hold
    // stop() until its idle time-out, a second for every provider a test makes.
    s.server.set_keep_alive_max_count(1);
    listenAsServersDo(s.server);
    // A reader held back by its own disk (the guide's fetch) stalls the send: wait longer than
    // httplib's 5 s, which a slower machine (Wine) exceeds. Not much longer: under Wine a send
    // blocked when the client gives up returns only at this time-out, and stop() waits for it.
    s.server.set_write_timeout(15, 0);
    s.server.Get(".*",
                 [&s](const httplib::Request& req, httplib::Response& res) { s.handle(req, res); });
    s.port = s.server.bind_to_any_port("127.0.0.1");
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    // stop() before the accept loop runs would leave it running forever.
    while (!s.server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeProvider::~FakeProvider() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    m_state->server.stop();
    m_state->thread.join();
}

QString FakeProvider::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_state->port);
}

void FakeProvider::on(const QByteArray& key, Reply reply) {
    std::lock_guard lock(m_state->mutex);
    m_state->replies[key] = std::move(reply);
}

void FakeProvider::setHostile(const QByteArray& kind, const QString& elsewhere) {
    std::lock_guard lock(m_state->mutex);
    m_state->hostile = kind.toStdString();
    m_state->elsewhere = elsewhere.toStdString();
}

void FakeProvider::release() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->released = true;
    }
    m_state->wake.notify_all();
}

QList<FakeProvider::StreamConnection> FakeProvider::streamConnections() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->connections;
}

int FakeProvider::mostStreamsAtOnce() const {
    std::lock_guard lock(m_state->mutex);
    // A close is recorded no later than the next open (see handle()): at equal times it
    // came first.
    std::vector<std::pair<qint64, int>> events; // (time, +1 open / -1 close), closes first
    for (const StreamConnection& c : m_state->connections) {
        events.push_back({c.opened, +1});
        if (c.closed >= 0)
            events.push_back({c.closed, -1});
    }
    std::sort(events.begin(), events.end());
    int open = 0, most = 0;
    for (const auto& [time, change] : events)
        most = std::max(most, open += change);
    return most;
}

QList<FakeProvider::Request> FakeProvider::requests() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

int FakeProvider::pending() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->pending;
}

QByteArray FakeProvider::fixture(const QString& name) {
    QFile file(QStringLiteral(ZELVO_FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

FakeProvider::Reply FakeProvider::file(const QString& path, const QByteArray& contentType) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing file %s", qPrintable(path));
    Reply reply;
    reply.body = f.readAll();
    reply.contentType = contentType;
    return reply;
}
