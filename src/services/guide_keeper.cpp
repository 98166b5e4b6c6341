#include "guide_keeper.h"

#include <QCoreApplication>
#include <QPointer>

#include <QCoro/QCoroTimer>

using namespace Qt::StringLiterals;

GuideKeeper& GuideKeeper::shared() {
    // Never destroyed while the program runs: a renewal may be under way until the end. When the
    // program quits, the fetch is ended and its thread waited for.
    static GuideKeeper* const keeper = [] {
        auto* made = new GuideKeeper;
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, made,
                             [made] { made->m_ingest.cancelAndWait(); });
        return made;
    }();
    return *keeper;
}

GuideKeeper::GuideKeeper(QString path, QObject* parent)
    : QObject(parent), m_store(std::move(path)) {}

bool GuideKeeper::old() const {
    const QDateTime written = m_store.writtenAt();
    return !written.isValid() ||
           written.secsTo(QDateTime::currentDateTime()) >=
               std::chrono::duration_cast<std::chrono::seconds>(renewAfter).count();
}

void GuideKeeper::refreshIfOld(const ZelvoCredentials& credentials, const QString& language) {
    if (!refreshing() && old())
        refresh(credentials, language);
}

QCoro::Task<> GuideKeeper::refresh(ZelvoCredentials credentials, QString language) {
    if (refreshing())
        co_return;
    QPointer<GuideKeeper> self(this);
    QUrl url;
    try {
        url = credentials.guideUri();
    } catch (const ZelvoFailure& failure) {
        m_failure = failure.text();
        emit stateChanged();
        co_return;
    }
    m_failure.clear();
    QCoro::Task<GuideIngest::Outcome> renewal = m_ingest.refresh(url, &m_store, language);
    emit stateChanged();
    QString failure;
    try {
        co_await std::move(renewal);
    } catch (const CancelledFailure&) {
    } catch (const ZelvoFailure& failed) {
        failure = failed.text();
    }
    if (!self)
        co_return;
    m_failure = failure;
    emit stateChanged();
}

void GuideKeeper::cancel() {
    m_ingest.cancel();
}

QCoro::Task<> GuideKeeper::clear() {
    cancel();
    // The cancelled fetch lets go of its new guide before the old one is removed.
    QPointer<GuideKeeper> self(this);
    while (self && refreshing())
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (!self)
        co_return;
    co_await m_store.clear();
}
