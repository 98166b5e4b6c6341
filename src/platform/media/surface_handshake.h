#pragma once

class MediaPlayer;

// Between a player and the picture surface that shows it. The engine's render context can be
// made only at the view's first scene-graph sync, and a file loaded before it plays without
// video, so the player's opens wait until the surface says it is ready. A surface that never
// comes (a view of no size, a scene graph that is not OpenGL) must not hold them for ever: the
// engine then gets no video output at all and plays the sound, and gets its output back, with
// the item playing opened again, if the surface comes after all.
class SurfaceHandshake {
public:
    explicit SurfaceHandshake(MediaPlayer& player) : m_player(player) {}

    // A picture surface is coming: opens wait for it.
    void hold();
    // The surface can show pictures now (`withVideo`), or it never will.
    void release(bool withVideo);
    // Opens wait now.
    bool holdsOpens() const { return m_state == State::awaited; }
    // The player is disposed: nothing is waited for any more.
    void clear() { m_state = State::surface; }

private:
    enum class State {
        surface, // a surface shows the pictures, or none was announced: opens go on
        awaited, // opens wait for the surface
        late,    // given up: the engine has no video output until the surface comes
    };
    MediaPlayer& m_player;
    State m_state = State::surface;
};
