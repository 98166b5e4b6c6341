/*
 * Drives a page of movies or series: chips of categories, a grid of cards, a search and a row of
 * what was left part-seen. A CategoryBrowser loads the lists and signals when they change; the
 * page then passes them to its models as places in shared records, leaving out hidden categories.
 * Hidden ones and the chips' order come from the own-list store, the row and the cards' progress
 * from the history store. Coroutines overlap here, so before they touch the page after a wait they
 * check that it still lives and, where loads compete, that theirs is the latest.
 */
#include "catalog_screen.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "catalog_rules.h"
#include "failures.h"
#include "item_match.h"
#include "parental_lock.h"
#include "provider_subtitles.h"
#include "record_value.h"
#include "shared_records.h"

CatalogScreenState::CatalogScreenState(QObject* parent) : ProviderPage(parent) {
    m_categoryModel = new RecordListModel(
        {
            {"name",
             [](const ProviderRecord& r) {
                 return textFormOr(r, {"category_name"}, QStringLiteral("Kategorija"));
             }},
            {"selected", [this](const ProviderRecord& r) { return m_browser->isChosen(r); }},
        },
        this);
    // Grid and row share these roles, so an item looks the same in both.
    const QList<QPair<QByteArray, RecordListModel::Role>> cardRoles = {
        {"name", [](const ProviderRecord& r) { return cardName(r); }},
        {"poster",
         [](const ProviderRecord& r) {
             const QString poster = posterText(r);
             return isImageAddress(poster) ? poster : QString();
         }},
        // The share seen, or -1 when it was never left part-seen.
        {"progress",
         [this](const ProviderRecord& r) { return m_progress.value(historyKey(r), -1.0); }},
    };
    m_itemModel = new RecordListModel(cardRoles, this);
    m_continueModel = new RecordListModel(cardRoles, this);
    // Made after the models: the last to hold the lists, it frees them off the UI thread.
    m_browser = new CategoryBrowser(
        [this] { return loadCategories(); },
        [this](std::optional<QString> categoryId) { return loadItems(std::move(categoryId)); },
        itemName, nullptr, this);
    connect(m_browser, &CategoryBrowser::lockChanged, this, &CatalogScreenState::lockChanged);
    connect(m_browser, &CategoryBrowser::selectionChanged, this, [this] {
        // Only the mark of the chosen chip has changed, so one role is refreshed and the rows
        // stay.
        m_categoryModel->refresh("selected");
        emit selectedCategoryChanged();
    });
    connect(m_browser, &CategoryBrowser::categoriesChanged, this,
            &CatalogScreenState::showCategories);
    connect(m_browser, &CategoryBrowser::itemsChanged, this, &CatalogScreenState::showItems);
}

QString CatalogScreenState::kind() const {
    return m_type == Series ? QStringLiteral("series") : QStringLiteral("movie");
}

bool CatalogScreenState::hidden(const ProviderRecord& item) const {
    return m_hiddenCategories.contains(textForm(item, "category_id"));
}

void CatalogScreenState::showCategories() {
    const SharedRecords& categories = m_browser->categories();
    // The records themselves are not reordered; the list of places beside them says which chips
    // show and in what order.
    m_categoryModel->setRecords(
        categories, categories ? placesInUserOrder(*categories, m_categoryOrder, m_hiddenCategories)
                               : std::vector<int>());
}

void CatalogScreenState::showItems() {
    const SharedRecords& items = m_browser->items();
    // With no category selected the items are the whole list, kept for the search and for matching
    // the history; a single category's list does not replace it.
    if (!m_browser->selectedCategoryId())
        replaceRecords(m_allItems, items);
    if (!items || m_hiddenCategories.isEmpty()) {
        m_itemModel->setRecords(items);
        return;
    }
    // Of four items with the second hidden, the places are 0, 2 and 3; the records are shared, not
    // copied.
    std::vector<int> shown;
    shown.reserve(items->records.size());
    for (size_t i = 0; i < items->records.size(); ++i)
        if (!hidden(items->records[i]))
            shown.push_back(int(i));
    m_itemModel->setRecords(items, std::move(shown));
}

