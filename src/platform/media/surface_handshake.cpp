#include "surface_handshake.h"

#include "media_player.h"

#include <QPointer>
#include <QTimer>

#include <chrono>

void SurfaceHandshake::hold() {
    m_state = State::awaited;
    // A surface may never get its first drawing (a view of no size): the opens go on without
    // video after a while, and get it once the surface comes.
    QTimer::singleShot(std::chrono::milliseconds(1500), &m_player, [this] {
        if (m_state == State::awaited)
            release(false);
    });
}

void SurfaceHandshake::release(bool withVideo) {
    if (withVideo && m_state == State::late) {
        // The surface came after all: the engine gets its video output back, and the item that
        // plays is opened again to show pictures.
        m_state = State::surface;
        [](QPointer<MediaPlayer> self) -> QCoro::Task<> {
            co_await self->setProperty("vo", "libmpv");
            if (self && self->m_phase == MediaPlayer::Phase::playing && !self->m_url.isEmpty())
                co_await self->open(self->m_url);
        }(&m_player);
        return;
    }
    if (m_state != State::awaited)
        return;
    if (withVideo) {
        m_state = State::surface;
        emit m_player.m_waits->changed();
        return;
    }
    // No picture surface (yet): without one the engine refuses to open files, so it gets no
    // video output at all and plays the sound.
    [](QPointer<MediaPlayer> self) -> QCoro::Task<> {
        co_await self->setProperty("vo", "null");
        if (!self)
            co_return;
        self->m_surface.m_state = State::late;
        emit self->m_waits->changed();
    }(&m_player);
}
