#include "fake_provider.h"

#include "hostile.h"

#include <QFile>
#include <QUrlQuery>

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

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

    void handle(const httplib::Request& req, httplib::Response& res);
};

namespace {

// The query exactly as the client sent it; httplib keeps it in the request target.
QByteArray rawQuery(const httplib::Request& req) {
    const auto q = req.target.find('?');
    return q == std::string::npos ? QByteArray()
                                  : QByteArray::fromStdString(req.target.substr(q + 1));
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
    requests.append({path, query});
    if (!hostile.empty()) {
        const Hostile::Context context{"http://127.0.0.1:" + std::to_string(port), elsewhere,
                                       &stopping};
        const std::string kind = hostile;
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
