#include "live_tv_screen.h"

#include "catalog_rules.h"
#include "failures.h"
#include "guide_rules.h"
#include "parental_lock.h"
#include "player_screen.h"
#include "shared_records.h"
#include "xtream_api.h"

#include <QDateTime>

namespace {

const QString favoritePrefix = QStringLiteral("live:");

// What the two searches read: a missing name reads "null", as its text form does.
QString channelName(const ProviderRecord& channel) {
    return textForm(channel, "name");
}
QString categoryName(const ProviderRecord& category) {
    return textForm(category, "category_name");
}

bool sameStreamId(const ProviderRecord& a, const ProviderRecord& b) {
    const boost::json::value* x = recordValue(a, "stream_id");
    const boost::json::value* y = recordValue(b, "stream_id");
    if (!x || !y)
        return !x && !y;
    return *x == *y;
}

} // namespace

LiveTvScreenState::LiveTvScreenState(QObject* parent)
    : LiveTvScreenState(MediaPlayerOptions{}, parent) {}

LiveTvScreenState::LiveTvScreenState(MediaPlayerOptions playerOptions, QObject* parent)
    : ProviderPage(parent), m_previewPlayer(new MediaPlayer(std::move(playerOptions), this)),
      m_zap(new ChannelZap(this)) {
    m_previewPlayer->setLive(true);
    connect(m_zap, &ChannelZap::tune, this, &LiveTvScreenState::zapTo);
    connect(m_zap, &ChannelZap::guideWanted, this,
            [this](const ProviderRecord& channel) { loadZapGuide(ownedCopy(channel)); });
    m_categoryModel = new RecordListModel(
        {
            {"name",
             [](const ProviderRecord& r) {
                 return textFormOr(r, {"category_name"}, QStringLiteral("Country"));
             }},
            {"selected",
             [this](const ProviderRecord& r) {
                 return m_selectedCategoryId && *m_selectedCategoryId == textForm(r, "category_id");
             }},
        },
        this);
    m_channelModel = new RecordListModel(
        {
            {"name",
             [](const ProviderRecord& r) {
                 return textFormOr(r, {"name"}, QStringLiteral("Channel"));
             }},
            {"logo", [](const ProviderRecord& r) { return channelLogo(r); }},
            {"favorite",
             [this](const ProviderRecord& r) { return m_favoriteKeys.contains(favoriteKey(r)); }},
            {"selected",
             [this](const ProviderRecord& r) {
                 return m_selectedChannel && sameStreamId(*m_selectedChannel, r);
             }},
        },
        this);
    m_guideModel = new RecordListModel(
        {
            {"title",
             [](const ProviderRecord& r) { return decodeGuideTitle(recordValue(r, "title")); }},
            {"times", [](const ProviderRecord& r) { return guideRowTimes(r); }},
        },
        this);
}

// The preview player, a child, is disposed after this object's guards are cleared, so the
// operations it wakes find the page gone and end.
LiveTvScreenState::~LiveTvScreenState() {
    m_zap->start(nullptr, {}, -1);
    replaceRecords(m_channels, {});
    replaceRecords(m_allChannels, {});
}

void LiveTvScreenState::setHardwareDecoding(bool on) {
    if (m_hardwareDecoding == on)
        return;
    m_hardwareDecoding = on;
    m_previewPlayer->setHardwareDecoding(on);
    emit inputsChanged();
}

void LiveTvScreenState::setAutoplay(bool on) {
    if (m_autoplay == on)
        return;
    m_autoplay = on;
    emit inputsChanged();
}

QString LiveTvScreenState::previewLogo() const {
    return m_selectedChannel ? channelLogo(*m_selectedChannel) : QString();
}

void LiveTvScreenState::navigatorSet() {
    // The preview falls silent under every player page, whichever page opened it.
    playback()->addBackgroundPlayer(
        this, [this] { return pauseForPlayerPage(); }, [this] { return resumeAfterPlayerPage(); });
}

