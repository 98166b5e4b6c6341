/*
 * Runs the live TV page: categories and channels come in through m_browser, are filtered and
 * ordered by the user's own lists, and go out through two row models and a preview player. Which
 * channel list shows depends on m_showingFavorites first, then m_shownGroup, then the browser's
 * chosen category. setChannels and setCategories turn records into rows. An edit by the user is a
 * change function run by the own-list store, and the lists it hands back go through takeOwnLists,
 * which compares them with the members and redraws what differs. Coroutines that touch the page
 * after a wait hold a QPointer to it and check it first, because the page can go meanwhile.
 */
#include "live_tv_screen.h"

#include <QCoro/QCoroTimer>

#include <QCollator>

#include <algorithm>
#include <limits>

#include "catalog_rules.h"
#include "failures.h"
#include "parental_lock.h"
#include "shared_records.h"
#include "xtream_api.h"

using namespace Qt::StringLiterals;

namespace {

// Starts the keys in m_favoriteKeys and in the older favourites: stream_id 42 is "live:42".
// adoptFavorites passes over older keys that start otherwise.
const QString favoritePrefix = QStringLiteral("live:");

// What the two searches read: a missing name reads "null", as its text form does.
QString channelName(const ProviderRecord& channel) {
    return textForm(channel, "name");
}
QString categoryName(const ProviderRecord& category) {
    return textForm(category, "category_name");
}

// The key of this page's entries in hiddenCategories and categoryOrder of the own lists.
const QString liveKind = QStringLiteral("live");

// Matches on the store's thread: a list of 100k channels is read there, not on the UI thread.
bool rematchLive(OwnLists& lists, const SharedRecords& channels, const SharedRecords& categories) {
    // A null list is passed over, not matched as an empty one, so what was not loaded does not
    // make stored entries look gone.
    bool changed = channels && lists.rematchChannels(identitiesOf(channels, "stream_id", "name"));
    // The call stands left of ||, so the categories are matched even when the channels have
    // already changed something.
    if (categories)
        changed = lists.rematchCategories(
                      liveKind, identitiesOf(categories, "category_id", "category_name")) ||
                  changed;
    return changed;
}

// Takes the favourites marked before the account had its own lists into them, once: each with
// its channel's name and guide id when the provider offers it, by its id alone otherwise (it is
// then found again once the provider offers it, or listed as not offered).
bool adoptFavorites(OwnLists& lists, const QStringList& legacy, const SharedRecords& channels) {
    // The flag is stored with the lists, so a favourite the user removes after the adoption is not
    // brought back by the older keys.
    if (lists.favoritesAdopted)
        return false;
    // Set even when there is nothing to take in. The function then still returns true, so that the
    // flag itself counts as a change to store.
    lists.favoritesAdopted = true;
    QHash<QString, ItemIdentity> offered;
    for (ItemIdentity& channel : identitiesOf(channels, "stream_id", "name"))
        if (!offered.contains(channel.id)) // a second channel of the same id: the first counts
            offered.insert(channel.id, std::move(channel));
    for (const QString& key : legacy) {
        if (!key.startsWith(favoritePrefix))
            continue;
        const QString id = key.mid(favoritePrefix.size());
        // Already among the own favourites, or twice among the older keys: one entry per id is
        // enough.
        if (std::any_of(lists.favorites.cbegin(), lists.favorites.cend(),
                        [&](const OwnEntry& entry) { return entry.item.id == id; }))
            continue;
        // The second value of OwnEntry is its missing mark: false with the provider's identity
        // when the id is offered, true with the bare id when it is not.
        const auto found = offered.constFind(id);
        lists.favorites.append(found != offered.cend() ? OwnEntry{*found, false}
                                                       : OwnEntry{{id, {}, {}}, true});
    }
    return true;
}

// Orders `rows` (places in `channels`) by number (those without one last) or by name (as the
// user's language sorts, digits as numbers), the provider's order among equals.
void sortChannelRows(const SearchableRecords& channels, std::vector<int>& rows,
                     const QString& sort) {
    // Any other value of sort, "provider" and "own" among them, leaves the rows in the order they
    // came in.
    if (sort == u"number") {
        // Indexed by place in the records, not by row, so the comparison can look a number up
        // directly. Places that are not in rows keep 0 and are not read.
        std::vector<double> numbers(channels.records.size());
        for (const int row : rows) {
            bool ok = false;
            // Parsed once per row here, not in each comparison. A text that is no number becomes
            // infinity: "7", "", "3" sort as 3, 7, "".
            const double number = channelNumber(channels.records[size_t(row)]).toDouble(&ok);
            numbers[size_t(row)] = ok ? number : std::numeric_limits<double>::infinity();
        }
        // Stable, so that channels with equal numbers, and those with none, stay in the order the
        // provider gave.
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return numbers[size_t(a)] < numbers[size_t(b)]; });
    } else if (sort == u"name") {
        // The system's language; without one (the C locale compares bytes), English.
        QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English)
                                                              : QLocale());
        // Compares runs of digits by value: "Channel 2" comes before "Channel 10".
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // One sort key per name, made ahead, is far cheaper than collating two strings in each
        // comparison. The optional is there because QCollatorSortKey has no default constructor;
        // just the places in rows are filled, and just those are dereferenced below.
        std::vector<std::optional<QCollatorSortKey>> keys(channels.records.size());
        for (const int row : rows)
            keys[size_t(row)] = collator.sortKey(channelName(channels.records[size_t(row)]));
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            return keys[size_t(a)]->compare(*keys[size_t(b)]) < 0;
        });
    }
}

// Makes keys of the same form as favoriteKey(), also for entries marked missing, so a channel has
// its mark again as soon as the provider offers it.
QSet<QString> favoriteKeysOf(const QList<OwnEntry>& favorites) {
    QSet<QString> keys;
    for (const OwnEntry& entry : favorites)
        keys.insert(favoritePrefix + entry.item.id);
    return keys;
}

} // namespace

LiveTvScreenState::LiveTvScreenState(QObject* parent)
    : LiveTvScreenState(MediaPlayerOptions{}, parent) {}

