#pragma once

#include "guide_ingest.h"
#include "guide_store.h"
#include "zelvo_credentials.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

// The program's full guide: the local store, and the fetch that renews it in the background when
// it is older than a day, or when the user asks.
class GuideKeeper : public QObject {
    Q_OBJECT
public:
    // A guide is renewed once it is this old.
    static constexpr std::chrono::hours renewAfter{24};

    // The program's one keeper; the program waits for its fetch to end when it quits.
    static GuideKeeper& shared();
    // `path` empty: the store's own place in the cache folder.
    explicit GuideKeeper(QString path = {}, QObject* parent = nullptr);

    GuideStore* store() { return &m_store; }
    GuideIngest* ingest() { return &m_ingest; }
    bool refreshing() const { return m_ingest.running(); }
    // Why the last renewal failed; empty when it did not.
    const QString& failure() const { return m_failure; }
    // Whether the guide is missing or older than renewAfter.
    bool old() const;

    // Renews the guide in the background when it is old, unless a renewal runs. `language`: the
    // subtitle language setting, whose titles are taken where a programme has several.
    void refreshIfOld(const ZelvoCredentials& credentials, const QString& language = {});
    // Renews the guide now (nothing when a renewal runs); its failure shows in failure().
    QCoro::Task<> refresh(ZelvoCredentials credentials, QString language = {});
    // Ends a running renewal; the guide in use stays.
    void cancel();
    // Ends a running renewal and removes the guide. Throws GuideFailure when it could not.
    QCoro::Task<> clear();

signals:
    // refreshing() or failure() changed.
    void stateChanged();

private:
    GuideStore m_store;
    GuideIngest m_ingest;
    QString m_failure;
};