void CatalogScreenState::takeOwnLists(const OwnLists& lists) {
    QSet<QString> hidden = offeredIds(lists.hiddenCategories.value(kind()));
    QStringList order;
    // Entries marked missing stay in the store but take no part in the order shown.
    for (const OwnEntry& entry : lists.categoryOrder.value(kind()))
        if (!entry.missing)
            order.append(entry.item.id);
    // Order and hidden set are compared apart: a new order alone redraws only the chips, and no
    // change at all redraws nothing, which matters as several reads end here with the same lists.
    if (order != m_categoryOrder) {
        m_categoryOrder = std::move(order);
        if (hidden == m_hiddenCategories) {
            showCategories(); // the items stay as they are
            return;
        }
    }
    if (hidden == m_hiddenCategories)
        return;
    m_hiddenCategories = std::move(hidden);
    // What the search leaves out was worked out from the former hidden set.
    m_searchLeftOut.forget();
    showCategories();
    showItems();
    _loadHistory();
}

QCoro::Task<> CatalogScreenState::readOwnLists() {
    QPointer<CatalogScreenState> self(this);
    if (!session().isValid())
        co_return;
    try {
        const OwnLists lists = co_await ownListStore()->read(session().session().historyAccount());
        if (self)
            takeOwnLists(lists);
    } catch (const OwnListFailure&) {
        // Nothing is hidden then; the lists stay as they are stored.
    }
}

void CatalogScreenState::ownListsChanged(const QString& account) {
    // An empty account stands for a change that concerns every account.
    if (session().isValid() &&
        (account.isEmpty() || account == session().session().historyAccount()))
        readOwnLists();
}

QCoro::Task<> CatalogScreenState::rematchOwnLists(SharedRecords categories) {
    QPointer<CatalogScreenState> self(this);
    // The change holds copies only and no pointer to the page, so it can still run once the page
    // is gone.
    OwnListStore::Change change = [kind = kind(),
                                   categories = std::move(categories)](OwnLists& lists) {
        return lists.rematchCategories(kind,
                                       identitiesOf(categories, "category_id", "category_name"));
    };
    try {
        const OwnLists lists = co_await ownListStore()->update(session().session().historyAccount(),
                                                               std::move(change));
        if (self)
            takeOwnLists(lists);
    } catch (const OwnListFailure&) {
    }
}

QCoro::Task<> CatalogScreenState::_hideCategory(ProviderRecord category) {
    QPointer<CatalogScreenState> self(this);
    if (!session().isValid())
        co_return;
    // Asked before `category` is moved away below and before the store's new lists take the chip
    // off.
    const bool chosen = m_browser->isChosen(category);
    const SharedRecords one =
        std::make_shared<const SearchableRecords>(ProviderRecords{std::move(category)});
    const ItemIdentity item = identitiesOf(one, "category_id", "category_name").value(0);
    OwnListStore::Change change = [item, kind = kind()](OwnLists& lists) {
        return addOnce(lists.hiddenCategories[kind], item);
    };
    const OwnLists lists =
        co_await ownListStore()->update(session().session().historyAccount(), std::move(change));
    if (!self)
        co_return;
    takeOwnLists(lists);
    // The category shown went: every item shows instead.
    if (chosen)
        co_await _selectCategory(std::nullopt);
}

