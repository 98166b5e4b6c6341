/*
 * Shares out the account's streams among the player page, the players beneath it and the
 * recordings. play() pauses the players beneath, pushes the page and resumes them when it closes;
 * back() lets the page's player stop before the page is popped. streamsHeld() counts what is in
 * use and roomFor() compares that with m_budget, which setSession() sets. When a scheduled
 * recording needs a stream, roomForRecording() tries sharing, then a free stream, then the players
 * beneath, and last asks the page's user.
 */
#include "playback_gate.h"

#include "failures.h"
#include "media_player.h"
#include "navigator.h"
#include "signal_wait.h"
#include "zelvo_settings.h"

#include <QElapsedTimer>
#include <QMetaMethod>

#include <QCoro/QCoroTimer>

using namespace Qt::StringLiterals;

PlaybackGate::PlaybackGate(Navigator* navigator) : QObject(navigator), m_navigator(navigator) {
    // Recordings and reminders are the account's: they end with the sign-out.
    connect(navigator, &Navigator::clearRequested, this, [this] {
        // Tests the members instead of calling recorder() and reminders(), which would create them
        // just to stop them.
        if (m_recorder) {
            m_recorder->stopAll();
            m_recorder->follow({}, {}, 1); // nothing scheduled starts without the account
        }
        if (m_reminders)
            m_reminders->follow({});
        // Without this, signing in again with an equal session would be ignored by setSession()
        // and nothing would be followed again.
        m_session = {};
    });
}

Recorder* PlaybackGate::recorder() {
    if (!m_recorder) {
        m_recorder = new Recorder(&RecordingStore::shared(), this);
        connect(m_recorder, &Recorder::changed, this, &PlaybackGate::streamsChanged);
        m_recorder->setRoomMaker([this](QString channel, QUrl address) {
            return roomForRecording(std::move(channel), std::move(address));
        });
        connect(ZelvoSettings::shared(), &ZelvoSettings::changed, this,
                &PlaybackGate::applySettings);
        // The signal reports later changes only, so the present settings are passed here.
        // m_recorder has to be set by now: applySettings() uses it without a test.
        applySettings();
    }
    return m_recorder;
}

Reminders* PlaybackGate::reminders() {
    if (!m_reminders)
        m_reminders = new Reminders(&RecordingStore::shared(), this);
    return m_reminders;
}

void PlaybackGate::applySettings() {
    const ZelvoSettings* settings = ZelvoSettings::shared();
    m_recorder->setSchedulingOptions(settings->recordingsFolder(), settings->recordEarly(),
                                     settings->recordLate());
}

// An invalid or unchanged session is ignored, so pages can call this repeatedly without following
// the schedule anew.
void PlaybackGate::setSession(const SessionValue& session) {
    if (!session.isValid() || session == m_session)
        return;
    m_session = session;
    m_budget = session.session().streamBudget();
    const ZelvoCredentials credentials = session.session().credentials();
    recorder()->follow(
        session.session().historyAccount(),
        [credentials](QString channelId) -> std::optional<QUrl> {
            // A channel whose address cannot be built gives no address, instead of an exception
            // passing into the recorder.
            try {
                return credentials.liveStreamUri(channelId);
            } catch (const FormatFailure&) {
                return std::nullopt;
            }
        },
        m_budget);
    reminders()->follow(session.session().historyAccount());
}

namespace {
// A file on this machine (a recording played) is no stream of the account's.
bool holdsStream(const MediaPlayer* player) {
    if (!player || QUrl(player->url()).isLocalFile())
        return false;
    const MediaPlayer::Phase phase = player->phase();
    return phase == MediaPlayer::Phase::opening || phase == MediaPlayer::Phase::playing ||
           phase == MediaPlayer::Phase::reconnecting;
}
} // namespace

// The player's own stream is not counted against it. With a budget of 1 and only this player
// playing, 1 - 1 = 0 leaves room; for any other player 1 - 0 = 1 does not.
bool PlaybackGate::roomFor(const MediaPlayer* player) const {
    return streamsHeld() - int(holdsStream(player)) < m_budget;
}

