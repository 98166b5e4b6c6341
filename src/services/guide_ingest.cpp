#include "guide_ingest.h"

#include "body_inflater.h"
#include "transport_text.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What may pile up between two reads: when the reading falls behind, Qt stops taking bytes off
// the socket and the server waits.
constexpr qint64 readBufferBytes = 1024 * 1024;
// How often a cancel is looked for, and progress shown.
constexpr std::chrono::milliseconds tick{100};
constexpr std::chrono::milliseconds progressEvery{250};

// Programmes handed from the reading thread to the writing one a batch at a time. The reader
// waits while a few batches wait to be written: a store slower than the network holds back the
// download instead of piling programmes up.
class BatchQueue {
public:
    using Batch = std::vector<GuideProgramme>;
    static constexpr size_t batchSize = 2000;

    // False once the queue was stopped: nothing more is written.
    bool push(Batch batch) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || m_batches.size() < capacity; });
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        m_changed.notify_all();
        return true;
    }
    // The next batch; none once the queue was closed and is empty, or was stopped.
    std::optional<Batch> pop() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || m_closed || !m_batches.empty(); });
        if (m_stopped || m_batches.empty())
            return std::nullopt;
        Batch batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_changed.notify_all();
        return batch;
    }
    // No more batches come; those waiting are still written.
    void close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }
    // Nothing more is written, whatever waits.
    void stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

private:
    static constexpr size_t capacity = 4;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_batches;
    bool m_closed = false;
    bool m_stopped = false;
};

} // namespace

// One fetch; shared by the caller, which reads its progress and may cancel it, and the thread
// that does it.
struct GuideIngest::Job {
    QUrl url;
    QString language;
    QString writePath; // none: store nothing
    qint64 maximumBytes = defaultMaximumGuideBytes;

    std::atomic<bool> cancelled{false};
    BatchQueue queue;
    std::atomic<qint64> bytes{0};
    std::atomic<qint64> totalBytes{-1};
    std::atomic<qint64> programmes{0};

    struct Result {
        bool cancelled = false;
        QString failure; // empty when the guide is whole (and, when stored, ready to install)
        Outcome outcome;
    };

    // Runs on the pool's thread, with an event loop of its own for the network.
    Result fetch() {
        QNetworkAccessManager network;
        QNetworkRequest request(url);
        request.setMaximumRedirectsAllowed(5);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        // Unpacked here, piece by piece: Qt's own unpacking holds what it unpacked ahead.
        request.setRawHeader("Accept-Encoding", "gzip, deflate");
        request.setTransferTimeout(int(silenceLimit.count()));
        const std::unique_ptr<QNetworkReply> reply(network.get(request));
        reply->setReadBufferSize(readBufferBytes);

        QString failure;
        QEventLoop loop;
        const auto fail = [&failure, &loop](const QString& text) {
            if (failure.isEmpty())
                failure = text;
            loop.quit();
        };
        // The writing runs on a thread of its own, beside the reading.
        std::optional<GuideWriter> writer;
        std::thread writing;
        if (!writePath.isEmpty()) {
            writer.emplace(writePath);
            writing = std::thread([this, &writer] {
                while (const std::optional<BatchQueue::Batch> batch = queue.pop())
                    for (const GuideProgramme& programme : *batch)
                        if (!writer->add(programme)) {
                            queue.stop();
                            return;
                        }
            });
        }
        // However the fetch ends, the writing has ended before the writer goes.
        const std::unique_ptr<std::thread, std::function<void(std::thread*)>> joined(
            &writing, [this](std::thread* thread) {
                if (thread->joinable()) {
                    queue.stop();
                    thread->join();
                }
            });
        BatchQueue::Batch batch;
        const auto handOver = [this, &batch, &fail] {
            if (!queue.push(std::move(batch)))
                fail(u"The guide could not be stored."_s);
            batch = {};
            batch.reserve(BatchQueue::batchSize);
        };
        XmltvReader xml(
            [this, &writing, &batch, &handOver](GuideProgramme&& programme) {
                programmes.fetch_add(1, std::memory_order_relaxed);
                if (!writing.joinable())
                    return;
                batch.push_back(std::move(programme));
                if (batch.size() == BatchQueue::batchSize)
                    handOver();
            },
            language);

        std::optional<BodyInflater> inflater;
        bool sniffed = false;
        QByteArray head; // the first bytes, until there are enough to tell a packed guide
        qint64 unpacked = 0;
        const auto read = [&](QByteArrayView bytes) {
            unpacked += bytes.size();
            if (unpacked > maximumBytes) {
                fail(u"The guide is larger than %1 MB; it was not stored."_s.arg(maximumBytes >>
                                                                                 20));
                return false;
            }
            if (!xml.add(bytes)) {
                fail(xml.error());
                return false;
            }
            return failure.isEmpty();
        };
        // `last`: no more bytes come, however few are in.
        const auto take = [&](bool last) {
            while (failure.isEmpty() && (reply->bytesAvailable() > 0 || (last && !sniffed))) {
                QByteArray packed = reply->read(64 * 1024);
                bytes.fetch_add(packed.size(), std::memory_order_relaxed);
                // Guides are often served as gzip files rather than with an encoding header;
                // the two bytes that tell may come in two pieces.
                if (!sniffed) {
                    head += packed;
                    if (head.size() < 2 && !last)
                        continue;
                    sniffed = true;
                    packed = std::exchange(head, {});
                    if (BodyInflater::unpacks(reply->rawHeader("Content-Encoding")) ||
                        packed.startsWith("\x1f\x8b"))
                        inflater.emplace();
                }
                if (!inflater) {
                    read(packed);
                } else if (inflater->unpack(packed, read) == BodyInflater::Outcome::Broken) {
                    fail(u"The guide arrived damaged."_s);
                }
            }
        };
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // A redirect's own status passes by; the answer it leads to is judged.
            if (status.isValid() && status.toInt() != 200 &&
                !reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
                fail(u"The provider gave no guide (%1)."_s.arg(status.toInt()));
                return;
            }
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            totalBytes = length > 0 ? length : -1;
        });
        QObject::connect(reply.get(), &QIODevice::readyRead, &loop, [&take] { take(false); });
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &loop, [this, &loop] {
            if (cancelled)
                loop.quit();
        });
        watch.start(tick);
        loop.exec();
        watch.stop();

        Result result;
        if (cancelled) {
            result.cancelled = true;
            return result;
        }
        if (failure.isEmpty() && reply->isFinished()) {
            const auto error = reply->error();
            if (error == QNetworkReply::OperationCanceledError)
                failure = u"The provider stopped sending the guide."_s;
            else if (isTransportError(error))
                failure = transportText(error);
            else if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                failure = u"The provider gave no guide (%1)."_s.arg(
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        }
        if (failure.isEmpty())
            take(true);
        // Cut short, packed or not, it says the same: it was readable and ended early.
        if (failure.isEmpty() && inflater && !inflater->complete())
            failure = u"The guide ended before its end."_s;
        if (failure.isEmpty() && !xml.finish())
            failure = xml.error();
        if (failure.isEmpty() && xml.programmes() == 0)
            failure = u"The guide holds no programmes."_s;
        if (writing.joinable()) {
            if (failure.isEmpty() && !batch.empty())
                handOver();
            if (failure.isEmpty())
                queue.close();
            else
                queue.stop();
            writing.join();
            // The writer's own reason is the one to tell.
            if (!writer->error().isEmpty())
                failure = writer->error();
            if (failure.isEmpty() && !writer->commit())
                failure = writer->error();
        }
        // A failed guide's reply is ended before its manager goes.
        if (!reply->isFinished())
            reply->abort();
        result.failure = failure;
        result.outcome = {xml.programmes(), xml.skipped()};
        return result;
    }
};