// Wires the preview, the two models and the browser together. The models' role functions read the
// page's state at the moment they are asked, so a change to the favourites or the selection shows
// after a refresh() of that role.
LiveTvScreenState::LiveTvScreenState(MediaPlayerOptions playerOptions, QObject* parent)
    : ProviderPage(parent), m_preview(new LivePreview(this, std::move(playerOptions))) {
    // The preview knows records, the view knows rows. The row is -1 when the channel is not in the
    // list as shown.
    connect(m_preview, &LivePreview::returnedTo, this,
            [this](const ProviderRecord& channel) { emit returnedTo(rowOf(channel)); });
    m_categoryModel = new RecordListModel(
        {
            {"name",
             [](const ProviderRecord& r) {
                 return textFormOr(r, {"category_name"}, QStringLiteral("Country"));
             }},
            {"selected",
             [this](const ProviderRecord& r) { return !ownListShown() && m_browser->isChosen(r); }},
        },
        this);
    m_channelModel = new RecordListModel(
        {
            {"name",
             [](const ProviderRecord& r) {
                 return textFormOr(r, {"name"}, QStringLiteral("Channel"));
             }},
            {"logo", [](const ProviderRecord& r) { return channelLogo(r); }},
            {"number", [](const ProviderRecord& r) { return channelNumber(r); }},
            {"favorite",
             [this](const ProviderRecord& r) { return m_favoriteKeys.contains(favoriteKey(r)); }},
            {"selected",
             [this](const ProviderRecord& r) {
                 const std::optional<ProviderRecord>& selected = m_preview->channel();
                 return selected && sameStreamId(*selected, r);
             }},
        },
        this);
    // Fires also when the channel is cleared: the mark in the list must go then, but there is
    // nothing to remember.
    connect(m_preview, &LivePreview::channelChanged, this, [this] {
        m_channelModel->refresh("selected");
        if (const std::optional<ProviderRecord>& channel = m_preview->channel())
            rememberChannel(ownedCopy(*channel));
    });
    // A channel changed to on the player page is the one watched last, even if the program
    // ends there.
    connect(m_preview->zap(), &ChannelZap::playRequested, this,
            [this](const ProviderRecord& channel) { rememberChannel(ownedCopy(channel)); });
    // The browser decides when to load and calls back here for the requests. Its results come by
    // the signals connected below.
    m_browser = new CategoryBrowser(
        [this] { return loadCategories(); },
        [this](std::optional<QString> categoryId) { return loadChannels(std::move(categoryId)); },
        channelName, categoryName, this);
    connect(m_browser, &CategoryBrowser::lockChanged, this, &LiveTvScreenState::lockChanged);
    connect(m_browser, &CategoryBrowser::selectionChanged, this, [this] {
        m_categoryModel->refresh("selected");
        emit listShownChanged();
    });
    connect(m_browser, &CategoryBrowser::categoriesChanged, this,
            [this] { setCategories(m_browser->categories()); });
    // While favourites or a group show, a category load that ends late must not replace them.
    // _loadInitial fills the own list itself for the same reason.
    connect(m_browser, &CategoryBrowser::itemsChanged, this, [this] {
        if (!ownListShown())
            setChannels(m_browser->items());
    });
}

// The preview, a child, is disposed after this object's guards are cleared, so the operations
// its player wakes find the page gone and end.
LiveTvScreenState::~LiveTvScreenState() {
    m_preview->zap()->start(nullptr, {}, -1); // the lists are freed here, off the UI thread
    replaceRecords(m_channels, {});
    replaceRecords(m_allChannels, {});
}

// The value is kept in the preview, not here. As in the setters below, an equal value returns
// early, so inputsChanged stands for a real change.
void LiveTvScreenState::setHardwareDecoding(bool on) {
    if (m_preview->hardwareDecoding() == on)
        return;
    m_preview->setHardwareDecoding(on);
    emit inputsChanged();
}

void LiveTvScreenState::setLiveBuffer(int minutes) {
    if (m_preview->liveBuffer() == minutes)
        return;
    m_preview->setLiveBuffer(minutes);
    emit inputsChanged();
}

// Read at the end of _loadInitial: turning it on later opens nothing by itself.
void LiveTvScreenState::setStartWithLastChannel(bool on) {
    if (m_startWithLastChannel == on)
        return;
    m_startWithLastChannel = on;
    emit inputsChanged();
}

void LiveTvScreenState::setAutoplay(bool on) {
    if (m_preview->autoplay() == on)
        return;
    m_preview->setAutoplay(on);
    emit inputsChanged();
}

void LiveTvScreenState::navigatorSet() {
    // The preview falls silent under every player page, whichever page opened it.
    m_preview->followPlayerPages(playback());
    // A reminder's Watch tunes here, as the guide's Watch does.
    playback()->reminders()->setTuner([self = QPointer(this)](QString channelId) {
        if (self)
            self->_watchReminded(channelId);
    });
}

// Finds the channel by its stream_id among all channels, whatever list is shown, and goes to full
// screen by way of the preview. An id that is not there ends it quietly. The record is copied
// before the first wait, since m_allChannels can be replaced during it.
QCoro::Task<> LiveTvScreenState::_watchReminded(QString channelId) {
    QPointer<LiveTvScreenState> self(this);
    std::optional<ProviderRecord> channel;
    for (size_t i = 0; m_allChannels && i < m_allChannels->records.size(); ++i)
        if (textForm(m_allChannels->records[i], "stream_id") == channelId)
            channel = ownedCopy(m_allChannels->records[i]);
    PlaybackGate* gate = playback();
    if (!channel || !gate)
        co_return;
    // Over a player page: that page goes first (one player page at a time).
    if (gate->playerPageOpen()) {
        gate->back();
        // Closing takes a while, so it is asked again every 50 ms, at most 60 times: about 3
        // seconds. If the page is still open after that, the tuning is given up.
        for (int i = 0; i < 60 && self && gate->playerPageOpen(); ++i)
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        if (!self || gate->playerPageOpen())
            co_return;
    }
    co_await _previewThenFullScreen(std::move(*channel));
}

// Translates a channel into its row in the list as shown, or -1 when it is not there. The model's
// rows hold places in m_channels: with rows 4, 0, 2, the channel at place 0 is row 1. This holds
// because setChannels changes the model and m_channels together.
int LiveTvScreenState::rowOf(const ProviderRecord& channel) const {
    const std::vector<int>& rows = m_channelModel->rows();
    for (size_t row = 0; m_channels && row < rows.size(); ++row)
        if (sameStreamId(m_channels->records[size_t(rows[row])], channel))
            return int(row);
    return -1;
}