QCoro::Task<> LiveTvScreenState::pauseForPlayerPage() {
    // A channel that waits for a play still waits when the player page closes.
    if (!previewWaiting())
        m_resumeChannel = m_selectedChannel;
    co_await m_previewPlayer->stop();
}

int LiveTvScreenState::rowOf(const ProviderRecord& channel) const {
    const std::vector<int>& rows = m_channelModel->rows();
    for (size_t row = 0; m_channels && row < rows.size(); ++row)
        if (sameStreamId(m_channels->records[size_t(rows[row])], channel))
            return int(row);
    return -1;
}

QCoro::Task<> LiveTvScreenState::resumeAfterPlayerPage() {
    std::optional<ProviderRecord> channel = std::exchange(m_resumeChannel, std::nullopt);
    if (!channel)
        co_return;
    if (std::exchange(m_zapped, false))
        emit returnedTo(rowOf(*channel));
    co_await _preview(std::move(*channel));
}

void LiveTvScreenState::setCategoryQuery(const QString& query) {
    if (query == m_categoryQuery)
        return;
    m_categoryQuery = query;
    m_categoryModel->setQuery(query);
    emit changed();
}

void LiveTvScreenState::setChannelQuery(const QString& query) {
    if (query == m_channelQuery)
        return;
    m_channelQuery = query;
    m_channelModel->setQuery(query);
    emit changed();
}

QString LiveTvScreenState::previewTitle() const {
    if (!m_selectedChannel)
        return QStringLiteral("Live preview");
    return textFormOr(*m_selectedChannel, {"name"}, QStringLiteral("Live preview"));
}

bool LiveTvScreenState::catchupAvailable() const {
    return m_selectedChannel && textForm(*m_selectedChannel, "tv_archive") == u"1";
}

VideoController* LiveTvScreenState::video() {
    if (!m_video)
        m_video = new VideoController(m_previewPlayer, this);
    return m_video;
}

void LiveTvScreenState::componentComplete() {
    if (!m_lock)
        setParentalLock(ParentalLock::shared());
    _loadInitial();
}

void LiveTvScreenState::setParentalLock(ParentalLock* lock) {
    if (m_lock)
        disconnect(m_lock, nullptr, this, nullptr);
    m_lock = lock;
    connect(lock, &ParentalLock::lockChanged, this, &LiveTvScreenState::lockChanged);
}

ParentalLock* LiveTvScreenState::lock() const {
    return m_lock ? m_lock.data() : ParentalLock::shared();
}

void LiveTvScreenState::lockChanged() {
    m_adult = {};
    ++m_lockChange;
    // Back to all channels: the categories and favourites change with the lock.
    m_selectedCategoryId.reset();
    m_showingFavorites = false;
    ++m_modeChange;
    ++m_channelLoad;
    if (lock()->locked()) {
        selectChannel(std::nullopt);
        setEpg({});
        m_resumeChannel.reset();
        m_previewWaiting = false;
        m_previewPlayer->stop();
        const SharedRecords none = std::make_shared<const SearchableRecords>(ProviderRecords{});
        m_categories = none;
        m_categoryModel->setRecords(none);
        replaceRecords(m_allChannels, none);
        setChannels(none);
    }
    startLoad();
    m_categoryModel->refresh("selected");
    emit changed();
    if (session().isValid())
        _loadInitial();
}

QString LiveTvScreenState::favoriteKey(const ProviderRecord& channel) {
    return favoritePrefix + textForm(channel, "stream_id");
}

QString LiveTvScreenState::_decode(const boost::json::value* value) {
    return decodeGuideTitle(value);
}

void LiveTvScreenState::setChannels(SharedRecords channels) {
    m_channelModel->setRecords(channels);
    replaceRecords(m_channels, std::move(channels));
}

