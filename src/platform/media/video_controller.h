#pragma once

#include "media_player.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

// The video output of one player, which a video view shows. While it exists and no view has
// decided yet, the player holds its opens: a file loaded before the picture surface exists would
// play without video. When the application goes to the background the player pauses (and does
// not resume by itself when it comes back).
class VideoController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a page state")
    Q_PROPERTY(MediaPlayer* player READ player CONSTANT)
public:
    explicit VideoController(MediaPlayer* player, QObject* parent = nullptr);

    MediaPlayer* player() const { return m_player; }

    // From the view: it can show pictures now, or it never will (no OpenGL scene graph).
    Q_INVOKABLE void surfaceReady();
    Q_INVOKABLE void surfaceUnavailable();

    // The position and length shown under the picture.
    Q_INVOKABLE static QString timeText(double seconds);

private:
    QPointer<MediaPlayer> m_player;
};
