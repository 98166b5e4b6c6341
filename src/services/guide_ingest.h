#pragma once

#include "guide_store.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

// Fetches the provider's whole guide and stores it, on a thread of its own: the bytes are
// unpacked, read and written as they arrive (a guide of a gigabyte never is in memory), and a
// slow store slows the download rather than piling it up. The guide in use is replaced only by
// a new one that arrived whole; a failed or cancelled fetch leaves it as it was.
class GuideIngest : public QObject {
    Q_OBJECT
public:
    struct Progress {
        qint64 bytes = 0;       // as they came over the network (packed)
        qint64 totalBytes = -1; // the announced length; -1 when none was
        qint64 programmes = 0;
    };
    struct Outcome {
        qint64 programmes = 0;
        qint64 skipped = 0; // unreadable programmes passed over
    };

    // The most an unpacked guide may hold: real ones are about a gigabyte, and a body that never
    // ends stops here.
    static constexpr qint64 defaultMaximumGuideBytes = qint64(8) << 30;
    // A server silent this long has stopped sending.
    static constexpr std::chrono::milliseconds silenceLimit{30000};

    explicit GuideIngest(QObject* parent = nullptr);
    // Cancels a running fetch and waits for its thread.
    ~GuideIngest() override;

    // Fetches the guide at `url` into `store` and installs it once whole. Throws GuideFailure
    // with the text to show, or CancelledFailure after cancel(). One fetch at a time.
    QCoro::Task<Outcome> refresh(QUrl url, GuideStore* store, QString preferredLanguage = {});
    // Fetches and reads the guide to its end, storing nothing: what everything but the storing
    // costs.
    QCoro::Task<Outcome> readThrough(QUrl url);
    // Ends the running fetch; its refresh() throws CancelledFailure.
    void cancel();
    // Ends the running fetch and waits until its threads have let go of everything.
    void cancelAndWait();
    bool running() const { return m_job != nullptr; }
    // Tests try the limit with small guides.
    void setMaximumGuideBytes(qint64 bytes) { m_maximumGuideBytes = bytes; }
    Progress progress() const;

signals:
    // Now and then while a fetch runs, and once when it ended.
    void progressed();

private:
    struct Job;
    QCoro::Task<Outcome> run(std::shared_ptr<Job> job);

    std::shared_ptr<Job> m_job;
    qint64 m_maximumGuideBytes = defaultMaximumGuideBytes;
    QThreadPool m_pool;
    QTimer m_ticker;
};