QCoro::Task<> CatalogScreenState::_moveCategory(int row, int by) {
    QPointer<CatalogScreenState> self(this);
    const int rows = m_categoryModel->rowCount();
    // Row 2 moved by -1 changes places with row 1; a target outside the chips is ignored.
    const int to = row + by;
    if (!session().isValid() || row < 0 || row >= rows || to < 0 || to >= rows)
        co_return;
    ProviderRecords shown;
    for (int at = 0; at < rows; ++at)
        shown.push_back(ownedCopy(*m_categoryModel->recordAt(at)));
    std::swap(shown[size_t(row)], shown[size_t(to)]);
    const QList<ItemIdentity> order =
        identitiesOf(std::make_shared<const SearchableRecords>(std::move(shown)), "category_id",
                     "category_name");
    OwnListStore::Change change = [order, kind = kind()](OwnLists& lists) {
        return placeInOrder(lists.categoryOrder[kind], order);
    };
    try {
        const OwnLists lists = co_await ownListStore()->update(session().session().historyAccount(),
                                                               std::move(change));
        if (!self)
            co_return;
        takeOwnLists(lists);
        // Emitted last, when the model already has the chip at its new row.
        emit categoryMoved(to);
    } catch (const OwnListFailure&) {
        // Not kept: the chips stay where they were.
    }
}

void CatalogScreenState::hideCategoryAt(int row) {
    // The coroutine outlasts this call and its waits may see the model's list replaced, so it gets
    // a copy.
    if (const ProviderRecord* category = m_categoryModel->recordAt(row))
        _hideCategory(ownedCopy(*category));
}

RecordFinds CatalogScreenState::findItems(const QString& query, int limit) {
    // The search covers all items whatever category is open, and finds nothing until the whole
    // list has been shown once.
    if (!m_allItems || query.isEmpty())
        return {};
    // With nothing hidden the rule is not run over the items at all.
    const LeftOutPlaces::Rule rule = [this](const ProviderRecord& item) { return hidden(item); };
    static const std::vector<char> none;
    return findRecords(*m_allItems, query, limit,
                       m_hiddenCategories.isEmpty() ? none : m_searchLeftOut.of(m_allItems, rule));
}

QCoro::Task<> CatalogScreenState::rematchHistory(SharedRecords items) {
    // Lets a part-seen movie keep its place when the provider gives it another id. An entry
    // "movie:12" whose movie is now found under stream 57 is moved to "movie:57", together with
    // the record stored for opening it.
    QPointer<CatalogScreenState> self(this);
    // An episode is kept by its own id, which only its series' seasons tell.
    if (m_type != Movie || !items || !session().isValid())
        co_return;
    const QString account = session().session().historyAccount();
    HistoryStore* store = history();
    const QString prefix = QStringLiteral("movie:");
    QList<HistoryEntry> movies;
    QList<ItemIdentity> stored;
    QList<HistoryEntry> entries = co_await store->unfinished(account, 200);
    for (HistoryEntry& entry : entries) {
        if (!entry.item.startsWith(prefix))
            continue;
        boost::system::error_code failed;
        // With an error code parse() does not throw; a damaged record leaves the entry's title as
        // the name to match by.
        const boost::json::value source = boost::json::parse(
            std::string_view(entry.source.constData(), size_t(entry.source.size())), failed);
        const QString name = !failed && source.is_object()
                                 ? textFormOr(source.get_object(), {"name", "title"}, QString())
                                 : entry.title;
        // `stored` and `movies` grow in step, so one index serves both and the matches found for
        // them; "movie:12" gives the id "12".
        stored.append({entry.item.mid(prefix.size()), {}, name});
        movies.append(std::move(entry));
    }
    if (!self || stored.isEmpty())
        co_return;
    // 100k movies are read on a worker thread.
    QFuture<QList<qsizetype>> matched = QtConcurrent::run(
        [items, stored] { return rematch(stored, identitiesOf(items, "stream_id", "name")); });
    // From here on only locals are used, so the page may go while entries are still being moved.
    const QList<qsizetype> found = co_await matched;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (found[i] < 0)
            continue; // stays, and the row says it is gone when opened
        const ProviderRecord& item = items->records[size_t(found[i])];
        const QString id = textForm(item, "stream_id");
        if (id == stored[i].id)
            continue;
        HistoryEntry moved = movies[i];
        // Sets the new key and hands back the old one, which the store needs to find the entry.
        const QString from = std::exchange(moved.item, prefix + id);
        moved.source = QByteArray::fromStdString(boost::json::serialize(item));
        try {
            co_await store->move(from, std::move(moved));
        } catch (const HistoryFailure&) {
            // The entry stays under its old id.
        }
    }
}

