#include "app.h"
#include "media_layer.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

int main(int argc, char* argv[]) {
    // Nothing is logged, not even the toolkit's own warnings: a picture that cannot be loaded
    // prints its address, and the player's addresses carry the password.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Video is drawn with the engine's OpenGL renderer, so the scene graph must be OpenGL; this
    // can only be chosen before the application object exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    initialiseMediaLayer();
    ZelvoApp app;
    if (!app.show())
        return 1;
    return application.exec();
}
