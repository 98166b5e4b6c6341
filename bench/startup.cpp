// Time from process start to the first frame of the sign-in page on screen, against the floor
// any Material window costs (startup_floor, the same graphics set-up and nothing else), and beside
// it what the page's content costs in stock controls (startup_floor --page). All run as fresh
// processes, interleaved, so that a busy moment of the machine hits them alike;
// each run reports when its window's first frame has been swapped. Needs a display (e.g. Xvfb).
#include "app.h"
#include "bench_support.h"
#include "media_layer.h"
#include "startup_timing.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

namespace {

int once(int argc, char** argv) {
    markPhase("main");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    markPhase("application");
    initialiseMediaLayer();
    markPhase("media layer");
    ZelvoApp app;
    markPhase("app");
    if (!app.show())
        return 1;
    markPhase("shown");
    if (!exitAtFirstFrame(qobject_cast<QQuickWindow*>(app.engine().rootObjects().value(0))))
        return 1;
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
    // One run of `program`: its milliseconds to the first frame, or a negative on failure.
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return -1.0;
        return process.readAllStandardOutput().trimmed().toDouble();
    };
    const QString ours = QString::fromLocal8Bit(argv[0]);
    const QString floor = QStringLiteral(ZELVO_STARTUP_FLOOR);
    constexpr int runs = 15;
    std::vector<double> oursMs, floorMs, pageMs;
    for (int i = 0; i <= runs; ++i) { // the first round warms the disk cache and is not counted
        const double a = run(ours, {QStringLiteral("--once")});
        const double b = run(floor, {});
        const double c = run(floor, {QStringLiteral("--page")});
        if (a < 0 || b < 0 || c < 0) {
            std::fprintf(stderr, "startup: run failed\n");
            return 1;
        }
        if (i == 0)
            continue;
        oursMs.push_back(a);
        floorMs.push_back(b);
        pageMs.push_back(c);
        std::printf("run %d: ours %.1f ms, empty window %.1f ms, stock page %.1f ms\n", i, a, b, c);
    }
    const double oursMedian = median(oursMs);
    const double floorMedian = median(floorMs);
    const double pageMedian = median(pageMs);
    std::printf("startup_first_frame_ms: %.1f\n", oursMedian);
    std::printf("empty_material_window_ms: %.1f\n", floorMedian);
    // The same content in stock controls over the empty window: how much of the ratio the page's
    // content alone costs on this machine.
    std::printf("stock_page_ms: %.1f\n", pageMedian);
    std::printf("stock_page_ratio: %.2f\n", pageMedian / floorMedian);
    std::printf("startup_ratio: %.2f\n", oursMedian / floorMedian);
    return 0;
}