// The key of m_progress. A series has one of its own, "series:" and its id, while the store keeps
// its episodes under "episode:"; so a series' card shows the share of the episode taken for it.
QString CatalogScreenState::historyKey(const ProviderRecord& record) const {
    if (m_type == Movie)
        return QStringLiteral("movie:") + textForm(record, "stream_id");
    if (m_type == Series)
        return QStringLiteral("series:") + textForm(record, "series_id");
    return {};
}

void CatalogScreenState::setHistoryStore(HistoryStore* history) {
    // Without this a change in the former store would still reload the row.
    if (m_history)
        disconnect(m_history, nullptr, this, nullptr);
    m_history = history;
    connect(history, &HistoryStore::changed, this, &CatalogScreenState::_loadHistory);
}

void CatalogScreenState::setParentalLock(ParentalLock* lock) {
    m_browser->setParentalLock(lock);
}

void CatalogScreenState::lockChanged() {
    if (!session().isValid())
        return; // the page was never shown: its first load reads the lock itself
    _load();
    _loadHistory();
}

HistoryStore* CatalogScreenState::history() const {
    return m_history ? m_history.data() : &HistoryStore::shared();
}

// Movies left part-seen, or the series of episodes left part-seen (each series once, as its
// episode left last), from the records kept with them.
QCoro::Task<> CatalogScreenState::_loadHistory() {
    if (!session().isValid())
        co_return;
    QPointer<CatalogScreenState> self(this);
    // Each load takes a number: if load 3 begins while load 2 waits, load 2 sees the difference
    // after its wait and stops, so an older answer cannot overwrite a newer one.
    const int load = ++m_historyLoad;
    HistoryStore* store = history();
    const QString account = session().session().historyAccount();
    const QList<HistoryEntry> entries = co_await store->unfinished(account, 200);
    if (!self || load != m_historyLoad)
        co_return;
    const bool hiding = co_await lock()->lockedNow();
    if (!self || load != m_historyLoad)
        co_return;
    const QString kind = m_type == Movie ? QStringLiteral("movie:") : QStringLiteral("episode:");
    ProviderRecords records;
    QHash<QString, double> progress;
    for (const HistoryEntry& entry : entries) {
        // Without a duration there is no share to work out, and the division below would be by
        // zero.
        if (!entry.item.startsWith(kind) || entry.duration <= 0)
            continue;
        boost::system::error_code failed;
        boost::json::value source = boost::json::parse(
            std::string_view(entry.source.constData(), size_t(entry.source.size())), failed);
        if (failed || !source.is_object())
            continue; // kept by an older version, or damaged: nothing to open it from
        ProviderRecord record = std::move(source.get_object());
        // Locked, nothing shows before the categories tell which are adult.
        if ((hiding && m_browser->hides(record)) || hidden(record))
            continue;
        // The first entry of a key wins, so the store has to give the latest first for a series to
        // show its last episode.
        const QString key = historyKey(record);
        if (progress.contains(key))
            continue;
        // Position 1800 of duration 7200 gives 0.25.
        progress.insert(key, entry.position / entry.duration);
        records.push_back(std::move(record));
        // Up to 200 entries are read for at most 20 cards, as other kinds, hidden items and
        // further episodes of a series drop out above.
        if (records.size() == 20)
            break;
    }
    m_progress = std::move(progress);
    SharedRecords shared = std::make_shared<const SearchableRecords>(std::move(records));
    m_continueModel->setRecords(shared);
    replaceRecords(m_continue, std::move(shared));
    // The grid's cards read m_progress too.
    m_itemModel->refresh("progress");
}

void CatalogScreenState::openContinueAt(int row) {
    // `true` marks it as continued, which makes _openItem() check that the movie is still offered.
    if (const ProviderRecord* record = m_continueModel->recordAt(row))
        _openItem(*record, true);
}

