#include "xtream_api.h"

#include "answer_decoding.h"
#include "body_inflater.h"
#include "transport_text.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <coroutine>
#include <memory>
#include <optional>

namespace {

// Smaller answers decode on the calling thread faster than a hand-over to a worker would take.
constexpr qsizetype offThreadBytes = 64 * 1024;
// What an announced length may reserve at once; a longer body grows as it comes.
constexpr qint64 reserveBytes = 32 * 1024 * 1024;
// Bounds what piles up between two reads, and so what one read costs the UI thread.
constexpr qint64 readBufferBytes = 128 * 1024;

QString seconds(std::chrono::milliseconds limit) {
    return QString::number(double(limit.count()) / 1000.0, 'g', 3);
}

// Decodes the body and shapes the JSON into the operation's result; a large body is handled on
// a worker thread so that the UI thread never stalls on a big catalogue.
template <typename T, typename Shape>
QCoro::Task<T> decodeShaped(QByteArray body, QByteArray contentType, Shape shape) {
    if (body.size() < offThreadBytes)
        co_return shape(decodeAnswer(body, contentType));

    struct Outcome {
        std::shared_ptr<T> value;
        std::exception_ptr failure;
    };
    // The future is made apart from the co_await: GCC 12 destroys a lambda's captures twice
    // when the lambda is a temporary inside a co_await expression.
    QFuture<Outcome> future =
        QtConcurrent::run([body = std::move(body), contentType = std::move(contentType), shape] {
            try {
                return Outcome{std::make_shared<T>(shape(decodeAnswer(body, contentType))), {}};
            } catch (...) {
                return Outcome{{}, std::current_exception()};
            }
        });
    Outcome outcome = co_await future;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.value);
}

boost::json::value wholeAnswer(boost::json::value answer) {
    return answer;
}

QueryParameters withCategory(const std::optional<QString>& categoryId) {
    if (!categoryId)
        return {};
    return {{QStringLiteral("category_id"), *categoryId}};
}

} // namespace

XtreamApi::XtreamApi(QObject* parent) : XtreamApi(TimeLimits{}, parent) {}

XtreamApi::XtreamApi(TimeLimits limits, QObject* parent)
    : QObject(parent), m_limits(limits), m_network(new QNetworkAccessManager(this)) {}

XtreamApi::~XtreamApi() {
    close();
}

struct XtreamApi::Wait {
    QPointer<QNetworkReply> reply;
    std::coroutine_handle<> waiting;
    bool ended = false;
    bool cancelled = false;

    // Trivial to copy and to destroy: GCC 12 may copy an awaited object, and destroys a
    // temporary inside a co_await expression twice. The request's frame keeps the wait.
    struct Awaiter {
        Wait* wait;
        bool await_ready() const noexcept { return wait->ended; }
        void await_suspend(std::coroutine_handle<> coroutine) noexcept {
            wait->waiting = coroutine;
        }
        void await_resume() const noexcept {}
    };
    // Resumes the request once, whichever comes first: its reply's end or close().
    void end() {
        if (std::exchange(ended, true))
            return;
        if (const std::coroutine_handle<> coroutine = std::exchange(waiting, {}))
            coroutine.resume();
    }
};

namespace {
const QString cancelledText = QStringLiteral("The request was cancelled.");
} // namespace

void XtreamApi::close() {
    m_closed = true;
    const auto running = std::exchange(m_running, {});
    // Nothing resumes before every reply is aborted: a resumed request runs its callers on, and
    // they may end this client. The waits are ended here rather than by the aborted replies'
    // finished signals, which Qt versions send at different times (or, for a reply deleted with
    // its manager, not at all): a waiting request never outlives its client.
    for (const auto& wait : running)
        wait->cancelled = true;
    for (const auto& wait : running)
        if (wait->reply)
            wait->reply->abort();
    for (const auto& wait : running)
        wait->end();
}

void XtreamApi::throwIfClosed(const QPointer<XtreamApi>& client) {
    if (!client || client->m_closed)
        throw CancelledFailure(cancelledText);
}

