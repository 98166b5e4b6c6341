#include "app.h"
#include "media_layer.h"
#include "single_instance.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

int main(int argc, char* argv[]) {
#ifndef Q_OS_WIN
    // Libraries below the toolkit (the sound system's, the engine's) write to the standard
    // streams by themselves, past any message handler, and what they write may hold a stream's
    // address, which carries the password. A desktop program has no one reading them. (A
    // Windows GUI program has no console to write to.)
    if (const int nowhere = ::open("/dev/null", O_WRONLY); nowhere >= 0) {
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
        ::close(nowhere);
    }
#endif
    // Nothing is logged, not even the toolkit's own warnings: a picture that cannot be loaded
    // prints its address, and the player's addresses carry the password.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Video is drawn with the engine's OpenGL renderer, so the scene graph must be OpenGL; this
    // can only be chosen before the application object exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    SingleInstance instance;
    if (!instance.claim())
        return 0; // the running program comes to the front instead
    initialiseMediaLayer();
    ZelvoApp app;
    if (!app.show())
        return 1;
    QObject::connect(&instance, &SingleInstance::activationRequested,
                     [&app] { app.bringToFront(); });
    return application.exec();
}
