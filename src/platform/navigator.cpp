#include "navigator.h"

#include "media_player.h"
#include "signal_wait.h"

#include <QPointer>

#include <algorithm>

QCoro::Task<> Navigator::push(QString page, QVariantMap inputs) {
    const int token = m_nextToken++;
    m_open.insert(token);
    QPointer<Navigator> self(this);
    emit pushRequested(token, page, inputs);
    // Several pages can close in one go (clearing the stack): the wait looks at which are still
    // open rather than at one signal's token.
    while (self && m_open.contains(token))
        co_await nextEmission(this, &Navigator::closed);
}

void Navigator::replace(QString page, QVariantMap inputs) {
    ++m_stackGeneration; // before the new page is made, so that it notes the new count
    emit replaceRequested(page, inputs);
}

void Navigator::clearAndShow(QString page, QVariantMap inputs) {
    ++m_stackGeneration;
    emit clearRequested(page, inputs);
}

int Navigator::topToken() const {
    // Tokens grow with each push and pages leave from the top, so the newest open one is on top.
    return m_open.isEmpty() ? 0 : *std::max_element(m_open.cbegin(), m_open.cend());
}

void Navigator::pop() {
    closeTop();
}

namespace {
// Parameters, not captures: they live in the coroutine's frame.
QCoro::Task<> stopAndTell(QPointer<MediaPlayer> player, QPointer<Navigator> navigator,
                          std::shared_ptr<bool> stopped) {
    if (player)
        co_await player->stop();
    *stopped = true;
    if (navigator)
        emit navigator->foregroundStopped();
}
} // namespace

QCoro::Task<> Navigator::closeTop() {
    QPointer<Navigator> self(this);
    const int token = topToken();
    if (QPointer<MediaPlayer> player = std::exchange(m_foreground, nullptr)) {
        player->setPaused(true); // silent at once, before anything is queued
        // The stream's connection closes before the page goes, and so before the preview (or
        // anything else) opens another; a stop that hangs does not keep the page up.
        const auto stopped = std::make_shared<bool>(false);
        stopAndTell(player, self, stopped);
        if (!*stopped)
            co_await nextEmission(this, &Navigator::foregroundStopped, std::chrono::seconds(2));
        if (!self)
            co_return;
    }
    if (token && topToken() == token)
        emit popRequested();
}

QCoro::Task<> Navigator::playOnPlayerPage(QVariantMap inputs, int stackGeneration) {
    if (m_playerPageOpen || stackGeneration != m_stackGeneration)
        co_return;
    m_playerPageOpen = true;
    ++m_playerPagesOpened;
    QPointer<Navigator> self(this);
    QList<Background> paused;
    for (const Background& background : std::as_const(m_background))
        if (background.owner)
            paused.append(background);
    for (const Background& background : paused)
        if (background.owner)
            co_await background.pause();
    if (!self)
        co_return;
    if (stackGeneration != m_stackGeneration) { // signed out while the preview stopped
        m_playerPageOpen = false;
        co_return;
    }
    co_await push(QStringLiteral("PlayerScreen"), std::move(inputs));
    if (!self)
        co_return;
    m_playerPageOpen = false;
    for (const Background& background : paused)
        if (background.owner)
            co_await background.resume();
}

void Navigator::addBackgroundPlayer(QObject* owner, std::function<QCoro::Task<>()> pause,
                                    std::function<QCoro::Task<>()> resume) {
    m_background.removeIf([](const Background& b) { return !b.owner; });
    m_background.append({owner, std::move(pause), std::move(resume)});
}

bool Navigator::isForeground(const MediaPlayer* player) const {
    return m_foreground.data() == player;
}

void Navigator::setForegroundPlayer(MediaPlayer* player) {
    m_foreground = player;
}

void Navigator::pageClosed(int token) {
    m_open.remove(token);
    emit closed(token);
}
