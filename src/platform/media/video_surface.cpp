/*
 * Connects the engine's renderer to the item's framebuffer. A controller set on the item leads to
 * a synchronize() call, which creates the render context once the player has a handle and reports
 * the outcome to the controller; render() then draws into the framebuffer. New frames are
 * announced on an engine thread, and onUpdate passes them to the GUI thread as an update() of the
 * item, which leads back to render().
 */
#include "video_surface.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include "mpv_library.h"

namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(QByteArray(name))) : nullptr;
}

// Lives on the render thread; the render context is made and freed there, and shares the
// engine so that the engine outlives it even when the player is disposed first.
class VideoRenderer : public QQuickFramebufferObject::Renderer {
public:
    ~VideoRenderer() override {
        // The callback is cleared first because it holds a raw pointer to the relay. Members are
        // destroyed after this body, so relay and engine still exist while the context is freed.
        if (m_context) {
            mpv().mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
            mpv().mpv_render_context_free(m_context);
        }
    }

protected:
    // Qt blocks the GUI thread during this call, so the item and its controller can be read from
    // the render thread.
    void synchronize(QQuickFramebufferObject* item) override {
        if (m_context)
            return;
        auto* surface = static_cast<VideoSurface*>(item);
        VideoController* controller = surface->controller();
        if (!controller || !controller->player() || !controller->player()->handle())
            return;
        m_engine = controller->player()->handle();
        mpv_opengl_init_params gl{procAddress, nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv().mpv_render_context_create(&m_context, m_engine.get(), params) < 0) {
            m_context = nullptr;
            QMetaObject::invokeMethod(controller, "surfaceUnavailable", Qt::QueuedConnection);
            return;
        }
        m_relay = std::make_unique<Relay>(Relay{QPointer<VideoSurface>(surface)});
        mpv().mpv_render_context_set_update_callback(m_context, onUpdate, m_relay.get());
        QMetaObject::invokeMethod(controller, "surfaceReady", Qt::QueuedConnection);
    }

    void render() override {
        if (!m_context)
            return;
        // Fetched for each frame, because Qt replaces the framebuffer when the item's size
        // changes.
        QOpenGLFramebufferObject* target = framebufferObject();
        mpv_opengl_fbo fbo{int(target->handle()), target->width(), target->height(), 0};
        int flip = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv().mpv_render_context_render(m_context, params);
    }

private:
    struct Relay {
        QPointer<VideoSurface> surface;
    };
    // On one of the engine's threads: asks for a repaint on the item's thread.
    static void onUpdate(void* context) {
        const QPointer<VideoSurface> surface = static_cast<Relay*>(context)->surface;
        // The guarded pointer is tested on the GUI thread, so an item destroyed before the queued
        // call runs is skipped.
        QMetaObject::invokeMethod(
            qApp,
            [surface] {
                if (surface)
                    surface->update();
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<mpv_handle> m_engine;
    mpv_render_context* m_context = nullptr;
    std::unique_ptr<Relay> m_relay;
};

} // namespace

VideoSurface::VideoSurface(QQuickItem* parent) : QQuickFramebufferObject(parent) {}

void VideoSurface::setController(VideoController* controller) {
    if (m_controller == controller)
        return;
    m_controller = controller;
    emit controllerChanged();
    // Schedules a synchronize(), where a renderer still without a context looks for the new
    // controller's player.
    update();
}

QQuickFramebufferObject::Renderer* VideoSurface::createRenderer() const {
    return new VideoRenderer();
}