void LiveTvScreenState::setCategoryQuery(const QString& query) {
    if (query == m_categoryQuery)
        return;
    m_categoryQuery = query;
    m_categoryModel->setQuery(query);
    emit categoryQueryChanged();
}

void LiveTvScreenState::setChannelQuery(const QString& query) {
    if (query == m_channelQuery)
        return;
    m_channelQuery = query;
    m_channelModel->setQuery(query);
    emit channelQueryChanged();
}

// Qt calls this once the properties set in QML are in place, so a lock given there wins over the
// shared one. The lock has to be known before the first load, which goes through the browser.
void LiveTvScreenState::componentComplete() {
    if (!m_browser->hasParentalLock())
        setParentalLock(ParentalLock::shared());
    _loadInitial();
}

void LiveTvScreenState::setParentalLock(ParentalLock* lock) {
    m_browser->setParentalLock(lock);
}

// The browser is back to all channels and, locked, has emptied its lists (its signals follow);
// the favourites and the preview change with the lock too.
void LiveTvScreenState::lockChanged() {
    // Back to all channels, as the browser is: otherwise itemsChanged would go on being ignored
    // for an own list.
    m_showingFavorites = false;
    m_shownGroup.clear();
    // Locked, m_allChannels becomes an empty list, so favourites, groups and the search find
    // nothing until the load below has brought what may be shown.
    if (m_browser->lock()->locked()) {
        m_preview->clear();
        replaceRecords(m_allChannels, std::make_shared<const SearchableRecords>(ProviderRecords{}));
    }
    startLoad();
    if (session().isValid())
        _loadInitial();
}

QString LiveTvScreenState::favoriteKey(const ProviderRecord& channel) {
    return favoritePrefix + textForm(channel, "stream_id");
}

// A channel counts as hidden by itself or by its category, so hiding a category also takes its
// channels out of favourites, groups and the search.
bool LiveTvScreenState::hidden(const ProviderRecord& channel) const {
    return m_hiddenChannels.contains(textForm(channel, "stream_id")) ||
           m_hiddenCategories.contains(textForm(channel, "category_id"));
}

// The way a channel list gets on the page, whatever its source. With nothing hidden and the
// provider's order, the model gets the records without a row list, which spares a pass over a long
// list.
void LiveTvScreenState::setChannels(SharedRecords channels) {
    const QString sort = channelSort();
    if (channels &&
        (!m_hiddenChannels.isEmpty() || !m_hiddenCategories.isEmpty() || sort != u"provider")) {
        std::vector<int> shown;
        shown.reserve(channels->records.size());
        for (size_t i = 0; i < channels->records.size(); ++i)
            if (!hidden(channels->records[i]))
                shown.push_back(int(i));
        // For "own" this sorts nothing: channelsOf has already put the records in the user's
        // order.
        sortChannelRows(*channels, shown, sort);
        m_channelModel->setRecords(channels, std::move(shown));
    } else {
        m_channelModel->setRecords(channels);
    }
    // Must be the same list the model was given, since rowOf and the moves use the model's rows as
    // places in m_channels.
    replaceRecords(m_channels, std::move(channels));
    // Emitted even for an unchanged sort setting, because the list shown may be another one with
    // another sort.
    emit channelSortChanged();
}

// Names the list shown, as the key of its sort in the own lists: "live:12" for category 12.
// favoriteChannels, groupChannels and _deleteGroup spell the favourites and group keys out
// themselves, so a change of form has to be made there too.
QString LiveTvScreenState::listKey() const {
    if (m_showingFavorites)
        return QStringLiteral("live:favorites");
    if (!m_shownGroup.isEmpty())
        return QStringLiteral("live:group:") + m_shownGroup;
    if (const std::optional<QString>& category = m_browser->selectedCategoryId())
        return QStringLiteral("live:") + *category;
    return QStringLiteral("live:all");
}

// A stored value that does not fit, such as "own" for a category, reads as "provider". setChannels
// and canMoveAt can rely on getting one of the four known values.
QString LiveTvScreenState::channelSort() const {
    const QString sort = m_sorts.value(listKey());
    return sort == u"number" || sort == u"name" || (sort == u"own" && ownListShown())
               ? sort
               : QStringLiteral("provider");
}

void LiveTvScreenState::sortChannels(const QString& sort) {
    _sortChannels(sort);
}

QCoro::Task<> LiveTvScreenState::_sortChannels(QString sort) {
    if (!session().isValid() || (sort != u"provider" && sort != u"number" && sort != u"name" &&
                                 (sort != u"own" || !ownListShown())))
        co_return;
    // The key is taken now, so the sort goes to the list the user was looking at even if another
    // one is shown by the time the store gets to it.
    OwnListStore::Change change = [key = listKey(), sort](OwnLists& lists) {
        // False tells the store that nothing changed.
        if (lists.sorts.value(key, QStringLiteral("provider")) == sort)
            return false;
        if (sort == u"provider")
            lists.sorts.remove(key); // the provider's order needs no entry
        else
            lists.sorts.insert(key, sort);
        return true;
    };
    co_await changeOwnLists(std::move(change));
}

// Order and hiding are applied by placesInUserOrder. A null list goes on with no rows.
void LiveTvScreenState::setCategories(SharedRecords categories) {
    std::vector<int> shown;
    if (categories)
        shown = placesInUserOrder(*categories, m_categoryOrder, m_hiddenCategories);
    m_categoryModel->setRecords(std::move(categories), std::move(shown));
}

