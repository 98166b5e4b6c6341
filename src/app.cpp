#include "app.h"

#include "image_cache.h"
#include "live_buffer.h"
#include "media_layer.h"

#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QOpenGLContext>
#include <QQmlComponent>
#include <QQmlIncubationController>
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

// Objects made asynchronously (the guide's programme boxes, as reads fill the rows) are made
// between frames, a short slice of the UI thread's time per frame: a burst of them spreads over
// frames instead of lengthening one. The window's own controller takes a third of a frame.
class FrameIncubator : public QObject, public QQmlIncubationController {
public:
    static constexpr int sliceMs = 2;

    explicit FrameIncubator(QQuickWindow* window) : QObject(window), m_window(window) {
        connect(window, &QQuickWindow::afterAnimating, this, [this] {
            if (incubatingObjectCount() > 0) {
                incubateFor(sliceMs);
                if (incubatingObjectCount() > 0)
                    m_window->update(); // another frame, and another slice
            }
        });
    }

protected:
    void incubatingObjectCountChanged(int count) override {
        if (count > 0)
            m_window->update();
    }

private:
    QQuickWindow* m_window;
};

} // namespace

void ZelvoApp::prepareToolkit() {
    QGuiApplication::setApplicationName(QStringLiteral("ZELVO IPTV Player"));
    QGuiApplication::setOrganizationName(QStringLiteral("ZELVO"));
    QGuiApplication::setApplicationVersion(QStringLiteral(ZELVO_VERSION));
    // One supported locale: the toolkit's own texts (input context menus) are English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A second application in one process (tests) finds the style set and may not set it again.
    if (QQuickStyle::name() != u"Material")
        QQuickStyle::setStyle(QStringLiteral("Material"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/zelvo/fonts/MaterialIcons-Regular.ttf"));
}

ZelvoApp::ZelvoApp() {
    prepareToolkit();
    // Live buffers a program that ended without closing its streams left behind.
    LiveBuffer::removeLeftovers(liveBufferFolder());
    // Qt 6.4 has no loading by module name; the static module sits under this prefix.
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    ImageCache::install(m_engine);
    m_engine.addImageProvider(QStringLiteral("zelvo"), new LogoProvider);
}

bool ZelvoApp::show() {
    const QUrl appPage(QStringLiteral("qrc:/qt/qml/Zelvo/qml/App.qml"));
    {
        // The window sets up the platform's graphics support, which loads the graphics driver,
        // only once the pages are loaded: about 100 ms with a software renderer. Set up here, it
        // runs while the engine's loader thread reads the window's and the sign-in page's types
        // and the plugins their imports bring, and the page is on screen some 30 ms sooner.
        QQmlComponent appType(&m_engine, appPage, QQmlComponent::Asynchronous);
        QQmlComponent signInType(&m_engine,
                                 QUrl(QStringLiteral("qrc:/qt/qml/Zelvo/screens/LoginScreen.qml")),
                                 QQmlComponent::Asynchronous);
        if (QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL)
            QOpenGLContext::supportsThreadedOpenGL();
        // An event loop of its own until both are in: a bare processEvents(WaitForMoreEvents)
        // never returned under Wine, the loader's answers arriving without a native message.
        QEventLoop loading;
        const auto settled = [&] {
            if (!appType.isLoading() && !signInType.isLoading())
                loading.quit();
        };
        QObject::connect(&appType, &QQmlComponent::statusChanged, &loading, settled);
        QObject::connect(&signInType, &QQmlComponent::statusChanged, &loading, settled);
        if (appType.isLoading() || signInType.isLoading())
            loading.exec();
    }
    m_engine.load(appPage);
    if (m_engine.rootObjects().isEmpty())
        return false;
    if (auto* window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().constFirst())) {
        m_engine.setIncubationController(new FrameIncubator(window));
        // The playback engine loads once the sign-in page is on screen, while the user types.
        QObject::connect(window, &QQuickWindow::frameSwapped, window,
                         &prepareMediaEngineInBackground, Qt::SingleShotConnection);
    }
    return true;
}

void ZelvoApp::bringToFront() {
    auto* window = m_engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(m_engine.rootObjects().constFirst());
    if (!window)
        return;
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}
