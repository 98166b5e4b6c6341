#include "app.h"

#include "image_cache.h"
#include "media_layer.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QOpenGLContext>
#include <QQuickImageProvider>
#include <QQuickStyle>
#include <QQuickTextureFactory>
#include <QQuickWindow>

namespace {

// The logo, as "image://zelvo/logo". It is the only picture of the sign-in page's first frame; in a
// texture of its own it spares that frame making the shared atlas of small pictures (a 2048 × 1024
// texture, some 30 ms with a software renderer). Later pictures make the atlas when they need it.
class LogoTexture : public QQuickTextureFactory {
public:
    explicit LogoTexture(QImage image) : m_image(std::move(image)) {}
    QSGTexture* createTexture(QQuickWindow* window) const override {
        return window->createTextureFromImage(m_image);
    }
    QSize textureSize() const override { return m_image.size(); }
    int textureByteCount() const override { return int(m_image.sizeInBytes()); }
    QImage image() const override { return m_image; }

private:
    QImage m_image;
};

class LogoProvider : public QQuickImageProvider {
public:
    LogoProvider() : QQuickImageProvider(QQmlImageProviderBase::Texture) {}
    QQuickTextureFactory* requestTexture(const QString& id, QSize* size, const QSize&) override {
        if (id != u"logo")
            return nullptr;
        QImage logo(QStringLiteral(":/qt/qml/Zelvo/assets/zelvo-logo.png"));
        *size = logo.size();
        return new LogoTexture(std::move(logo));
    }
};

} // namespace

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
    m_engine.addImageProvider(QStringLiteral("zelvo"), new LogoProvider);
    // The graphics driver loads with the first graphics context, which the window makes only once
    // the sign-in page is loaded. A throwaway context made meanwhile on a helper thread loads it
    // while the page loads: with a software renderer the page is on screen some 30 ms sooner.
    // Asking the platform first sets up its graphics support here, on the UI thread; the helper
    // is done before the window's own context is made (show()).
    if (QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL &&
        QOpenGLContext::supportsThreadedOpenGL())
        m_driverLoad = std::thread([] { QOpenGLContext().create(); });
}

ZelvoApp::~ZelvoApp() {
    if (m_driverLoad.joinable())
        m_driverLoad.join();
}

bool ZelvoApp::show() {
    m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zelvo/qml/App.qml")));
    if (m_driverLoad.joinable())
        m_driverLoad.join();
    if (m_engine.rootObjects().isEmpty())
        return false;
    // The playback engine loads once the sign-in page is on screen, while the user types.
    if (auto* window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().constFirst()))
        QObject::connect(window, &QQuickWindow::frameSwapped, window,
                         &prepareMediaEngineInBackground, Qt::SingleShotConnection);
    return true;
}