void PlaybackGate::answerStreamRequest(bool give) {
    // Set before the signal, since roomForRecording() looks at the answer when the signal wakes
    // it.
    m_streamAnswer = give;
    emit streamRequestAnswered();
}

PlaybackGate* PlaybackGate::of(Navigator* navigator) {
    if (!navigator)
        return nullptr;
    if (auto* gate = navigator->findChild<PlaybackGate*>(QString(), Qt::FindDirectChildrenOnly))
        return gate;
    return new PlaybackGate(navigator);
}

QVariantMap PlaybackGate::pageInputs(const PlayRequest& request) {
    return {{QStringLiteral("request"), QVariant::fromValue(request)}};
}

QCoro::Task<> PlaybackGate::play(PlayRequest request, int stackGeneration) {
    if (m_playerPageOpen || stackGeneration != m_navigator->stackGeneration())
        co_return;
    // Set before the first suspension, so a second request that comes while players are being
    // paused returns above.
    m_playerPageOpen = true;
    ++m_playerPagesOpened;
    QPointer<PlaybackGate> self(this);
    // A copy, because m_background can change while this is suspended, and because exactly these
    // players are resumed later. The owner is tested again before each call, as it may have gone
    // meanwhile.
    QList<Background> paused;
    for (const Background& background : std::as_const(m_background))
        if (background.owner)
            paused.append(background);
    for (const Background& background : paused)
        if (background.owner)
            co_await background.pause();
    if (!self)
        co_return;
    if (stackGeneration != m_navigator->stackGeneration()) { // signed out while the preview stopped
        m_playerPageOpen = false;
        co_return;
    }
    co_await m_navigator->push(QStringLiteral("PlayerScreen"), pageInputs(request));
    if (!self)
        co_return;
    // Cleared before the resumes, since a player beneath must not open while it is set.
    m_playerPageOpen = false;
    for (const Background& background : paused)
        if (background.owner)
            co_await background.resume();
}

void PlaybackGate::addBackgroundPlayer(QObject* owner, const MediaPlayer* player,
                                       std::function<QCoro::Task<>()> pause,
                                       std::function<QCoro::Task<>()> resume,
                                       std::function<QCoro::Task<>(QString)> yield) {
    // Entries whose owner has gone are dropped here; until then the loops over the list skip them.
    m_background.removeIf([](const Background& b) { return !b.owner; });
    m_background.append({owner, player, std::move(pause), std::move(resume), std::move(yield)});
}

