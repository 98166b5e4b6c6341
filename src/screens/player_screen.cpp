#include "player_screen.h"

#include "catalog_rules.h"
#include "guide_rules.h"
#include "media_layer.h"
#include "media_player.h"
#include "play_time.h"
#include "provider_record.h"
#include "subtitle_language.h"
#include "video_controller.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTime>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// The ids "auto" and "no" are choices in the menu sense, not tracks of the stream. Counting them
// would make tracksRead() true before the stream has been read.
bool isPseudoTrack(const MediaTrack& track) {
    return track.id == u"auto" || track.id == u"no";
}

// The stream has been read once a real track is listed: its embedded subtitles are known.
bool tracksRead(const MediaPlayer& player) {
    for (const QList<MediaTrack>& list :
         {player.videoTracks(), player.audioTracks(), player.subtitleTracks()})
        for (const MediaTrack& track : list)
            if (!isPseudoTrack(track))
                return true;
    return false;
}

// The subtitle switched on at the start: an embedded track in the preferred language, else a
// provider file in it, else the first provider file; provider files only with their switch on.
std::optional<SubtitleChoice> startSubtitle(const QString& preferred,
                                            const QList<MediaTrack>& embedded,
                                            const QList<ProviderSubtitle>& provided,
                                            bool providerOn) {
    // The order of the loops is the order of preference. With no embedded match and provider files
    // A and B, B is taken if only B matches, and A if neither does.
    for (const MediaTrack& track : embedded)
        if (!isPseudoTrack(track) &&
            subtitleLanguageMatches(preferred, track.language, track.title))
            return SubtitleChoice::track(track.id);
    if (!providerOn || provided.isEmpty())
        return std::nullopt;
    for (const ProviderSubtitle& subtitle : provided)
        if (subtitleLanguageMatches(preferred, {}, subtitle.label))
            return SubtitleChoice::file(subtitle.url, subtitle.label);
    return SubtitleChoice::file(provided.first().url, provided.first().label);
}

// A start this close to the beginning is no resumption.
constexpr double shortestResume = 10;

// Not waited for: a position that cannot be written is lost and nothing else.
QCoro::Task<> keep(HistoryStore* store, HistoryEntry entry) {
    // The caller drops the task, so a failure has nobody to reach and ends here. The entry is a
    // parameter by value and lives in the coroutine's frame, even when the page is destroyed
    // during the write.
    try {
        co_await store->save(std::move(entry));
    } catch (...) {
    }
}

// Until the start of the next minute, and a little past it so the time shown has turned.
std::chrono::milliseconds untilNextMinute() {
    const QTime now = QTime::currentTime();
    return std::chrono::milliseconds(60'000 - (now.second() * 1000 + now.msec()) + 20);
}
// "1 stream", "2 streams".
QString streamsText(int budget) {
    return budget == 1 ? u"1 stream"_s : u"%1 streams"_s.arg(budget);
}
} // namespace

PlayerScreenState::PlayerScreenState(QObject* parent)
    : QObject(parent), m_zap(new PlayerZap(this)),
      m_subtitleTracks(new TrackMenuModel(TrackMenuModel::Kind::subtitles, this)),
      m_audioTracks(new TrackMenuModel(TrackMenuModel::Kind::audio, this)) {
    connect(m_zap, &PlayerZap::playRequested, this,
            [this](const QString& title, const QUrl& uri) { replaceChannel(title, uri); });
    connect(m_zap, &PlayerZap::startOverRequested, this,
            [this](const QString& title, const QUrl& uri) { replaceChannel(title, uri, false); });
    m_minute.setSingleShot(true);
    connect(&m_minute, &QTimer::timeout, this, [this] {
        m_minute.start(untilNextMinute());
        emit clockTextChanged();
        m_zap->readGuide();
    });
    m_minute.start(untilNextMinute());
    m_resumedNotice.setSingleShot(true);
    m_resumedNotice.setInterval(8000);
    connect(&m_resumedNotice, &QTimer::timeout, this, [this] { setResumedAt({}); });
    m_recordingNoticeShown.setSingleShot(true);
    m_recordingNoticeShown.setInterval(6000);
    connect(&m_recordingNoticeShown, &QTimer::timeout, this, [this] { sayAboutRecording({}); });
}

