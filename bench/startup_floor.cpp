// The floors the player's start is measured against, with the player's graphics set-up (OpenGL
// scene graph) and the Material style:
// - no argument: an empty Qt Quick Controls window, and nothing else;
// - `--page`: the sign-in page's content (logo, four texts, two inputs, a switch, a button on a
//   card) in stock controls, with no program behind it: what that content costs on this machine.
// Prints the milliseconds from process start to its first frame on screen, then exits.
#include "startup_timing.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

namespace {

constexpr char emptyWindow[] = R"(import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    Material.theme: Material.Dark
}
)";

constexpr char stockPage[] = R"(import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    color: "#061426"
    Material.theme: Material.Dark
    Rectangle {
        anchors.centerIn: parent
        width: 460
        height: column.implicitHeight + 56
        radius: 16
        color: "#14202e"
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 28
            spacing: 14
            Image {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredHeight: 118
                Layout.preferredWidth: 201
                source: "file:)" ZELVO_LOGO R"("
                fillMode: Image.PreserveAspectFit
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Dobrodošli"
                font.pixelSize: 28
                font.weight: 800
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Prijavi se na ZELVO IPTV"
            }
            TextField { Layout.fillWidth: true; placeholderText: "Username"; focus: true }
            TextField { Layout.fillWidth: true; placeholderText: "Password"; echoMode: TextInput.Password }
            RowLayout {
                Label { Layout.fillWidth: true; text: "Zapamti prijavu" }
                Switch { checked: true }
            }
            Button { Layout.fillWidth: true; text: "PRIJAVI SE"; highlighted: true }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Server: ZELVO IPTV"
                font.pixelSize: 12
            }
        }
    }
}
)";

} // namespace

int main(int argc, char** argv) {
    markPhase("main");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    const bool page = argc > 1 && QByteArray(argv[1]) == "--page";
    engine.loadData(page ? stockPage : emptyWindow);
    markPhase("shown");
    if (!exitAtFirstFrame(qobject_cast<QQuickWindow*>(engine.rootObjects().value(0))))
        return 1;
    return application.exec();
}