void LiveTvScreenState::setEpg(SharedRecords entries) {
    m_guideModel->setRecords(entries);
    m_epg = std::move(entries);
}

void LiveTvScreenState::selectChannel(std::optional<ProviderRecord> channel) {
    m_selectedChannel = std::move(channel);
    m_channelModel->refresh("selected");
}

SharedRecords LiveTvScreenState::favoriteChannels() const {
    ProviderRecords favorites;
    if (m_allChannels)
        for (const ProviderRecord& channel : m_allChannels->records)
            if (m_favoriteKeys.contains(favoriteKey(channel)))
                favorites.push_back(ownedCopy(channel));
    return std::make_shared<const SearchableRecords>(std::move(favorites), channelName);
}

QCoro::Task<> LiveTvScreenState::_loadInitial() {
    QPointer<LiveTvScreenState> self(this);
    const int load = m_channelLoad;
    const int mode = m_modeChange;
    const int lockChange = m_lockChange;
    SharedRecords categories, channels;
    QStringList favorites;
    AdultRule adult;
    bool hiding = false;
    try {
        const ZelvoCredentials credentials = credentialsOrFail();
        // All start at once; the answers are taken in order.
        auto lockRead = lock()->lockedNow();
        auto categoriesAnswer = api()->liveCategories(credentials);
        auto channelsAnswer = api()->liveStreams(credentials);
        auto favoritesRead = m_favoriteStore.read();
        hiding = co_await std::move(lockRead);
        ProviderRecords categoryList = co_await std::move(categoriesAnswer);
        ProviderRecords channelList = co_await std::move(channelsAnswer);
        favorites = co_await std::move(favoritesRead);
        if (hiding) {
            adult.addCategories(categoryList);
            adult.addItems(channelList);
            adult.dropHiddenCategories(categoryList);
            adult.dropHiddenItems(channelList);
        }
        categories = co_await searchableRecords(std::move(categoryList), categoryName);
        channels = co_await searchableRecords(std::move(channelList), channelName);
    } catch (const std::exception& failure) {
        if (self && load == m_channelLoad)
            finishLoad(failureText(failure));
        co_return;
    }
    if (!self || lockChange != m_lockChange)
        co_return; // the lock changed: the load that followed shows its own lists
    m_adult = std::move(adult);
    m_categories = categories;
    m_categoryModel->setRecords(categories);
    replaceRecords(m_allChannels, channels);
    m_favoriteKeys = QSet<QString>(favorites.begin(), favorites.end());
    if (mode == m_modeChange)
        setChannels(channels);
    else if (m_showingFavorites)
        setChannels(favoriteChannels()); // favourites were chosen before the list arrived
    if (load == m_channelLoad)
        finishLoad();
    m_channelModel->refresh("favorite");
    emit changed();
}

QCoro::Task<> LiveTvScreenState::_selectCategory(std::optional<QString> categoryId) {
    QPointer<LiveTvScreenState> self(this);
    m_selectedCategoryId = categoryId;
    m_showingFavorites = false;
    startLoad();
    selectChannel(std::nullopt);
    setEpg({});
    const int load = ++m_channelLoad;
    const int mode = ++m_modeChange;
    m_categoryModel->refresh("selected");
    emit changed();

    co_await m_previewPlayer->stop();
    if (!self || load != m_channelLoad)
        co_return; // a later choice asks for its own list
    SharedRecords channels;
    try {
        const ZelvoCredentials credentials = credentialsOrFail();
        ProviderRecords answer = co_await api()->liveStreams(credentials, categoryId);
        if (!self)
            co_return;
        const bool hiding = co_await lock()->lockedNow();
        if (!self)
            co_return;
        if (hiding) {
            if (auto shown = m_adult.takeItems(answer, m_categories)) {
                m_categories =
                    std::make_shared<const SearchableRecords>(std::move(*shown), categoryName);
                m_categoryModel->setRecords(m_categories);
            }
        }
        channels = co_await searchableRecords(std::move(answer), channelName);
    } catch (const std::exception& failure) {
        if (self && load == m_channelLoad)
            finishLoad(failureText(failure));
        co_return;
    }
    if (!self || load != m_channelLoad)
        co_return;
    if (mode == m_modeChange)
        setChannels(std::move(channels));
    finishLoad();
    emit changed();
}