QString PlayerScreenState::clockText() const {
    return QLocale::system().toString(QTime::currentTime(), clockForm());
}

// Closing the page saves here without touching the player: the position comes from m_leftAt, which
// still holds after back has stopped it.
PlayerScreenState::~PlayerScreenState() {
    keepPosition();
    if (m_player)
        m_player->dispose(); // the sound stops at once; the engine goes on its own thread
}

void PlayerScreenState::back() {
    if (PlaybackGate* gate = PlaybackGate::of(m_navigator))
        gate->back();
}

std::optional<Recorder::Programme> PlayerScreenState::recorded() const {
    ChannelZap* zap = m_zap->channelZap();
    const ProviderRecord* channel = zap ? zap->playing() : nullptr;
    if (!channel)
        return std::nullopt;
    Recorder::Programme programme;
    programme.account = zap->tuner() ? zap->tuner()->account() : QString();
    programme.channelId = textForm(*channel, "stream_id");
    programme.channel = m_request.title;
    // The guide shown is the playing channel's only once the user has settled on it.
    if (zap->shownRow() == zap->playingRow()) {
        programme.title = m_zap->now();
        programme.end = m_zap->nowEnd();
    }
    return programme;
}

Recorder* PlayerScreenState::recorder() const {
    PlaybackGate* gate = PlaybackGate::of(m_navigator);
    return gate ? gate->recorder() : nullptr;
}

bool PlayerScreenState::recording() const {
    const std::optional<Recorder::Programme> programme = recorded();
    Recorder* made = programme ? recorder() : nullptr;
    return made && made->recording(programme->account, programme->channelId);
}

void PlayerScreenState::toggleRecording() {
    const std::optional<Recorder::Programme> programme = recorded();
    Recorder* made = recorder();
    if (!programme || !made || !m_player)
        return;
    if (made->recording(programme->account, programme->channelId)) {
        made->stop(programme->account, programme->channelId);
        return;
    }
    if (canRecord())
        startRecording(*programme);
}

QCoro::Task<> PlayerScreenState::startRecording(Recorder::Programme programme) {
    QPointer<PlayerScreenState> self(this);
    const QString folder =
        m_settings ? m_settings->recordingsFolder() : ZelvoSettings::defaultRecordingsFolder();
    const QString refused = co_await recorder()->recordNow(m_player, programme, folder);
    if (self && !refused.isEmpty())
        sayAboutRecording(u"Recording could not start: "_s + refused);
}

QCoro::Task<> PlayerScreenState::_remindNext() {
    PlaybackGate* gate = PlaybackGate::of(m_navigator);
    ChannelZap* zap = m_zap->channelZap();
    const ProviderRecord* channel = m_zap->shownChannel();
    const std::optional<Programme>& next = m_zap->nextProgramme();
    if (!gate || !zap || !zap->tuner() || !channel || !next)
        co_return;
    Reminder reminder{0,
                      zap->tuner()->account(),
                      textForm(*channel, "stream_id"),
                      channelTitle(*channel),
                      next->title,
                      next->start};
    QPointer<PlayerScreenState> self(this);
    const QString refused = co_await gate->reminders()->remind(reminder);
    if (self)
        sayAboutRecording(
            refused.isEmpty()
                ? u"You are reminded of %1 a minute before it starts."_s.arg(reminder.title)
                : refused);
}

void PlayerScreenState::sayAboutRecording(const QString& text) {
    if (!text.isEmpty())
        m_recordingNoticeShown.start();
    m_recordingNotice = text;
    emit recordingChanged();
}

void PlayerScreenState::setRequest(PlayRequest request) {
    m_request = std::move(request);
    m_subtitleTracks->setProviderSubtitles(m_request.subtitles);
    emit inputsChanged();
    m_zap->follow(m_request.zap, m_request.title);
    emit recordingChanged(); // what can be recorded follows the request
}

