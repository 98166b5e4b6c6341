/*
 * Holds the player's opens from construction until a view reports whether pictures can be shown,
 * then releases them with that answer. The player is reached through a guarded pointer, tested
 * before each use because it may be destroyed first.
 */
#include "video_controller.h"

#include "play_time.h"

#include <QGuiApplication>

VideoController::VideoController(MediaPlayer* player, QObject* parent)
    : QObject(parent), m_player(player) {
    if (m_player)
        m_player->holdOpensForVideo();
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return; // no windows, so no background either
    connect(application, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // A player that is not playing is left as it is.
                if (m_player && m_player->playing() &&
                    (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden))
                    m_player->setPaused(true);
            });
}

void VideoController::surfaceReady() {
    if (m_player)
        m_player->releaseOpens(true);
}

void VideoController::surfaceUnavailable() {
    if (m_player)
        m_player->releaseOpens(false);
}

QString VideoController::timeText(double seconds) {
    return playTime(seconds);
}