// Each list is made again once, whatever of the own lists changed: sorting 100k channels by name
// takes a frame or three.
void LiveTvScreenState::takeOwnLists(OwnLists lists) {
    m_favoritesAdopted = lists.favoritesAdopted;
    // Before the adoption the stored favourites are not the whole set, so the keys read from the
    // older store stay in use.
    QSet<QString> favorites =
        lists.favoritesAdopted ? favoriteKeysOf(lists.favorites) : m_favoriteKeys;
    // Categories the provider no longer offers stay in the stored order but are left out here.
    QStringList order;
    for (const OwnEntry& entry : lists.categoryOrder.value(liveKind))
        if (!entry.missing)
            order.append(entry.item.id);
    QSet<QString> channels = offeredIds(lists.hiddenChannels);
    QSet<QString> categories = offeredIds(lists.hiddenCategories.value(liveKind));
    QList<Group> groups;
    const auto offeredInOrder = [](const QList<OwnEntry>& entries) {
        QStringList ids;
        for (const OwnEntry& entry : entries)
            if (!entry.missing)
                ids.append(entry.item.id);
        return ids;
    };
    // The count takes in the missing channels, the ids do not: a group of 5 with 2 no longer
    // offered has 3 ids and shows the count 5.
    for (const OwnGroup& group : std::as_const(lists.groups))
        groups.append({group.name, offeredInOrder(group.channels), int(group.channels.size())});
    QStringList favoriteOrder = offeredInOrder(lists.favorites);
    // Compared before the member is overwritten, as with the other flags below. Assigning first
    // would make old and new equal, and nothing would be redrawn.
    const bool favoriteOrderNew = favoriteOrder != m_favoriteOrder;
    m_favoriteOrder = std::move(favoriteOrder);
    const bool groupsNew = groups != m_groups;
    m_groups = std::move(groups);
    // A new order of the same favourites counts too, otherwise a move within the list would not
    // show.
    const bool favoritesNew = favorites != m_favoriteKeys || favoriteOrderNew;
    const bool orderNew = order != m_categoryOrder;
    const bool sortsNew = lists.sorts != m_sorts;
    const bool hiddenNew = channels != m_hiddenChannels || categories != m_hiddenCategories;
    m_favoriteKeys = std::move(favorites);
    m_categoryOrder = std::move(order);
    m_sorts = std::move(lists.sorts);
    m_hiddenChannels = std::move(channels);
    m_hiddenCategories = std::move(categories);
    // The search keeps which places it leaves out. That is worked out from the hidden sets, so it
    // is dropped when they change.
    if (hiddenNew)
        m_searchLeftOut.forget();

    if (orderNew || hiddenNew)
        setCategories(m_browser->categories());
    // The channel list is made again when its content or order may differ. Marking a favourite
    // while a category shows changes neither, so then the "favorite" role alone is refreshed.
    if (hiddenNew || sortsNew || (favoritesNew && m_showingFavorites) ||
        (groupsNew && !m_shownGroup.isEmpty()))
        setChannels(ownListShown() ? ownListChannels() : m_browser->items());
    else if (favoritesNew)
        m_channelModel->refresh("favorite");
    if (hiddenNew) {
        emit hiddenChanged(); // once the lists are made without them
        // A channel that went from the list does not go on playing in the preview.
        if (const std::optional<ProviderRecord>& previewed = m_preview->channel();
            previewed && hidden(*previewed)) {
            m_preview->unselect();
            m_preview->player()->stop();
        }
    }
    // Hidden channels are left out of the favourites, so hiding one can change that list without a
    // change of its keys.
    if (favoritesNew || hiddenNew)
        emit favoritesChanged();
    if (groupsNew)
        emit groupsChanged();
}

// An empty account concerns whichever one is signed in; another account's change is passed over.
void LiveTvScreenState::ownListsChanged(const QString& account) {
    if (session().isValid() &&
        (account.isEmpty() || account == session().session().historyAccount()))
        readOwnLists();
}

QCoro::Task<> LiveTvScreenState::readOwnLists() {
    QPointer<LiveTvScreenState> self(this);
    if (!session().isValid())
        co_return;
    try {
        OwnLists lists = co_await ownListStore()->read(session().session().historyAccount());
        if (self)
            takeOwnLists(std::move(lists));
    } catch (const OwnListFailure&) {
        // Nothing is hidden then; the lists stay as they are stored.
    }
}

QCoro::Task<> LiveTvScreenState::rematchOwnLists(SharedRecords channels, SharedRecords categories) {
    QPointer<LiveTvScreenState> self(this);
    // The change holds its own shares of the lists and a copy of the older keys, so it does not
    // touch the page, which may be gone when the store runs it.
    OwnListStore::Change change = [legacy = m_legacyFavorites, channels = std::move(channels),
                                   categories = std::move(categories)](OwnLists& lists) {
        // Adopting comes first, so that the favourites just taken in are matched as well. Its
        // result is kept apart, so that rematchLive runs whatever it was.
        const bool adopted = adoptFavorites(lists, legacy, channels);
        return rematchLive(lists, channels, categories) || adopted;
    };
    try {
        OwnLists lists = co_await ownListStore()->update(session().session().historyAccount(),
                                                         std::move(change));
        if (self)
            takeOwnLists(std::move(lists));
    } catch (const OwnListFailure&) {
    }
}

// The common way for the user's edits: the store applies the change to the lists as stored and
// hands back the result, which is then shown. Callers check the session first. An OwnListFailure
// is not caught here but goes on to the caller, which then skips what follows its co_await.
QCoro::Task<> LiveTvScreenState::changeOwnLists(OwnListStore::Change change) {
    QPointer<LiveTvScreenState> self(this);
    OwnLists lists =
        co_await ownListStore()->update(session().session().historyAccount(), std::move(change));
    if (self)
        takeOwnLists(std::move(lists));
}

QCoro::Task<> LiveTvScreenState::hide(bool category, ProviderRecord record) {
    if (!session().isValid())
        co_return;
    // identitiesOf reads a list, so the record is wrapped in a list of one. value(0) gives an
    // empty identity, not an out-of-range access, if nothing comes back.
    const SharedRecords one =
        std::make_shared<const SearchableRecords>(ProviderRecords{std::move(record)});
    const ItemIdentity item = category ? identitiesOf(one, "category_id", "category_name").value(0)
                                       : identitiesOf(one, "stream_id", "name").value(0);
    OwnListStore::Change change = [item, category](OwnLists& lists) {
        return addOnce(category ? lists.hiddenCategories[liveKind] : lists.hiddenChannels, item);
    };
    co_await changeOwnLists(std::move(change));
}

QCoro::Task<> LiveTvScreenState::_hideChannel(ProviderRecord channel) {
    co_await hide(false, std::move(channel));
}

