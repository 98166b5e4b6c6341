#include "live_preview.h"

#include "catalog_rules.h"
#include "channel_guide.h"
#include "guide_keeper.h"
#include "guide_rules.h"
#include "media_layer.h"
#include "playback_gate.h"
#include "provider_page.h"
#include "provider_tuner.h"
#include "recorder.h"
#include "xtream_api.h"

#include <QDateTime>
#include <QLocale>

using namespace Qt::StringLiterals;

LivePreview::LivePreview(ProviderPage* page, MediaPlayerOptions playerOptions)
    : QObject(page), m_page(page), m_player(new MediaPlayer(std::move(playerOptions), this)),
      m_zap(new ChannelZap(this)) {
    m_player->setLive(true);
    // A channel changed to on the player page is the one previewed after it.
    connect(m_zap, &ChannelZap::playRequested, this, [this](const ProviderRecord& channel) {
        m_resumeChannel = ownedCopy(channel);
        m_zapped = true;
    });
    m_guideModel = new RecordListModel(
        {
            {"title",
             [](const ProviderRecord& r) { return decodeGuideTitle(recordValue(r, "title")); }},
            {"times", [this](const ProviderRecord& r) { return guideRowTimes(r, m_page->zone()); }},
        },
        this);
}

// The player, a child, is disposed after this object's guards are cleared, so the operations it
// wakes find the preview gone and end.
LivePreview::~LivePreview() {
    m_zap->start(nullptr, {}, -1);
}

QString LivePreview::title() const {
    return m_channel ? textFormOr(*m_channel, {"name"}, QStringLiteral("Live preview"))
                     : QStringLiteral("Live preview");
}

QString LivePreview::logo() const {
    return m_channel ? channelLogo(*m_channel) : QString();
}

bool LivePreview::catchupAvailable() const {
    return m_channel && textForm(*m_channel, "tv_archive") == u"1";
}

VideoController* LivePreview::video() {
    if (!m_video)
        m_video = new VideoController(m_player, this);
    return m_video;
}

void LivePreview::setAutoplay(bool on) {
    m_autoplay = on;
}

void LivePreview::setLiveBuffer(int minutes) {
    m_liveBuffer = minutes;
    m_player->setLiveBuffer(LiveBuffer::forMinutes(minutes, liveBufferFolder()));
}

void LivePreview::setHardwareDecoding(bool on) {
    if (m_hardwareDecoding == on)
        return;
    m_hardwareDecoding = on;
    m_player->setHardwareDecoding(on);
}

void LivePreview::setGuide(SharedRecords entries) {
    m_guideNowRow =
        entries ? rowOnNow(entries->records, QDateTime::currentDateTimeUtc(), m_page->zone()) : -1;
    m_guideModel->setRecords(entries);
    m_guide = std::move(entries);
    emit guideChanged();
}

void LivePreview::setGuideStore(GuideStore* store) {
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    // A guide stored (or cleared) while a channel is previewed is the one its list shows.
    if (m_store)
        connect(m_store, &GuideStore::changed, this, [this] {
            if (m_channel)
                readGuide(*m_channel);
        });
}

GuideStore* LivePreview::guideStore() const {
    return m_store ? m_store.data() : GuideKeeper::shared().store();
}

void LivePreview::select(std::optional<ProviderRecord> channel) {
    m_channel = std::move(channel);
    emit channelChanged();
}

void LivePreview::unselect() {
    select(std::nullopt);
    setGuide({});
}

void LivePreview::clear() {
    unselect();
    m_resumeChannel.reset();
    if (std::exchange(m_waiting, false))
        emit waitingChanged();
    m_player->stop();
}

void LivePreview::followPlayerPages(PlaybackGate* gate) {
    gate->addBackgroundPlayer(
        this, m_player, [this] { return pauseForPlayerPage(); },
        [this] { return resumeAfterPlayerPage(); },
        [this](QString channel) { return yieldToRecording(std::move(channel)); });
    // A recording that ended may have freed the stream a held-back channel waits for.
    connect(gate, &PlaybackGate::streamsChanged, this, [this, gate] {
        if (!m_heldBack.isEmpty() && m_channel && !gate->playerPageOpen() &&
            gate->roomFor(m_player))
            _show(*m_channel);
    });
}

QCoro::Task<> LivePreview::yieldToRecording(QString channel) {
    setHeldBack(heldBackText({channel}));
    co_await m_player->stop();
}

QString LivePreview::heldBackText(const QStringList& channels) {
    return u"Recording %1 uses the stream your subscription allows. The preview plays when the "
           u"recording ends."_s.arg(QLocale().createSeparatedList(channels));
}

void LivePreview::setHeldBack(const QString& why) {
    if (m_heldBack == why)
        return;
    m_heldBack = why;
    emit waitingChanged();
}