void PlayerScreenState::componentComplete() {
    if (m_player)
        return;
    MediaPlayerOptions options;
    options.audioOutput = m_audioOutput;
    m_player = new MediaPlayer(options, this);
    m_player->setLive(m_request.live);
    m_controller = new VideoController(m_player, this);
    m_subtitleTracks->setPlayer(m_player);
    m_audioTracks->setPlayer(m_player);
    connect(m_player, &MediaPlayer::factsChanged, this, &PlayerScreenState::streamLineChanged);
    if (PlaybackGate* gate = PlaybackGate::of(m_navigator)) {
        gate->setForegroundPlayer(m_player); // back stops it before the page goes
        connect(gate->recorder(), &Recorder::changed, this, &PlayerScreenState::recordingChanged);
        connect(gate->recorder(), &Recorder::failed, this,
                [this](const QString& channel, const QString& reason) {
                    sayAboutRecording(u"Recording %1 stopped: %2"_s.arg(channel, reason));
                });
        connect(gate, &PlaybackGate::streamRequested, this, [this](const QString& question) {
            m_streamRequest = question;
            emit streamsInUseChanged();
        });
    }
    emit started();
    m_player->setHardwareDecoding(!m_settings || m_settings->hardwareDecoding());
    // Every stream the account allows is held by recordings: the user chooses first.
    PlaybackGate* gate = PlaybackGate::of(m_navigator);
    if (gate && !m_request.uri.isLocalFile() && !gate->roomFor(m_player)) {
        const QStringList channels = gate->recorder()->channelsHeldAlone();
        m_streamsInUse =
            u"Your subscription allows %1 at a time, and recording %2 uses %3. Watching "
            u"stops the recording."_s.arg(streamsText(gate->streamBudget()),
                                          QLocale().createSeparatedList(channels),
                                          channels.size() == 1 ? u"it"_s : u"them"_s);
        emit streamsInUseChanged();
        return;
    }
    startPlaying();
}

void PlayerScreenState::_watchInstead() {
    PlaybackGate* gate = PlaybackGate::of(m_navigator);
    if (m_streamsInUse.isEmpty() || !gate)
        return;
    while (!gate->roomFor(m_player) && gate->recorder()->streamsHeldAlone() > 0)
        gate->recorder()->stopOneAlone();
    m_streamsInUse.clear();
    emit streamsInUseChanged();
    startPlaying();
}

void PlayerScreenState::_answerStreamRequest(bool give) {
    if (m_streamRequest.isEmpty())
        return;
    m_streamRequest.clear();
    emit streamsInUseChanged();
    if (PlaybackGate* gate = PlaybackGate::of(m_navigator))
        gate->answerStreamRequest(give);
}

void PlayerScreenState::startPlaying() {
    if (m_request.live || m_request.history.item.isEmpty()) {
        open(0);
        return;
    }
    // A pause is a place the user may not come back from; the program's end is another.
    connect(m_player, &MediaPlayer::pausedChanged, this, [this] {
        if (m_player->paused())
            keepPosition();
    });
    connect(m_player, &MediaPlayer::positionChanged, this, [this] {
        if (m_player->phase() == MediaPlayer::Phase::playing && m_player->position() > 0) {
            m_leftAt = m_player->position();
            m_leftOf = m_player->duration();
        }
    });
    // The program ends right after: the write is waited for here.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        keepPosition();
        history()->waitForWrites();
    });
    if (!m_settings || m_settings->resume())
        openWhereLeft();
    else
        open(0);
}

// The page may be closed while the history is read, so everything after the wait is checked again
// before the player is touched.
QCoro::Task<> PlayerScreenState::openWhereLeft() {
    QPointer<PlayerScreenState> self(this);
    const std::optional<HistoryEntry> left =
        co_await history()->find(m_request.history.account, m_request.history.item);
    if (!self || !m_player)
        co_return;
    // Back during the read stopped the player: the page is going, and nothing may play.
    if (const PlaybackGate* gate = PlaybackGate::of(m_navigator);
        gate && !gate->isForeground(m_player))
        co_return;
    // An entry at 9.5 s starts from zero without a notice; one at exactly 10 s is resumed.
    if (!left || left->finished || left->position < shortestResume) {
        open(0);
        co_return;
    }
    open(left->position);
    setResumedAt(playTime(left->position));
    // The notice clears itself when this timer runs out after 8 s, unless _startOver() does it
    // sooner.
    m_resumedNotice.start();
}