QCoro::Task<> LiveTvScreenState::_hideCategory(ProviderRecord category) {
    // Asked before the wait, because the record is moved away by hide() and the lists are made
    // again by the time it returns.
    const bool chosen = m_browser->isChosen(category);
    QPointer<LiveTvScreenState> self(this);
    co_await hide(true, std::move(category));
    // The category shown went: all channels show instead.
    if (self && chosen && !ownListShown())
        co_await _selectCategory(std::nullopt);
}

// Gives the channels in the order of ids, which makes it the source of the "own" sort. Ids that
// are not offered and hidden channels drop out.
SharedRecords LiveTvScreenState::channelsOf(const QStringList& ids) const {
    ProviderRecords channels;
    QHash<QString, QList<size_t>> places;
    // An index of places by id, so the long list is walked once and not once per id. Several
    // channels may share an id, hence a list of places.
    for (size_t i = 0; m_allChannels && i < m_allChannels->records.size(); ++i)
        places[textForm(m_allChannels->records[i], "stream_id")].append(i);
    // With id 4 at place 0 and id 9 at places 1 and 5, the ids 9, 4 give places 1, 5, 0. Without
    // m_allChannels the index is empty, so the pointer is not used below.
    for (const QString& id : ids)
        for (const size_t place : places.value(id))
            if (const ProviderRecord& channel = m_allChannels->records[place]; !hidden(channel))
                channels.push_back(ownedCopy(channel));
    return std::make_shared<const SearchableRecords>(std::move(channels), channelName);
}

SharedRecords LiveTvScreenState::favoriteChannels() const {
    // The user's order comes from the stored own lists, which hold the favourites once they are
    // adopted. Otherwise the loop below gives them in the provider's order.
    if (m_favoritesAdopted && m_sorts.value(u"live:favorites"_s) == u"own")
        return channelsOf(m_favoriteOrder);
    ProviderRecords favorites;
    if (m_allChannels)
        for (const ProviderRecord& channel : m_allChannels->records)
            if (m_favoriteKeys.contains(favoriteKey(channel)) && !hidden(channel))
                favorites.push_back(ownedCopy(channel));
    return std::make_shared<const SearchableRecords>(std::move(favorites), channelName);
}

// The name has to match exactly here. An unknown one gives an empty list, not null.
SharedRecords LiveTvScreenState::groupChannels(const QString& name) const {
    const auto group = std::find_if(m_groups.cbegin(), m_groups.cend(),
                                    [&](const Group& g) { return g.name == name; });
    const QStringList ids = group != m_groups.cend() ? group->ids : QStringList();
    if (m_sorts.value(u"live:group:"_s + name) == u"own")
        return channelsOf(ids);
    // A set, since the test runs for every channel the provider offers.
    const QSet<QString> set(ids.cbegin(), ids.cend());
    ProviderRecords channels;
    if (m_allChannels)
        for (const ProviderRecord& channel : m_allChannels->records)
            if (set.contains(textForm(channel, "stream_id")) && !hidden(channel))
                channels.push_back(ownedCopy(channel));
    return std::make_shared<const SearchableRecords>(std::move(channels), channelName);
}

QVariantList LiveTvScreenState::groups() const {
    QVariantList list;
    for (const Group& group : m_groups)
        list.append(QVariantMap{{u"name"_s, group.name}, {u"count"_s, group.count}});
    return list;
}

void LiveTvScreenState::_showGroup(QString name) {
    // The two members are set before setChannels, which looks up the sort by the list shown;
    // _showFavorites keeps the same order. The browser's chosen category stays as it is, and
    // ownListShown() keeps it from being marked.
    m_showingFavorites = false;
    m_shownGroup = std::move(name);
    m_preview->unselect();
    setChannels(groupChannels(m_shownGroup));
    m_categoryModel->refresh("selected");
    emit listShownChanged();
    m_preview->player()->stop();
}