void LiveTvScreenState::_showFavorites() {
    m_showingFavorites = true;
    m_selectedCategoryId.reset();
    selectChannel(std::nullopt);
    setEpg({});
    ++m_modeChange;
    setChannels(favoriteChannels());
    m_categoryModel->refresh("selected");
    emit changed();
    m_previewPlayer->stop();
}

QCoro::Task<> LiveTvScreenState::_toggleFavorite(ProviderRecord channel) {
    QPointer<LiveTvScreenState> self(this);
    const QStringList keys = co_await m_favoriteStore.toggle(favoriteKey(channel));
    if (!self)
        co_return;
    m_favoriteKeys = QSet<QString>(keys.begin(), keys.end());
    if (m_showingFavorites)
        setChannels(favoriteChannels());
    else
        m_channelModel->refresh("favorite");
    emit changed();
}

QCoro::Task<> LiveTvScreenState::_preview(ProviderRecord channel) {
    QPointer<LiveTvScreenState> self(this);
    const QString streamId = textForm(channel, "stream_id");
    // The same channel again (back from a player page, a second click): its guide stays in view
    // while it is asked for again, so that a key pressed on an entry meanwhile is not lost.
    const bool sameChannel = m_selectedChannel && sameStreamId(*m_selectedChannel, channel);
    selectChannel(ownedCopy(channel));
    if (!sameChannel)
        setEpg({});
    emit changed();

    if (playback() && playback()->playerPageOpen()) {
        // Not beneath a player page, open or on its way: one stream at a time. The channel
        // plays once the page has closed.
        m_resumeChannel = std::move(channel);
        co_return;
    }
    if (!session().isValid())
        co_return;
    const ZelvoCredentials credentials = session().session().credentials();
    // Without autoplay a selection only selects; the same channel again (a second click,
    // Enter, back from a player page after it played) plays it.
    const bool play = m_autoplay || sameChannel;
    if (m_previewWaiting == play) {
        m_previewWaiting = !play;
        emit changed();
    }
    if (play) // not stopped first: opening replaces whatever plays
        co_await m_previewPlayer->open(
            credentials.liveStreamUri(streamId).toString(QUrl::FullyEncoded));
    else // nothing plays that was not asked for
        co_await m_previewPlayer->stop();
    if (!self || !api())
        co_return;
    ProviderRecords entries;
    try {
        entries = co_await api()->shortEpg(credentials, streamId);
    } catch (...) {
        co_return; // the guide stays empty
    }
    if (!self || !m_selectedChannel || !sameStreamId(*m_selectedChannel, channel))
        co_return;
    if (m_epg && m_epg->records == entries)
        co_return; // unchanged: the list, and the entry the user is on, stay
    setEpg(std::make_shared<const SearchableRecords>(std::move(entries)));
    emit changed();
}

QCoro::Task<> LiveTvScreenState::_playPreview() {
    if (!previewWaiting())
        co_return;
    co_await _preview(*m_selectedChannel);
}

QCoro::Task<> LiveTvScreenState::_fullScreen() {
    if (!m_selectedChannel || !session().isValid())
        co_return;
    const ProviderRecord channel = *m_selectedChannel;
    // Kept out of the co_await: GCC 12 rejects a braced list inside one.
    PlayRequest request{
        channelTitle(channel),
        session().session().credentials().liveStreamUri(textForm(channel, "stream_id")), true};
    request.zap = m_zap;
    // The neighbours are the list as shown now: its category, Favorites or search results.
    m_zap->start(m_channels, m_channelModel->rows(), rowOf(channel));
    if (m_epg)
        m_zap->setGuide(channel, m_epg);
    m_zap->askGuide();
    co_await playOnPlayerPage(std::move(request));
}