QCoro::Task<XtreamApi::Answer> XtreamApi::fetch(QUrl url, std::chrono::milliseconds limit) {
    if (m_closed)
        throw CancelledFailure(cancelledText);

    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(5);
    // Compressed answers are unpacked here, piece by piece and never past the answer's limit
    // (Qt unpacks only when it chose the encodings itself): how far Qt's own unpacking runs
    // ahead of the reads is not in this code's hands, and its bomb check never finished the
    // reply (Qt 6.4).
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    const auto wait = std::make_shared<Wait>();
    wait->reply = m_network->get(request);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        wait->reply.data(), [](QNetworkReply* r) { r->deleteLater(); });
    reply->setReadBufferSize(readBufferBytes);
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [wait] {
        if (!wait->cancelled) // close() ends the wait itself
            wait->end();
    });
    m_running.append(wait);
    QPointer<XtreamApi> self(this);
    // What the reply's signals write to lives in this frame: a cancelled request leaves it
    // while its reply may still be delivering.
    QObject listening;

    // The body is taken as it arrives: reading a large answer whole at the end costs the UI
    // thread about 100 ms per 30 MB in one piece. What is read is counted after decompression;
    // the announced length is believed only up to the limit, and reading stops past it.
    QByteArray body;
    bool tooLarge = false;
    bool unreadable = false;
    const qint64 limitBytes = m_maximumAnswerBytes;
    std::optional<BodyInflater> inflater;
    // The abort waits for the event loop: aborting inside the reply's own signal can leave a
    // reply without its finished signal.
    const auto refuse = [&body, r = reply.get()](bool& reason) {
        if (std::exchange(reason, true))
            return;
        body = QByteArray();
        QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    // Takes what has arrived: unpacked when the answer is compressed, counted against the limit.
    const auto take = [&body, &tooLarge, &unreadable, &inflater, limitBytes, refuse,
                       r = reply.get()] {
        if (tooLarge || unreadable)
            return;
        if (!inflater && BodyInflater::unpacks(r->rawHeader("Content-Encoding")))
            inflater.emplace();
        if (!inflater) {
            if (body.size() + r->bytesAvailable() > limitBytes)
                refuse(tooLarge);
            else
                body += r->readAll();
            return;
        }
        switch (inflater->add(r->readAll(), body, limitBytes)) {
        case BodyInflater::Outcome::Fine:
            break;
        case BodyInflater::Outcome::TooLarge:
            refuse(tooLarge);
            break;
        case BodyInflater::Outcome::Broken:
            refuse(unreadable);
            break;
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &listening,
                     [&body, &tooLarge, limitBytes, refuse, r = reply.get()] {
                         const qint64 length =
                             r->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                         if (length > limitBytes)
                             refuse(tooLarge);
                         else if (length > 0 && !tooLarge) // a tiny body may claim a lot
                             body.reserve(qsizetype(std::min(length, reserveBytes)));
                     });
    QObject::connect(reply.get(), &QIODevice::readyRead, &listening, take);

    // setTransferTimeout only measures silence; this limit covers the whole exchange.
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    timer.start(limit);

    co_await Wait::Awaiter{wait.get()};
    timer.stop();
    if (wait->cancelled)
        throw CancelledFailure(cancelledText);
    if (self)
        self->m_running.removeOne(wait);

    const FormatFailure tooLargeFailure(
        QStringLiteral("The server's answer is too large to read."));
    // Bytes that do not unpack, or a packed answer cut short, are no JSON to read.
    const FormatFailure unpackFailure(QStringLiteral("The server's answer is not valid JSON."));
    if (tooLarge)
        throw tooLargeFailure;
    if (unreadable)
        throw unpackFailure;
    if (timedOut)
        throw TimeoutFailure(
            QStringLiteral("The server did not answer within %1 seconds.").arg(seconds(limit)));
    const auto error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(error) || !status.isValid())
        throw TransportFailure(transportText(error));

    Answer answer;
    answer.status = status.toInt();
    if (answer.status == 200) {
        take();
        if (tooLarge)
            throw tooLargeFailure;
        if (unreadable || (inflater && !inflater->complete()))
            throw unpackFailure;
        answer.body = std::move(body);
        answer.contentType = reply->rawHeader("Content-Type");
    }
    co_return answer;
}

QCoro::Task<ZelvoSession> XtreamApi::login(ZelvoCredentials credentials) {
    QPointer<XtreamApi> self(this);
    Answer answer = co_await fetch(credentials.apiUri(), m_limits.signIn);
    if (answer.status != 200)
        throw XtreamApiException(QStringLiteral("Server je vratio grešku %1.").arg(answer.status));
    boost::json::value value = co_await decodeShaped<boost::json::value>(
        std::move(answer.body), std::move(answer.contentType), wholeAnswer);
    throwIfClosed(self);
    if (!value.is_object())
        throw XtreamApiException(QStringLiteral("Odgovor servera nije ispravan."));
    auto* userInfo = value.get_object().if_contains("user_info");
    if (!userInfo || !userInfo->is_object() || textForm(userInfo->get_object(), "auth") != u"1")
        throw XtreamApiException(QStringLiteral("Username ili password nisu ispravni."));
    ProviderRecord serverInfo;
    if (auto* server = value.get_object().if_contains("server_info"); server && server->is_object())
        serverInfo = std::move(server->get_object());
    // Read the moment the answer is in, so that the difference is the clocks', not the wait's.
    std::optional<qint64> clockAhead;
    bool readable = false;
    const qint64 serverNow = textForm(serverInfo, "timestamp_now").toLongLong(&readable);
    if (readable && serverNow > 0)
        clockAhead = serverNow - QDateTime::currentSecsSinceEpoch();
    co_return ZelvoSession(std::move(credentials), std::move(userInfo->get_object()),
                           std::move(serverInfo), clockAhead);
}

