#pragma once

// What both start-up programs report: the time since the process began, at named phases and at
// the first frame on screen.

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

// Milliseconds since this process was started, from the kernel's own record: the time includes
// loading the program and its libraries.
inline double sinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// With STARTUP_PHASES set, a phase of the start and its time, on the standard error.
inline void markPhase(const char* what) {
    static const bool phases = qEnvironmentVariableIsSet("STARTUP_PHASES");
    if (phases)
        std::fprintf(stderr, "%s %.1f\n", what, sinceProcessStart());
}

// Prints the time of `window`'s first frame on screen and ends the process's event loop then.
inline bool exitAtFirstFrame(QQuickWindow* window) {
    if (!window)
        return false;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            std::printf("%.1f\n", sinceProcessStart());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    return true;
}
