#pragma once

#include "video_controller.h"

#include <QPointer>
#include <QQuickFramebufferObject>

// Draws one video controller's pictures through the engine's OpenGL renderer. Used only on an
// OpenGL scene graph (VideoView.qml chooses).
class VideoSurface : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        VideoController* controller READ controller WRITE setController NOTIFY controllerChanged)
public:
    explicit VideoSurface(QQuickItem* parent = nullptr);

    VideoController* controller() const { return m_controller; }
    void setController(VideoController* controller);

    Renderer* createRenderer() const override;

signals:
    void controllerChanged();

private:
    QPointer<VideoController> m_controller;
};