QCoro::Task<> CatalogScreenState::_removeGone() {
    // Both texts are taken before the wait, so a second call finds no title and stops.
    const QString item = std::exchange(m_goneItem, {});
    if (std::exchange(m_goneTitle, {}).isEmpty() || !session().isValid())
        co_return;
    emit goneChanged();
    try {
        // The store's change reads the row again.
        co_await history()->remove(session().session().historyAccount(), item);
    } catch (const HistoryFailure&) {
        // Not written: the row keeps it, as it was.
    }
}

void CatalogScreenState::keepGone() {
    // Only the question is dropped; the history entry stays.
    m_goneItem.clear();
    if (!std::exchange(m_goneTitle, {}).isEmpty())
        emit goneChanged();
}

CatalogScreenState::~CatalogScreenState() {
    replaceRecords(m_continue, {});
    replaceRecords(m_allItems, {});
}

// Starts no load: the type decides which lists, keys and entries are read, so it has to be set
// before componentComplete().
void CatalogScreenState::setType(Kind type) {
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged();
}

void CatalogScreenState::setSearch(const QString& search) {
    if (search == m_search)
        return;
    m_search = search;
    // The query goes to the model alone; no list is requested again.
    m_itemModel->setQuery(search);
    emit searchChanged();
}

void CatalogScreenState::componentComplete() {
    // A store or lock that was set beforehand comes first; the shared ones fill in before the
    // loads, which read both.
    if (!m_history)
        setHistoryStore(&HistoryStore::shared());
    if (!m_browser->hasParentalLock())
        setParentalLock(ParentalLock::shared());
    _load();
    _loadHistory();
}

QCoro::Task<ProviderRecords> CatalogScreenState::loadCategories() {
    const ZelvoCredentials credentials = credentialsOrFail();
    if (m_type == Series)
        co_return co_await api()->seriesCategories(credentials);
    co_return co_await api()->vodCategories(credentials);
}

QCoro::Task<ProviderRecords> CatalogScreenState::loadItems(std::optional<QString> categoryId) {
    const ZelvoCredentials credentials = credentialsOrFail();
    if (m_type == Series)
        co_return co_await api()->series(credentials, categoryId);
    co_return co_await api()->vodStreams(credentials, categoryId);
}

QCoro::Task<> CatalogScreenState::_load() {
    QPointer<CatalogScreenState> self(this);
    startLoad();
    auto lists = m_browser->load(CategoryBrowser::Start::CategoriesFirst);
    // Shown again on the settings page: the lists follow.
    connect(ownListStore(), &OwnListStore::changed, this, &CatalogScreenState::ownListsChanged,
            Qt::UniqueConnection);
    // Started before the first wait, so both reads run side by side.
    auto ownListsRead = readOwnLists();
    CategoryBrowser::Answer answer = co_await std::move(lists);
    co_await std::move(ownListsRead); // what is hidden is never shown, not even for a moment
    if (!self)
        co_return;
    // Both questions come before show(), which takes the answer over.
    const bool rowWaits = answer.hiding && m_browser->isLatest(answer);
    const bool latest = m_browser->isLatest(answer);
    const CategoryBrowser::End end = m_browser->show(std::move(answer));
    if (rowWaits)
        _loadHistory(); // the row waited for the categories
    // A load overtaken by a newer one leaves the finishing to it.
    if (end.latest)
        finishLoad(end.failure);
    // Not while the lock leaves some out, which would count as gone.
    if (latest && !end.failure && m_browser->categories() && !(lock() && lock()->locked())) {
        rematchOwnLists(m_browser->categories());
        // Only with all selected does m_allItems hold the list just loaded.
        if (allSelected())
            rematchHistory(m_allItems);
    }
}