void LiveTvScreenState::zapTo(const ProviderRecord& channel) {
    if (!session().isValid())
        return;
    QUrl uri;
    try {
        uri = session().session().credentials().liveStreamUri(textForm(channel, "stream_id"));
    } catch (const FormatFailure&) {
        return; // an account that makes no address plays nothing; the channel playing goes on
    }
    m_resumeChannel = ownedCopy(channel);
    m_zapped = true;
    m_zap->play(channelTitle(channel), uri);
}

QCoro::Task<> LiveTvScreenState::loadZapGuide(ProviderRecord channel) {
    QPointer<LiveTvScreenState> self(this);
    if (!api() || !session().isValid())
        co_return;
    const ZelvoCredentials credentials = session().session().credentials();
    ProviderRecords entries;
    try {
        entries = co_await api()->shortEpg(credentials, textForm(channel, "stream_id"));
    } catch (...) {
        // No guide lines for it: the info bar shows the channel alone.
    }
    if (self)
        m_zap->setGuide(channel, std::make_shared<const SearchableRecords>(std::move(entries)));
}

QCoro::Task<> LiveTvScreenState::_playCatchup(ProviderRecord entry) {
    if (!m_selectedChannel || !session().isValid())
        co_return;
    const ProviderRecord channel = *m_selectedChannel;
    const std::optional<Catchup> catchup = catchupFor(entry, QDateTime::currentDateTimeUtc());
    if (!catchup)
        co_return;
    const QUrl uri = session().session().credentials().catchupUri(textForm(channel, "stream_id"),
                                                                  catchup->minutes, catchup->start);
    PlayRequest request{_decode(recordValue(entry, "title")), uri};
    co_await playOnPlayerPage(std::move(request));
}

QCoro::Task<> LiveTvScreenState::_previewThenFullScreen(ProviderRecord channel) {
    QPointer<LiveTvScreenState> self(this);
    // A player page opened while the preview and its guide came (the button, say) is the one
    // the user asked for: the long press then adds none.
    const int opened = playback() ? playback()->playerPagesOpened() : 0;
    co_await _preview(std::move(channel));
    if (!self || (playback() && playback()->playerPagesOpened() != opened))
        co_return;
    co_await _fullScreen();
}

void LiveTvScreenState::chooseAllChannels() {
    _selectCategory(std::nullopt);
}

void LiveTvScreenState::chooseFavorites() {
    _showFavorites();
}

void LiveTvScreenState::chooseCategory(int row) {
    if (const ProviderRecord* category = m_categoryModel->recordAt(row))
        _selectCategory(textForm(*category, "category_id"));
}

void LiveTvScreenState::clickChannel(int row) {
    if (const ProviderRecord* channel = m_channelModel->recordAt(row))
        _preview(ownedCopy(*channel));
}

void LiveTvScreenState::longPressChannel(int row) {
    if (const ProviderRecord* channel = m_channelModel->recordAt(row))
        _previewThenFullScreen(ownedCopy(*channel));
}

void LiveTvScreenState::toggleFavoriteAt(int row) {
    if (const ProviderRecord* channel = m_channelModel->recordAt(row))
        _toggleFavorite(ownedCopy(*channel));
}

bool LiveTvScreenState::isFavoriteAt(int row) const {
    const ProviderRecord* channel = m_channelModel->recordAt(row);
    return channel && m_favoriteKeys.contains(favoriteKey(*channel));
}

void LiveTvScreenState::fullScreen() {
    _fullScreen();
}

void LiveTvScreenState::playCatchupAt(int row) {
    if (const ProviderRecord* entry = m_guideModel->recordAt(row))
        _playCatchup(ownedCopy(*entry));
}