void PlayerScreenState::open(double start) {
    disconnect(m_startSubtitle); // a channel changed to before its tracks were known
    if (m_request.live)
        m_player->setLiveBuffer(
            LiveBuffer::forMinutes(m_settings ? m_settings->liveBuffer() : 0, liveBufferFolder()));
    m_player->open(m_request.uri.toString(QUrl::FullyEncoded), start);
    // Switched off, the provider's subtitles are still offered in the menu.
    const bool providerOn = !m_settings || m_settings->providerSubtitles();
    const QString preferred = m_settings ? m_settings->subtitleLanguage() : QString();
    if (preferred.isEmpty() || preferred == u"auto") {
        if (const auto choice = startSubtitle({}, {}, m_request.subtitles, providerOn))
            m_player->setSubtitleTrack(*choice);
        return;
    }
    // A preferred language waits for the stream's own tracks, which may be in it.
    m_startSubtitle =
        connect(m_player, &MediaPlayer::tracksChanged, this, [this, preferred, providerOn] {
            if (!tracksRead(*m_player))
                return;
            disconnect(m_startSubtitle);
            if (const auto choice = startSubtitle(preferred, m_player->subtitleTracks(),
                                                  m_request.subtitles, providerOn))
                m_player->setSubtitleTrack(*choice);
        });
}

QString PlayerScreenState::streamLine() const {
    return m_player ? m_player->facts().summary() : QString();
}

// The same player opens the new address: the engine closes the stream playing before it opens
// the next, so the provider sees one connection.
void PlayerScreenState::replaceChannel(const QString& title, const QUrl& uri, bool live) {
    // The recording of the channel playing keeps its connection when the picture moves on;
    // without a stream to spare it ends here, its file whole, and the user is told.
    PlaybackGate* gate = PlaybackGate::of(m_navigator);
    if (gate && m_player && m_player->liveTap() && gate->streamsHeld() >= gate->streamBudget()) {
        if (const std::optional<QString> channel = gate->recorder()->stopWith(m_player->liveTap()))
            sayAboutRecording(u"Recording %1 stopped: your subscription allows %2 at a time."_s.arg(
                *channel, streamsText(gate->streamBudget())));
    }
    m_request.title = title;
    m_request.uri = uri;
    m_request.live = live;
    m_startedOver = !live;
    emit inputsChanged();
    emit recordingChanged();
    if (!m_player)
        return;
    m_player->setLive(live);
    open(0);
}

HistoryStore* PlayerScreenState::history() const {
    return m_history ? m_history : &HistoryStore::shared();
}

void PlayerScreenState::_startOver() {
    if (m_player)
        m_player->seekTo(0);
    // The timer is stopped along with the notice, so no timeout is left pending for a text already
    // cleared.
    m_resumedNotice.stop();
    setResumedAt({});
}

void PlayerScreenState::setResumedAt(const QString& text) {
    if (m_resumedAt == text)
        return;
    m_resumedAt = text;
    emit resumedAtChanged();
}

// Below one second nothing is written. A page closed before playback began still has m_leftAt at
// 0, so the place stored earlier stands: an item left at 600 s is not reset by a failed start.
void PlayerScreenState::keepPosition() {
    if (m_request.live || m_request.history.item.isEmpty() || m_leftAt < 1)
        return;
    keep(history(), {m_request.history.account,
                     m_request.history.item,
                     m_request.title,
                     m_leftAt,
                     m_leftOf,
                     {},
                     false,
                     m_request.history.source});
}

// Rebuilding comes first because chooseSubtitle() takes an index into the list as last built; the
// labels returned and the entry chosen must come from the same build.
QStringList PlayerScreenState::subtitleMenu() {
    m_subtitleTracks->rebuild();
    return m_subtitleTracks->labels();
}

void PlayerScreenState::chooseSubtitle(int entry) {
    m_subtitleTracks->choose(entry);
}

// The same pairing as for subtitles: the index given to chooseAudio() belongs to the labels
// returned here.
QStringList PlayerScreenState::audioMenu() {
    m_audioTracks->rebuild();
    return m_audioTracks->labels();
}

void PlayerScreenState::chooseAudio(int entry) {
    m_audioTracks->choose(entry);
}
