// Time from process start to the first frame of the sign-in page on screen, median of 5 runs.
// Each run is a fresh process that starts exactly as the player does (main.cpp) and reports when
// the window's first frame has been swapped; process start is read from /proc, so the time
// includes loading the program and its libraries. Needs a display (e.g. Xvfb).
#include "app.h"
#include "media_layer.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

namespace {

// Milliseconds since this process was started, from the kernel's own record.
double sinceProcessStart() {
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

int once(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    initialiseMediaLayer();
    ZelvoApp app;
    if (!app.show())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(app.engine().rootObjects().value(0));
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &application,
        [] {
            std::printf("%.1f\n", sinceProcessStart());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    return application.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--once")
        return once(argc, argv);
    if (qgetenv("DISPLAY").isEmpty()) {
        std::fprintf(stderr, "startup: needs a display (e.g. xvfb-run bench/startup)\n");
        return 2;
    }
    std::vector<double> ms;
    for (int i = 0; i < 6; ++i) { // the first run warms the disk cache and is not counted
        QProcess run;
        run.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--once")});
        if (!run.waitForFinished(60000) || run.exitCode() != 0) {
            std::fprintf(stderr, "startup: run failed\n");
            return 1;
        }
        const double value = run.readAllStandardOutput().trimmed().toDouble();
        if (i > 0)
            ms.push_back(value);
        if (i > 0)
            std::printf("run %d: %.1f ms\n", i, value);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("startup_first_frame_ms: %.1f\n", ms[ms.size() / 2]);
    return 0;
}