QCoro::Task<ProviderRecords> XtreamApi::listAction(ZelvoCredentials credentials, QString action,
                                                   QueryParameters parameters) {
    QPointer<XtreamApi> self(this);
    parameters.prepend({QStringLiteral("action"), action});
    Answer answer = co_await fetch(credentials.apiUri(parameters), m_limits.other);
    if (answer.status != 200)
        throw XtreamApiException(
            QStringLiteral("Učitavanje nije uspjelo (%1).").arg(answer.status));
    ProviderRecords records = co_await decodeShaped<ProviderRecords>(
        std::move(answer.body), std::move(answer.contentType), listAnswer);
    throwIfClosed(self);
    co_return std::move(records);
}

QCoro::Task<ProviderRecord> XtreamApi::mapAction(ZelvoCredentials credentials, QString action,
                                                 QueryParameters parameters) {
    QPointer<XtreamApi> self(this);
    parameters.prepend({QStringLiteral("action"), action});
    Answer answer = co_await fetch(credentials.apiUri(parameters), m_limits.other);
    if (answer.status != 200)
        throw XtreamApiException(QStringLiteral("Loading failed (%1).").arg(answer.status));
    ProviderRecord record = co_await decodeShaped<ProviderRecord>(
        std::move(answer.body), std::move(answer.contentType), mapAnswer);
    throwIfClosed(self);
    co_return std::move(record);
}

QCoro::Task<ProviderRecords> XtreamApi::liveCategories(ZelvoCredentials credentials) {
    return listAction(std::move(credentials), QStringLiteral("get_live_categories"), {});
}

QCoro::Task<ProviderRecords> XtreamApi::liveStreams(ZelvoCredentials credentials,
                                                    std::optional<QString> categoryId) {
    return listAction(std::move(credentials), QStringLiteral("get_live_streams"),
                      withCategory(categoryId));
}

QCoro::Task<ProviderRecords> XtreamApi::vodCategories(ZelvoCredentials credentials) {
    return listAction(std::move(credentials), QStringLiteral("get_vod_categories"), {});
}

QCoro::Task<ProviderRecords> XtreamApi::vodStreams(ZelvoCredentials credentials,
                                                   std::optional<QString> categoryId) {
    return listAction(std::move(credentials), QStringLiteral("get_vod_streams"),
                      withCategory(categoryId));
}

QCoro::Task<ProviderRecords> XtreamApi::seriesCategories(ZelvoCredentials credentials) {
    return listAction(std::move(credentials), QStringLiteral("get_series_categories"), {});
}

QCoro::Task<ProviderRecords> XtreamApi::series(ZelvoCredentials credentials,
                                               std::optional<QString> categoryId) {
    return listAction(std::move(credentials), QStringLiteral("get_series"),
                      withCategory(categoryId));
}

QCoro::Task<ProviderRecord> XtreamApi::seriesInfo(ZelvoCredentials credentials, QString seriesId) {
    return mapAction(std::move(credentials), QStringLiteral("get_series_info"),
                     {{QStringLiteral("series_id"), seriesId}});
}

QCoro::Task<ProviderRecord> XtreamApi::vodInfo(ZelvoCredentials credentials, QString vodId) {
    return mapAction(std::move(credentials), QStringLiteral("get_vod_info"),
                     {{QStringLiteral("vod_id"), vodId}});
}

QCoro::Task<ProviderRecords> XtreamApi::shortEpg(ZelvoCredentials credentials, QString streamId) {
    // Built before the await: GCC 12 cannot hold a braced list across a suspension point.
    QueryParameters parameters{{QStringLiteral("stream_id"), streamId},
                               {QStringLiteral("limit"), QStringLiteral("20")}};
    ProviderRecord record =
        co_await mapAction(std::move(credentials), QStringLiteral("get_short_epg"), parameters);
    co_return guideEntries(std::move(record));
}