QCoro::Task<> CatalogScreenState::_selectCategory(std::optional<QString> categoryId) {
    QPointer<CatalogScreenState> self(this);
    // The choice goes back to the browser with the load, which can then tell whether another was
    // made meanwhile.
    const CategoryBrowser::Choice choice = m_browser->choose(std::move(categoryId));
    startLoad();
    const CategoryBrowser::End end = co_await m_browser->loadItems(choice);
    if (self && end.latest)
        finishLoad(end.failure);
}

QCoro::Task<> CatalogScreenState::_openItem(ProviderRecord item, bool continued) {
    QPointer<CatalogScreenState> self(this);
    if (!navigator() || !session().isValid())
        co_return;
    if (m_type == Series) {
        // A series is not played from here: its details page gets the record, session and client
        // instead.
        const QVariantMap inputs{
            {QStringLiteral("series"), QVariant::fromValue(RecordValue(item))},
            {QStringLiteral("session"), QVariant::fromValue(session())},
            {QStringLiteral("api"), QVariant::fromValue(api())},
        };
        co_await navigator()->push(QStringLiteral("SeriesDetailsScreen"), inputs);
        co_return;
    }

    const QString streamId = textFormOr(item, {"stream_id"}, QString());
    if (streamId.isEmpty())
        co_return;
    // A record that names no container is asked for as mp4.
    const QString extension = textFormOr(item, {"container_extension"}, QString());
    const ZelvoCredentials credentials = session().session().credentials();
    QUrl uri;
    try {
        uri =
            credentials.movieUri(streamId, extension.isEmpty() ? QStringLiteral("mp4") : extension);
    } catch (const FormatFailure&) {
        co_return; // an id that makes no address cannot play
    }

    QList<ProviderSubtitle> subtitles;
    if (m_type == Movie && api()) {
        // A failed request costs only the subtitles; one cut short ends the open (the shell,
        // and the client with it, is going).
        bool gone = false;
        try {
            ProviderRecord info = co_await api()->vodInfo(credentials, streamId);
            // Only an item from the row is checked for being gone, as its record comes from the
            // history and not from the list just loaded. Tested first, because the next line moves
            // `info` away.
            gone = continued && !movieOffered(info);
            subtitles = findProviderSubtitles(boost::json::value(std::move(info)));
        } catch (const CancelledFailure&) {
            co_return;
        } catch (...) {
        }
        // Said here, not as a stream that fails on the player page.
        if (gone) {
            if (!self)
                co_return;
            // _removeGone() and keepGone() answer this; a title that is not empty means the
            // question is open.
            m_goneItem = QStringLiteral("movie:") + streamId;
            m_goneTitle = cardName(item);
            emit goneChanged();
            co_return;
        }
    }
    // The page or its navigator may have gone during the request above.
    if (!self || !navigator())
        co_return;
    PlayRequest request{.title = textFormOr(item, {"name", "title"}, QStringLiteral("ZELVO")),
                        .uri = uri,
                        .subtitles = std::move(subtitles)};
    // The whole record is stored with the entry, since _loadHistory() builds the card from it and
    // opens it without the catalog.
    if (m_type == Movie)
        request.history = {session().session().historyAccount(),
                           QStringLiteral("movie:") + streamId,
                           QByteArray::fromStdString(boost::json::serialize(item))};
    co_await playOnPlayerPage(std::move(request));
}

void CatalogScreenState::refresh() {
    _load();
}

void CatalogScreenState::chooseAll() {
    _selectCategory(std::nullopt);
}

void CatalogScreenState::chooseCategory(int row) {
    if (const ProviderRecord* category = m_categoryModel->recordAt(row))
        _selectCategory(textForm(*category, "category_id"));
}

void CatalogScreenState::openItemAt(int row) {
    // A copy, as opening waits for the provider while the list may be replaced.
    if (const ProviderRecord* item = m_itemModel->recordAt(row))
        _openItem(ownedCopy(*item));
}

int CatalogScreenState::columnsFor(qreal gridWidth) const {
    return catalogColumns(gridWidth);
}

double CatalogScreenState::tileWidthFor(qreal gridWidth) const {
    return catalogTileWidth(gridWidth);
}
