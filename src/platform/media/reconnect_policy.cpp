/*
 * Hands out the pauses in turn, starting over when playback lasted beyond recoveredMs.
 */
#include "reconnect_policy.h"

std::optional<int> ReconnectPolicy::nextTry(bool played, qint64 now) {
    if (played && now - m_loadedAt > recoveredMs)
        m_tries = 0;
    if (m_tries >= int(pauses.size()))
        return std::nullopt;
    return pauses[std::size_t(m_tries++)];
}
