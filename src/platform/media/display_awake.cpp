#include "display_awake.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#endif

DisplayAwake::~DisplayAwake() {
    if (m_active)
        release();
}

void DisplayAwake::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    active ? inhibit() : release();
    emit activeChanged();
}

#ifdef Q_OS_WIN

void DisplayAwake::inhibit() {
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
}

void DisplayAwake::release() {
    SetThreadExecutionState(ES_CONTINUOUS);
}

#else

namespace {
QDBusMessage screenSaverCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}
} // namespace

// Asynchronous: a desktop without the service simply answers with an error, which changes
// nothing here.
void DisplayAwake::inhibit() {
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("ZELVO IPTV Player") << QStringLiteral("Playing video");
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<quint32> reply = *w;
        w->deleteLater();
        if (reply.isError())
            return;
        if (m_active)
            m_cookie = reply.value();
        else
            QDBusConnection::sessionBus().asyncCall(screenSaverCall(QStringLiteral("UnInhibit"))
                                                    << reply.value());
    });
}

void DisplayAwake::release() {
    if (!m_cookie)
        return;
    QDBusConnection::sessionBus().asyncCall(screenSaverCall(QStringLiteral("UnInhibit"))
                                            << m_cookie);
    m_cookie = 0;
}

#endif