QCoro::Task<> LivePreview::pauseForPlayerPage() {
    // A channel that waits for a play still waits when the player page closes.
    if (!waiting())
        m_resumeChannel = m_channel;
    co_await m_player->stop();
}

QCoro::Task<> LivePreview::resumeAfterPlayerPage() {
    std::optional<ProviderRecord> channel = std::exchange(m_resumeChannel, std::nullopt);
    if (!channel)
        co_return;
    if (std::exchange(m_zapped, false))
        emit returnedTo(*channel);
    co_await _show(std::move(*channel));
}

QCoro::Task<> LivePreview::_show(ProviderRecord channel) {
    QPointer<LivePreview> self(this);
    const QString streamId = textForm(channel, "stream_id");
    // The same channel again (back from a player page, a second click): its guide stays in view
    // while it is asked for again, so that a key pressed on an entry meanwhile is not lost.
    const bool sameChannel = m_channel && sameStreamId(*m_channel, channel);
    select(ownedCopy(channel));
    if (!sameChannel)
        setGuide({});

    if (m_page->playback() && m_page->playback()->playerPageOpen()) {
        // Not beneath a player page, open or on its way: one stream at a time. The channel
        // plays once the page has closed.
        m_resumeChannel = std::move(channel);
        co_return;
    }
    if (!m_page->session().isValid())
        co_return;
    const ZelvoCredentials credentials = m_page->session().session().credentials();
    // Without autoplay a selection only selects; the same channel again (a second click,
    // Enter, back from a player page after it played) plays it.
    const bool play = m_autoplay || sameChannel;
    if (m_waiting == play) {
        m_waiting = !play;
        emit waitingChanged();
    }
    PlaybackGate* gate = m_page->playback();
    const bool room = !gate || gate->roomFor(m_player);
    setHeldBack(play && !room ? heldBackText(gate->recorder()->channelsHeldAlone()) : QString());
    if (play && room) // not stopped first: opening replaces whatever plays
        co_await m_player->open(credentials.liveStreamUri(streamId).toString(QUrl::FullyEncoded));
    else // nothing plays that was not asked for, or has no stream
        co_await m_player->stop();
    if (!self)
        co_return;
    co_await readGuide(std::move(channel));
}

QCoro::Task<> LivePreview::readGuide(ProviderRecord channel) {
    if (!m_page->session().isValid())
        co_return;
    QPointer<LivePreview> self(this);
    ChannelGuide guide(m_page->session().session().credentials(), m_page->api(), guideStore(),
                       m_page->zone());
    ProviderRecords entries;
    try {
        entries = co_await guide.entries(channel);
    } catch (...) {
        co_return; // the guide stays as it is: empty, unless the same channel's is in view
    }
    if (!self || !m_channel || !sameStreamId(*m_channel, channel))
        co_return;
    if (m_guide && m_guide->records == entries)
        co_return; // unchanged: the list, and the entry the user is on, stay
    setGuide(std::make_shared<const SearchableRecords>(std::move(entries)));
}

QCoro::Task<> LivePreview::_play() {
    if (!waiting())
        co_return;
    co_await _show(*m_channel);
}

QCoro::Task<> LivePreview::_fullScreen(SharedRecords list, std::vector<int> rows, int row) {
    if (!m_channel || !m_page->session().isValid())
        co_return;
    const ProviderRecord channel = *m_channel;
    const ZelvoCredentials credentials = m_page->session().session().credentials();
    // Kept out of the co_await: GCC 12 rejects a braced list inside one.
    PlayRequest request{channelTitle(channel),
                        credentials.liveStreamUri(textForm(channel, "stream_id")), true};
    request.zap = m_zap;
    m_zap->setTuner(
        std::make_shared<ProviderTuner>(credentials, m_page->api(), guideStore(), m_page->zone()));
    m_zap->start(std::move(list), std::move(rows), row);
    if (m_guide)
        m_zap->setGuide(channel, m_guide);
    m_zap->askGuide();
    co_await m_page->playOnPlayerPage(std::move(request));
}

QCoro::Task<> LivePreview::_playCatchup(ProviderRecord entry) {
    if (!m_channel || !m_page->session().isValid())
        co_return;
    const ProviderRecord channel = *m_channel;
    const std::optional<Catchup> catchup =
        catchupFor(entry, QDateTime::currentDateTimeUtc(), m_page->zone());
    if (!catchup)
        co_return;
    const QUrl uri = m_page->session().session().credentials().catchupUri(
        textForm(channel, "stream_id"), catchup->minutes, catchup->start);
    PlayRequest request{decodeGuideTitle(recordValue(entry, "title")), uri};
    co_await m_page->playOnPlayerPage(std::move(request));
}

void LivePreview::playCatchupAt(int row) {
    if (const ProviderRecord* entry = m_guideModel->recordAt(row))
        _playCatchup(ownedCopy(*entry));
}
