// The floor the player's start is measured against: an empty Qt Quick Controls window in the
// Material style with the player's graphics set-up (OpenGL scene graph), and nothing else.
// Prints the milliseconds from process start to its first frame on screen, then exits.
#include "process_clock.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char** argv) {
    const bool phases = qEnvironmentVariableIsSet("STARTUP_PHASES");
    const auto mark = [phases](const char* what) {
        if (phases)
            std::fprintf(stderr, "%s %.1f\n", what, sinceProcessStart());
    };
    mark("main");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    Material.theme: Material.Dark
}
)");
    mark("shown");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window)
        return 1;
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