GuideIngest::GuideIngest(QObject* parent) : QObject(parent) {
    m_pool.setMaxThreadCount(1);
    m_ticker.setInterval(progressEvery);
    connect(&m_ticker, &QTimer::timeout, this, &GuideIngest::progressed);
}

GuideIngest::~GuideIngest() {
    cancelAndWait();
}

void GuideIngest::cancelAndWait() {
    cancel();
    m_pool.waitForDone();
}

GuideIngest::Progress GuideIngest::progress() const {
    if (!m_job)
        return {};
    return {m_job->bytes, m_job->totalBytes, m_job->programmes};
}

void GuideIngest::cancel() {
    if (!m_job)
        return;
    m_job->cancelled = true;
    // A reader waiting for the writer to catch up hears of it too.
    m_job->queue.stop();
}

QCoro::Task<GuideIngest::Outcome> GuideIngest::refresh(QUrl url, GuideStore* store,
                                                       QString preferredLanguage) {
    auto job = std::make_shared<Job>();
    job->url = std::move(url);
    job->language = std::move(preferredLanguage);
    job->writePath = store->pendingPath();
    QPointer<GuideStore> guard(store);
    const Outcome outcome = co_await run(job);
    if (!guard)
        throw CancelledFailure(u"The guide was not stored."_s);
    co_await guard->install();
    co_return outcome;
}

QCoro::Task<GuideIngest::Outcome> GuideIngest::readThrough(QUrl url) {
    auto job = std::make_shared<Job>();
    job->url = std::move(url);
    co_return co_await run(job);
}

QCoro::Task<GuideIngest::Outcome> GuideIngest::run(std::shared_ptr<Job> job) {
    if (m_job)
        throw GuideFailure(u"The guide is being fetched already."_s);
    job->maximumBytes = m_maximumGuideBytes;
    m_job = job;
    m_ticker.start();
    QPointer<GuideIngest> self(this);
    QFuture<Job::Result> done = QtConcurrent::run(&m_pool, [job] { return job->fetch(); });
    const Job::Result result = co_await done;
    if (self) {
        self->m_ticker.stop();
        emit self->progressed();
        self->m_job.reset();
    }
    if (result.cancelled || !self)
        throw CancelledFailure(u"The guide was not fetched."_s);
    if (!result.failure.isEmpty())
        throw GuideFailure(result.failure);
    co_return result.outcome;
}
