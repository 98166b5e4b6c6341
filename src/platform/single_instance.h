#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

// One running program per user: a second start hands over to the first (which comes to the
// front) and ends, so that two windows never play two streams on one account.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the instance; the program passes its own, tests a private one.
    explicit SingleInstance(const QString& key = QStringLiteral("zelvo-iptv-player"));
    ~SingleInstance() override;

    // True: this is the first instance, and hears later starts from now on. False: another
    // instance runs and has been asked to come to the front; this one should end.
    bool claim();

signals:
    // A later start asked this instance to come to the front.
    void activationRequested();

private:
    QString m_name;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