QCoro::Task<> LiveTvScreenState::_addToGroup(ProviderRecord channel, QString name) {
    // Trims the name and joins inner spaces, so "  My   news " and "My news" are one group. A name
    // of spaces alone ends here.
    name = name.simplified();
    if (!session().isValid() || name.isEmpty())
        co_return;
    const SharedRecords one =
        std::make_shared<const SearchableRecords>(ProviderRecords{std::move(channel)});
    const ItemIdentity item = identitiesOf(one, "stream_id", "name").value(0);
    OwnListStore::Change change = [item, name](OwnLists& lists) {
        // Case is ignored: adding to "news" finds "News" and keeps that spelling, so no second
        // group arises that differs in case alone.
        auto group = std::find_if(lists.groups.begin(), lists.groups.end(), [&](const OwnGroup& g) {
            return g.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (group == lists.groups.end()) {
            lists.groups.append({name, {}});
            // Appending may move the list's storage, so the iterator is taken again, not reused.
            group = lists.groups.end() - 1;
        }
        return addOnce(group->channels, item);
    };
    co_await changeOwnLists(std::move(change));
}

QCoro::Task<> LiveTvScreenState::_removeFromGroup(ProviderRecord channel, QString name) {
    if (!session().isValid())
        co_return;
    // Removes by id, so a channel whose name has changed since is still found. The result says
    // whether an entry went.
    OwnListStore::Change change = [id = textForm(channel, "stream_id"), name](OwnLists& lists) {
        for (OwnGroup& group : lists.groups)
            if (group.name == name)
                return group.channels.removeIf(
                           [&](const OwnEntry& entry) { return entry.item.id == id; }) > 0;
        return false;
    };
    co_await changeOwnLists(std::move(change));
}

QCoro::Task<> LiveTvScreenState::_deleteGroup(QString name) {
    QPointer<LiveTvScreenState> self(this);
    if (!session().isValid())
        co_return;
    OwnListStore::Change change = [name](OwnLists& lists) {
        // The group's sort goes with it, or a later group of the same name would start with the
        // old one's order.
        lists.sorts.remove(u"live:group:"_s + name);
        return lists.groups.removeIf([&](const OwnGroup& group) { return group.name == name; }) > 0;
    };
    co_await changeOwnLists(std::move(change));
    if (!self)
        co_return;
    // Asked after the wait: if the user has gone to another list meanwhile, that one stays.
    if (m_shownGroup == name)
        co_await _selectCategory(std::nullopt);
}

// A move makes sense in an own list whose order the user can see change: not sorted by number or
// name, and not among search answers. Favourites must be adopted first, because the move is made
// in the stored list. Both rows must exist: row 0 with by -1 asks for row -1.
bool LiveTvScreenState::canMoveAt(int row, int by) const {
    const int to = row + by;
    const QString sort = channelSort();
    return ownListShown() && (m_favoritesAdopted || !m_showingFavorites) &&
           (sort == u"provider" || sort == u"own") && m_channelQuery.isEmpty() &&
           m_channelModel->recordAt(row) && m_channelModel->recordAt(to);
}

void LiveTvScreenState::moveAt(int row, int by) {
    if (canMoveAt(row, by))
        _moveInOwnList(ownedCopy(*m_channelModel->recordAt(row)), by);
}

QCoro::Task<> LiveTvScreenState::_moveInOwnList(ProviderRecord channel, int by) {
    QPointer<LiveTvScreenState> self(this);
    const int row = rowOf(channel);
    const ProviderRecord* target = m_channelModel->recordAt(row + by);
    // row is tested as well as target: a channel not shown gives -1, and with by 1 the target is
    // then row 0, which may well hold a record.
    if (!session().isValid() || row < 0 || !target || !ownListShown())
        co_return;
    const QString id = textForm(channel, "stream_id");
    // The target points into the model's records, so its id is taken as text before the wait.
    const QString targetId = textForm(*target, "stream_id");
    // No group stands for the favourites, in the change below as well.
    const std::optional<QString> group =
        m_showingFavorites ? std::nullopt : std::optional(m_shownGroup);
    // The order as shown becomes the user's own (the first move from the provider's order keeps
    // what is seen), then the channel takes the other's place. Those not shown (the provider
    // offers them no more) follow, in their order.
    QStringList shown;
    // Each id goes in once, as channels that share an id have a single entry in the own list.
    for (const int place : m_channelModel->rows())
        if (const QString each = textForm(m_channels->records[size_t(place)], "stream_id");
            !shown.contains(each))
            shown.append(each);
    OwnListStore::Change change = [id, targetId, group, shown, key = listKey()](OwnLists& lists) {
        QList<OwnEntry>* entries = group ? nullptr : &lists.favorites;
        for (OwnGroup& each : lists.groups)
            if (group && each.name == *group)
                entries = &each.channels;
        // The group may have been deleted from the store since the page last read it.
        if (!entries)
            return false;
        QList<OwnEntry> ordered;
        for (const QString& each : shown)
            for (const OwnEntry& entry : std::as_const(*entries))
                if (entry.item.id == each) {
                    ordered.append(entry);
                    break;
                }
        // Entries of hidden channels come here as well, as they have no row. They are kept, so
        // that a move loses nothing from the list.
        for (const OwnEntry& entry : std::as_const(*entries))
            if (!shown.contains(entry.item.id))
                ordered.append(entry);
        // The head of ordered follows shown, so places in one serve for the other. With a, b, c
        // shown, moving c by -1 goes from 2 to 1 and gives a, c, b.
        const qsizetype from = shown.indexOf(id), to = shown.indexOf(targetId);
        if (from < 0 || to < 0 || from == to)
            return false;
        ordered.move(from, to);
        *entries = std::move(ordered);
        // Switches the list to the "own" sort, without which the new order would be stored but not
        // shown.
        lists.sorts.insert(key, u"own"_s);
        return true;
    };
    co_await changeOwnLists(std::move(change));
    if (!self)
        co_return;
    // Looked up again, because the list was made anew. No signal goes out if the channel is no
    // longer shown.
    if (const int now = rowOf(channel); now >= 0)
        emit channelMoved(now);
}

void LiveTvScreenState::addToGroupAt(int row, const QString& name) {
    if (const ProviderRecord* channel = m_channelModel->recordAt(row))
        _addToGroup(ownedCopy(*channel), name);
}

void LiveTvScreenState::removeFromGroupAt(int row) {
    if (const ProviderRecord* channel = m_channelModel->recordAt(row);
        channel && !m_shownGroup.isEmpty())
        _removeFromGroup(ownedCopy(*channel), m_shownGroup);
}

// Called by the browser through the function given in the constructor. The credentials sit in the
// coroutine's frame and so last as long as the request.
QCoro::Task<ProviderRecords> LiveTvScreenState::loadCategories() {
    const ZelvoCredentials credentials = credentialsOrFail();
    co_return co_await api()->liveCategories(credentials);
}

QCoro::Task<ProviderRecords> LiveTvScreenState::loadChannels(std::optional<QString> categoryId) {
    const ZelvoCredentials credentials = credentialsOrFail();
    co_return co_await api()->liveStreams(credentials, std::move(categoryId));
}

// Loads the page, at start and again after a change of the lock, so more than one run may be under
// way. Requests are started first and awaited afterwards, so they run side by side. A run
// overtaken by a later one leaves the lists alone.
QCoro::Task<> LiveTvScreenState::_loadInitial() {
    QPointer<LiveTvScreenState> self(this);
    // The lock, both lists and the favourites start at once.
    auto lists = m_browser->load(CategoryBrowser::Start::Together);
    auto favoritesRead = m_favoriteStore.read();
    // Shown again on the settings page, or changed by another page: the lists follow.
    connect(ownListStore(), &OwnListStore::changed, this, &LiveTvScreenState::ownListsChanged,
            Qt::UniqueConnection);
    auto ownListsRead = readOwnLists();
    CategoryBrowser::Answer answer = co_await std::move(lists);
    co_await std::move(ownListsRead); // what is hidden is never shown, not even for a moment
    QStringList favorites;
    // The older favourites are waited for when the lists came through. A failure to read them is
    // reported as the load's own.
    if (!answer.failure) {
        try {
            favorites = co_await std::move(favoritesRead);
        } catch (const std::exception& failure) {
            answer.failure = failureText(failure);
        }
    }
    if (!self)
        co_return;
    // A lock change since then loads again and shows its own lists.
    const bool latest = m_browser->isLatest(answer);
    if (latest) {
        replaceRecords(m_allChannels, answer.items);
        m_legacyFavorites = favorites;
        // Once adopted, the own lists decide what is a favourite, and the older keys must not
        // overwrite them.
        if (!m_favoritesAdopted)
            m_favoriteKeys = QSet<QString>(favorites.begin(), favorites.end());
    }
    const CategoryBrowser::End end = m_browser->show(std::move(answer));
    // The itemsChanged handler passes over the browser's items while an own list shows, so that
    // list is filled here from the new m_allChannels.
    if (latest && ownListShown())
        setChannels(ownListChannels()); // chosen before the list arrived
    // A category chosen during the load has a load of its own, which then ends the busy state.
    if (end.latest)
        finishLoad(end.failure);
    if (latest) {
        m_channelModel->refresh("favorite");
        emit favoritesChanged();
    }
    // The provider may have renumbered its lists since: what the user hid is found again.
    // Not while the lock leaves some out, which would count as gone.
    if (latest && !end.failure && !m_browser->lock()->locked())
        rematchOwnLists(m_allChannels, m_browser->categories());
    // The exchange comes last, so the one try is used up by a load that succeeded with the setting
    // on. Later loads, after a lock change say, do not tune again.
    if (latest && !end.failure && m_startWithLastChannel &&
        !std::exchange(m_lastChannelTried, true))
        openLastChannel();
}

// Stores the channel with the list it was chosen from, so that openLastChannel can open the same
// list. The list is read before the wait, while it is still the one in use.
QCoro::Task<> LiveTvScreenState::rememberChannel(ProviderRecord channel) {
    LastChannel last;
    last.streamId = textForm(channel, "stream_id");
    if (!session().isValid() || last.streamId.isEmpty())
        co_return;
    if (m_showingFavorites) {
        last.list = LastChannel::List::Favorites;
    } else if (const std::optional<QString>& category = m_browser->selectedCategoryId()) {
        last.list = LastChannel::List::Category;
        last.categoryId = *category;
    }
    LastChannelStore store = m_lastChannelStore; // in the frame: the page may go meanwhile
    try {
        co_await store.save(session().session().historyAccount(), std::move(last));
    } catch (...) {
        // The one kept before stays; starting elsewhere is no reason to interrupt watching.
    }
}

// Tells whether the page is still as it opened. A preview, another list or a search text means the
// user has begun to use it.
bool LiveTvScreenState::untouched() const {
    return !m_preview->channel() && !ownListShown() && !m_browser->selectedCategoryId() &&
           m_categoryQuery.isEmpty() && m_channelQuery.isEmpty();
}

QCoro::Task<> LiveTvScreenState::openLastChannel() {
    QPointer<LiveTvScreenState> self(this);
    LastChannelStore store = m_lastChannelStore;
    std::optional<LastChannel> last;
    try {
        last = co_await store.read(session().session().historyAccount());
    } catch (...) {
    }
    // Reading takes time, and what the user did meanwhile goes first. A failed read leaves last
    // empty and ends here too.
    if (!self || !last || !untouched())
        co_return;
    const auto listedIn = [](const SharedRecords& records, const char* key, const QString& value) {
        if (records)
            for (const ProviderRecord& record : records->records)
                if (textForm(record, key) == value)
                    return true;
        return false;
    };
    // A list that no longer holds the channel (a category gone or locked, a favourite
    // removed) is not opened: the page stays as it opened.
    if (last->list == LastChannel::List::Favorites &&
        listedIn(favoriteChannels(), "stream_id", last->streamId)) {
        _showFavorites();
    } else if (last->list == LastChannel::List::Category &&
               listedIn(m_browser->categories(), "category_id", last->categoryId)) {
        co_await _selectCategory(last->categoryId);
        if (!self || ownListShown() || m_browser->selectedCategoryId() != last->categoryId ||
            m_preview->channel())
            co_return; // the user chose meanwhile
    }
    // If neither list was opened above, these are the channels the page opened with. A channel
    // that is not among them is not played.
    const std::vector<int>& rows = m_channelModel->rows();
    for (size_t row = 0; m_channels && row < rows.size(); ++row) {
        const ProviderRecord& channel = m_channels->records[size_t(rows[row])];
        if (textForm(channel, "stream_id") != last->streamId)
            continue;
        emit returnedTo(int(row));
        // Copied before the waits below: channel refers into m_channels, which may be replaced
        // during them. The loop ends in this round, so the reference is not used again.
        ProviderRecord chosen = ownedCopy(channel);
        co_await _preview(chosen);
        // Asked for at start, it plays even where a choice only selects.
        if (self && m_preview->waiting() && m_preview->channel() &&
            sameStreamId(*m_preview->channel(), chosen))
            co_await m_preview->_play();
        co_return;
    }
}

// Shows a category, or all channels for nullopt. The choice is made before the wait for the
// player, so the selection changes at once. loadItems gets that choice, and its end tells whether
// it is still the latest.
QCoro::Task<> LiveTvScreenState::_selectCategory(std::optional<QString> categoryId) {
    QPointer<LiveTvScreenState> self(this);
    m_showingFavorites = false;
    m_shownGroup.clear();
    startLoad();
    m_preview->unselect();
    const CategoryBrowser::Choice choice = m_browser->choose(std::move(categoryId));

    co_await m_preview->player()->stop();
    if (!self)
        co_return;
    const CategoryBrowser::End end = co_await m_browser->loadItems(choice);
    // If another choice came since, its own load ends the busy state.
    if (self && end.latest)
        finishLoad(end.failure);
}

// A category load under way still ends the busy state, but its channels are not shown.
void LiveTvScreenState::_showFavorites() {
    m_showingFavorites = true;
    m_shownGroup.clear();
    m_preview->unselect();
    setChannels(favoriteChannels());
    m_categoryModel->refresh("selected");
    emit listShownChanged();
    m_preview->player()->stop();
}

QCoro::Task<> LiveTvScreenState::_toggleFavorite(ProviderRecord channel) {
    if (!session().isValid())
        co_return;
    const SharedRecords one =
        std::make_shared<const SearchableRecords>(ProviderRecords{std::move(channel)});
    const ItemIdentity item = identitiesOf(one, "stream_id", "name").value(0);
    // From the lists as stored: another page or run may have changed them since.
    OwnListStore::Change change = [item, legacy = m_legacyFavorites,
                                   channels = m_allChannels](OwnLists& lists) {
        // Adopting comes first so that the toggle sees the older favourites. If "live:7" were
        // known from the older keys alone, toggling 7 would add it instead of taking it away.
        adoptFavorites(lists, legacy, channels);
        // Nothing removed means the channel was not a favourite, so it becomes one. Either way the
        // lists have changed, hence the plain true below.
        if (lists.favorites.removeIf([&](const OwnEntry& e) { return e.item.id == item.id; }) == 0)
            lists.favorites.append({item, false});
        return true;
    };
    co_await changeOwnLists(std::move(change));
}

QCoro::Task<> LiveTvScreenState::_preview(ProviderRecord channel) {
    co_await m_preview->_show(std::move(channel));
}

QCoro::Task<> LiveTvScreenState::_fullScreen() {
    const std::optional<ProviderRecord>& channel = m_preview->channel();
    if (!channel)
        co_return;
    // The neighbours are the list as shown now: its category, Favorites or search results.
    co_await m_preview->_fullScreen(m_channels, m_channelModel->rows(), rowOf(*channel));
}

QCoro::Task<> LiveTvScreenState::_previewThenFullScreen(ProviderRecord channel) {
    QPointer<LiveTvScreenState> self(this);
    // A player page opened while the preview and its guide came (the button, say) is the one
    // the user asked for: the long press then adds none.
    const int opened = playback() ? playback()->playerPagesOpened() : 0;
    co_await _preview(std::move(channel));
    // The number of pages opened is compared, not whether one is open, so a page opened and
    // already closed again counts as well.
    if (!self || (playback() && playback()->playerPagesOpened() != opened))
        co_return;
    co_await _fullScreen();
}

// Searches all channels, not the list shown, and leaves out the hidden ones. Before the first
// load, or for an empty text, it finds nothing.
RecordFinds LiveTvScreenState::findChannels(const QString& query, int limit) {
    if (!m_allChannels || query.isEmpty())
        return {};
    const LeftOutPlaces::Rule rule = [this](const ProviderRecord& channel) {
        return hidden(channel);
    };
    // With nothing hidden an empty vector is passed, which spares testing each channel against the
    // rule.
    static const std::vector<char> none;
    return findRecords(*m_allChannels, query, limit,
                       m_hiddenChannels.isEmpty() && m_hiddenCategories.isEmpty()
                           ? none
                           : m_searchLeftOut.of(m_allChannels, rule));
}

// Brings a channel into view with as little change to the page as it takes: the list stays if the
// channel is in it, then the search text goes, and last the page turns to all channels. A hidden
// channel is not shown.
QCoro::Task<> LiveTvScreenState::_showChannel(ProviderRecord channel) {
    QPointer<LiveTvScreenState> self(this);
    if (hidden(channel))
        co_return;
    if (rowOf(channel) < 0 && !m_channelQuery.isEmpty())
        setChannelQuery({});
    if (rowOf(channel) < 0) {
        co_await _selectCategory(std::nullopt);
        if (!self)
            co_return;
    }
    // The row may still be missing, for instance after a failed load. The channel is previewed all
    // the same.
    if (const int row = rowOf(channel); row >= 0)
        emit returnedTo(row);
    co_await _preview(std::move(channel));
}

// This and the functions below are plain calls for the view: they start the coroutine and return
// without waiting for it.
void LiveTvScreenState::chooseAllChannels() {
    _selectCategory(std::nullopt);
}

void LiveTvScreenState::chooseFavorites() {
    _showFavorites();
}

void LiveTvScreenState::chooseCategory(int row) {
    // The id is taken as a text of its own, since the category's record may be replaced while the
    // channels load.
    if (const ProviderRecord* category = m_categoryModel->recordAt(row))
        _selectCategory(textForm(*category, "category_id"));
}

// A row that holds no record does nothing, here and in the functions below that take a channel's
// row. The record is copied because the coroutine may outlast the list.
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

void LiveTvScreenState::hideChannelAt(int row) {
    if (const ProviderRecord* channel = m_channelModel->recordAt(row))
        _hideChannel(ownedCopy(*channel));
}

void LiveTvScreenState::moveCategoryAt(int row, int by) {
    _moveCategory(row, by);
}

QCoro::Task<> LiveTvScreenState::_placeCategory(int row, int to) {
    QPointer<LiveTvScreenState> self(this);
    const int rows = m_categoryModel->rowCount();
    // Within the whole list only: among a search's answers a place means nothing.
    if (!session().isValid() || !m_categoryQuery.isEmpty() || row < 0 || row >= rows || to < 0 ||
        to >= rows)
        co_return;
    // The whole order as shown is written, not just the one move, so the stored order matches what
    // the user sees.
    ProviderRecords shown;
    for (int at = 0; at < rows; ++at)
        shown.push_back(ownedCopy(*m_categoryModel->recordAt(at)));
    ProviderRecord moving = std::move(shown[size_t(row)]);
    // Removed first, then inserted, so to is the place in the finished list: in a, b, c, d, moving
    // row 1 to 3 gives a, c, d, b, and row 3 to 0 gives d, a, b, c. Since to is below rows, it is
    // at most the end of the shortened list.
    shown.erase(shown.begin() + row);
    shown.insert(shown.begin() + to, std::move(moving));
    const QList<ItemIdentity> order =
        identitiesOf(std::make_shared<const SearchableRecords>(std::move(shown)), "category_id",
                     "category_name");
    OwnListStore::Change change = [order](OwnLists& lists) {
        return placeInOrder(lists.categoryOrder[liveKind], order);
    };
    co_await changeOwnLists(std::move(change));
    if (!self)
        co_return;
    emit categoryMoved(to);
}

void LiveTvScreenState::hideCategoryAt(int row) {
    if (const ProviderRecord* category = m_categoryModel->recordAt(row))
        _hideCategory(ownedCopy(*category));
}

// Reads the same keys as the model's "favorite" role, so the two agree. A row without a record is
// no favourite.
bool LiveTvScreenState::isFavoriteAt(int row) const {
    const ProviderRecord* channel = m_channelModel->recordAt(row);
    return channel && m_favoriteKeys.contains(favoriteKey(*channel));
}

void LiveTvScreenState::fullScreen() {
    _fullScreen();
}
