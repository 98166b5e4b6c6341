#include "display_awake.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {
int activeViews = 0; // UI thread only
}

DisplayAwake::~DisplayAwake() {
    setActive(false);
}

void DisplayAwake::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    if (active && activeViews++ == 0)
        inhibit();
    else if (!active && --activeViews == 0)
        release();
    emit activeChanged();
}

bool DisplayAwake::held() {
    return activeViews > 0;
}

#ifdef Q_OS_WIN

// Relies on the thread execution state, which belongs to the calling thread and lasts while it
// lives: inhibit and release both run on the UI thread (the count above is kept there), which
// lives as long as the process. It resets the display's and the system's idle timers; it does not
// hold back a screen saver the user set up.
void DisplayAwake::inhibit() {
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
}

void DisplayAwake::release() {
    SetThreadExecutionState(ES_CONTINUOUS);
}

#else

namespace {
quint32 cookie = 0;

QDBusMessage screenSaverCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

void unInhibit(quint32 value) {
    QDBusConnection::sessionBus().asyncCall(screenSaverCall(QStringLiteral("UnInhibit")) << value);
}
} // namespace

// Asynchronous: a desktop without the service simply answers with an error, which changes
// nothing here. An answer that arrives after the last view stopped is given back at once.
void DisplayAwake::inhibit() {
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("ZELVO IPTV Player") << QStringLiteral("Playing video");
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<quint32> reply = *w;
        w->deleteLater();
        if (reply.isError())
            return;
        if (held() && !cookie)
            cookie = reply.value();
        else
            unInhibit(reply.value());
    });
}

void DisplayAwake::release() {
    if (cookie)
        unInhibit(std::exchange(cookie, 0));
}

#endif
