// The floor the player's start is measured against: an empty Qt Quick Controls window in the
// Material style with the player's graphics set-up (OpenGL scene graph), and nothing else.
// Prints the milliseconds from process start to its first frame on screen, then exits.
#include "startup_timing.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char** argv) {
    markPhase("main");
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
    markPhase("shown");
    if (!exitAtFirstFrame(qobject_cast<QQuickWindow*>(engine.rootObjects().value(0))))
        return 1;
    return application.exec();
}
