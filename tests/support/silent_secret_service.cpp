// A system password store that takes every call and never answers, as a locked keyring waiting
// on its unlock prompt does. Owns org.freedesktop.secrets on the session bus; prints "ready".
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <cstdio>

class Silent : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        message.setDelayedReply(true); // and no reply ever comes
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Silent silent;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/"), &silent, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.secrets")))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
