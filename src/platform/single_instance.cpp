#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The user's own folder for such files: the runtime folder on Linux (only the user may enter
// it), the program's local application data folder on Windows (Qt's runtime folder there is the
// user's profile folder itself, where the lock would be left lying among the user's own files).
QString privateFolder() {
#ifdef Q_OS_WIN
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#else
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    QDir().mkpath(folder);
    return folder;
}

// On Windows a local server is a named pipe in one namespace for all users: the user's folder
// in the name keeps each user's instance apart (and the server admits only its own user).
QString serverName(const QString& key, const QString& folder) {
#ifdef Q_OS_WIN
    return key + u'-' +
           QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(16));
#else
    return QDir(folder).filePath(key + QStringLiteral(".socket"));
#endif
}

} // namespace

SingleInstance::SingleInstance(const QString& key)
    : m_name(serverName(key, privateFolder())),
      m_lock(QDir(privateFolder()).filePath(key + QStringLiteral(".lock"))) {
    // Held for the whole run, so no age makes it stale; a lock whose process is gone (a crash)
    // is still taken over, as its process id shows.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    // The lock, not the server, decides who is first: two starts at the same moment would both
    // find no server, and the second to listen would take the first's name.
    if (m_lock.tryLock(0)) {
        m_server = std::make_unique<QLocalServer>();
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(m_name); // left by a program that crashed
        connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
            // The connection itself is the request: nothing it sends is read.
            while (QLocalSocket* caller = m_server->nextPendingConnection())
                caller->deleteLater();
            emit activationRequested();
        });
        m_server->listen(m_name); // without it later starts still end; they just raise nothing
        return true;
    }
    // No lock could be made at all (a folder that cannot be written): the program runs unguarded
    // rather than not at all.
    if (m_lock.error() != QLockFile::LockFailedError)
        return true;
#ifdef Q_OS_WIN
    // Windows lets only the foreground process (this one, just started by the user) hand the
    // foreground on: without this the first window would only flash in the task bar.
    qint64 pid = 0;
    QString host, application;
    if (m_lock.getLockInfo(&pid, &host, &application))
        AllowSetForegroundWindow(DWORD(pid));
#endif
    // The first instance may still be starting and not listening yet.
    const QDeadlineTimer deadline(5000);
    QLocalSocket socket;
    while (!deadline.hasExpired()) {
        socket.connectToServer(m_name);
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            socket.disconnectFromServer();
            break;
        }
        QThread::msleep(50);
    }
    return false;
}
