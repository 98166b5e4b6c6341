#include "app.h"

#include "image_cache.h"
#include "media_layer.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickStyle>
#include <QQuickWindow>

void ZelvoApp::prepareToolkit() {
    QGuiApplication::setApplicationName(QStringLiteral("ZELVO IPTV Player"));
    QGuiApplication::setOrganizationName(QStringLiteral("ZELVO"));
    // One supported locale: the toolkit's own texts (input context menus) are English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A second application in one process (tests) finds the style set and may not set it again.
    if (QQuickStyle::name() != u"Material")
        QQuickStyle::setStyle(QStringLiteral("Material"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/zelvo/fonts/MaterialIcons-Regular.ttf"));
}

ZelvoApp::ZelvoApp() {
    prepareToolkit();
    // Qt 6.4 has no loading by module name; the static module sits under this prefix.
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    ImageCache::install(m_engine);
}

bool ZelvoApp::show() {
    m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zelvo/qml/App.qml")));
    if (m_engine.rootObjects().isEmpty())
        return false;
    // The playback engine loads once the sign-in page is on screen, while the user types.
    if (auto* window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().constFirst()))
        QObject::connect(window, &QQuickWindow::frameSwapped, window,
                         &prepareMediaEngineInBackground, Qt::SingleShotConnection);
    return true;
}