QCoro::Task<Recorder::Room> PlaybackGate::roomForRecording(QString channel, QUrl address) {
    // The channel full screen, live: its connection is shared.
    const QString wanted = address.toString(QUrl::FullyEncoded);
    if (m_foreground && m_foreground->isLive() && m_foreground->url() == wanted &&
        holdsStream(m_foreground))
        co_return Recorder::Room{m_foreground, false};
    if (roomFor(nullptr))
        co_return Recorder::Room{nullptr, true};
    // The preview gives its stream up for it (and says so); a player page is not stopped.
    QPointer<PlaybackGate> self(this);
    // Iterates over a copy, as the list may change during a yield. Room is tested after each one,
    // so no more players give way than needed.
    const QList<Background> backgrounds = m_background;
    for (const Background& background : backgrounds) {
        if (!background.owner || !background.yield || !holdsStream(background.player))
            continue;
        co_await background.yield(channel);
        if (!self)
            co_return Recorder::Room{};
        if (roomFor(nullptr))
            co_return Recorder::Room{nullptr, true};
    }
    // The player page's stream only with its user's yes.
    const QPointer<MediaPlayer> asked = m_foreground;
    // With nobody connected to the signal no answer could come, and the recording would wait the
    // full minute for nothing. m_asking allows one question at a time.
    if (!asked || !holdsStream(asked) || m_asking ||
        !isSignalConnected(QMetaMethod::fromSignal(&PlaybackGate::streamRequested)))
        co_return Recorder::Room{};
    m_asking = true;
    // Reset before the question goes out: a slot may answer during the emit, and a later reset
    // would lose that answer.
    m_streamAnswer.reset();
    emit streamRequested(
        u"Recording %1 is due. Your subscription allows %2 at a time: recording stops what is "
        u"playing."_s.arg(channel, m_budget == 1 ? u"1 stream"_s : u"%1 streams"_s.arg(m_budget)));
    QElapsedTimer waited;
    waited.start();
    // Waking each second notices what emits no answer: the page left, its player replaced, or 60 s
    // gone by.
    while (self && !m_streamAnswer && asked && asked == m_foreground && waited.elapsed() < 60000)
        co_await nextEmission(this, &PlaybackGate::streamRequestAnswered, std::chrono::seconds(1));
    if (!self)
        co_return Recorder::Room{};
    m_asking = false;
    if (!m_streamAnswer.value_or(false))
        co_return Recorder::Room{nullptr, roomFor(nullptr)}; // kept, or the page left meanwhile
    // Promised to the recording: the preview that comes back beneath does not take it.
    ++m_reserved;
    back();
    // streamsHeld() includes the reservation. With a budget of 1 and the page's player stopped it
    // gives 1, so roomFor() refuses the preview, while 1 - 1 = 0 here shows the stream free for
    // the recording.
    const auto freeForIt = [this] { return streamsHeld() - m_reserved < m_budget; };
    // At most 60 waits of 50 ms, about 3 s, which outlasts the 2 s that stopForeground() allows.
    // `self` is tested before the lambda, which uses this object.
    for (int i = 0; i < 60 && self && !freeForIt(); ++i)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    if (!self)
        co_return Recorder::Room{};
    // Nothing suspends between giving the reservation back and the last count, so no other player
    // can slip in.
    --m_reserved;
    co_return Recorder::Room{nullptr, roomFor(nullptr)};
}

void PlaybackGate::setForegroundPlayer(MediaPlayer* player) {
    m_foreground = player;
    m_pagePlayers.removeIf([](const QPointer<const MediaPlayer>& p) { return !p; });
    m_pagePlayers.append(player);
}

int PlaybackGate::streamsHeld() const {
    const auto holds = holdsStream;
    int held = 0;
    for (const Background& background : m_background)
        held += background.owner && holds(background.player);
    for (const QPointer<const MediaPlayer>& player : m_pagePlayers)
        held += holds(player);
    // Reads m_recorder directly, so counting never creates a recorder.
    return held + (m_recorder ? m_recorder->streamsHeldAlone() : 0) + m_reserved;
}

bool PlaybackGate::isForeground(const MediaPlayer* player) const {
    return m_foreground.data() == player;
}

void PlaybackGate::back() {
    // stopForeground() runs up to its first suspension before popAfter() is called, so
    // isForeground() is already false for the old player by then.
    m_navigator->popAfter(stopForeground());
}

namespace {
// Parameters, not captures: they live in the coroutine's frame.
QCoro::Task<> stopAndTell(QPointer<MediaPlayer> player, QPointer<PlaybackGate> gate,
                          std::shared_ptr<bool> stopped) {
    if (player)
        co_await player->stop();
    *stopped = true;
    if (gate)
        emit gate->foregroundStopped();
}
} // namespace

QCoro::Task<> PlaybackGate::stopForeground() {
    // Taking the pointer out makes a second back find none and complete at once, without stopping
    // the player twice.
    QPointer<MediaPlayer> player = std::exchange(m_foreground, nullptr);
    if (!player)
        co_return;
    player->setPaused(true); // silent at once, before anything is queued
    // The stream's connection closes before the page goes, and so before the preview (or
    // anything else) opens another.
    const auto stopped = std::make_shared<bool>(false);
    // Not awaited, so a stop that hangs holds up only the helper. The flag is shared because the
    // helper may finish after this coroutine has given up.
    stopAndTell(player, this, stopped);
    // A stop that completed at once has already emitted its signal; waiting for it now would cost
    // the whole 2 s.
    if (!*stopped)
        co_await nextEmission(this, &PlaybackGate::foregroundStopped, std::chrono::seconds(2));
}
