#include "secret_store.h"

#include "crypto_setup.h"
#include "failures.h"
#include "signal_wait.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// On Windows this relies on QtKeychain's Credential Manager backend (USE_CREDENTIAL_STORE, its
// default there): each entry is a generic credential of the user, named by the key (newer
// releases: "key@service"). A value under CRED_MAX_CREDENTIAL_BLOB_SIZE (2,560 bytes) is kept as
// it is, a longer one DPAPI-protected across the credential's attributes (up to about 18 KB;
// older releases refuse it, a store failure here). The values kept are passwords in UTF-8.
const QString service = QStringLiteral("ZELVO IPTV Player");

// Runs a keychain job to its end or its time limit. The job owns itself: a job that outlives
// its time limit deletes itself whenever it does finish.
template <typename JobT>
QCoro::Task<std::shared_ptr<JobT>> runJob(JobT* raw, std::chrono::milliseconds limit) {
    raw->setAutoDelete(false);
    raw->setInsecureFallback(false);
    co_await CryptoSetup::secretCallBegins();
    // A job past its time limit may still be at work in the vault's client library.
    QObject::connect(raw, &QKeychain::Job::finished, &CryptoSetup::secretCallEnded);
    // A failing backend may finish inside start(), before any wait could see the signal.
    bool finished = false;
    QObject scope; // drops the connection below when this frame ends
    QObject::connect(raw, &QKeychain::Job::finished, &scope, [&finished] { finished = true; });
    raw->start();
    if (!finished) {
        const auto done = co_await nextEmission(raw, &QKeychain::Job::finished, limit);
        if (!done) {
            QObject::connect(raw, &QKeychain::Job::finished, raw, &QObject::deleteLater);
            throw SecretStoreFailure(QStringLiteral("The system's password store did not answer."));
        }
    }
    co_return std::shared_ptr<JobT>(raw, [](JobT* job) { job->deleteLater(); });
}

[[noreturn]] void fail(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        throw SecretStoreFailure(QStringLiteral("No system password store is available."));
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        throw SecretStoreFailure(
            QStringLiteral("Access to the system's password store was denied."));
    default:
        throw SecretStoreFailure(QStringLiteral("The system's password store failed."));
    }
}

} // namespace

SecretStore::SecretStore(std::chrono::milliseconds timeLimit) : m_timeLimit(timeLimit) {}

QCoro::Task<std::optional<QString>> SecretStore::read(QString name) {
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(name);
    const auto done = co_await runJob(job, m_timeLimit);
    if (done->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (done->error() != QKeychain::NoError)
        fail(done->error());
    co_return done->textData();
}

QCoro::Task<> SecretStore::write(QString name, QString secret) {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(name);
    job->setTextData(secret);
    const auto done = co_await runJob(job, m_timeLimit);
    if (done->error() != QKeychain::NoError)
        fail(done->error());
}

QCoro::Task<> SecretStore::remove(QString name) {
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(name);
    const auto done = co_await runJob(job, m_timeLimit);
    if (done->error() != QKeychain::NoError && done->error() != QKeychain::EntryNotFound)
        fail(done->error());
}
