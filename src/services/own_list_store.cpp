/*
 * Holds the user's own lists in memory, turns them to and from JSON, and stores them as one row of
 * JSON text per account. A request to OwnListStore becomes a job on its one-thread pool, where
 * Worker opens the database on first use and does the reading or writing; the awaiting coroutine
 * then turns a failed result into OwnListFailure. An update runs the caller's change between
 * reading and writing, inside one transaction. The free functions and the OwnLists methods work
 * only on the values they are given.
 */
#include "own_list_store.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "sqlite_statement.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using sqlite::run;
using sqlite::Statement;

namespace {

// An empty guide id and a false missing mark are left out; entriesOf() reads an absent key back as
// the same value, so nothing is lost.
QJsonArray entriesJson(const QList<OwnEntry>& entries) {
    QJsonArray array;
    for (const OwnEntry& entry : entries) {
        QJsonObject object{{u"id"_s, entry.item.id}, {u"name"_s, entry.item.name}};
        if (!entry.item.epgId.isEmpty())
            object.insert(u"epg"_s, entry.item.epgId);
        if (entry.missing)
            object.insert(u"missing"_s, true);
        array.append(object);
    }
    return array;
}

[[noreturn]] void notLists() {
    throw OwnListFailure("These are not lists of channels and categories.");
}

// A list read back; an id listed twice counts once, at its first place.
QList<OwnEntry> entriesOf(const QJsonValue& value) {
    // An absent key is an empty list, so a text without this key can still be read. A value of
    // another type is refused.
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        notLists();
    QList<OwnEntry> entries;
    QSet<QString> seen;
    for (const QJsonValue& element : value.toArray()) {
        const QJsonObject object = element.toObject();
        // One bad element refuses the whole list. Skipping it would give a shorter list, which the
        // next update() would then write over the stored one.
        if (!element.isObject() || !object.value(u"id"_s).isString() ||
            !object.value(u"name"_s).isString())
            notLists();
        OwnEntry entry{{object.value(u"id"_s).toString(), object.value(u"epg"_s).toString(),
                        object.value(u"name"_s).toString()},
                       object.value(u"missing"_s).toBool()};
        if (seen.contains(entry.item.id))
            continue;
        seen.insert(entry.item.id);
        entries.append(std::move(entry));
    }
    return entries;
}

// Kinds with an empty list are not written, so after a round trip such a kind is absent from the
// hash rather than present and empty.
QJsonObject perKindJson(const QHash<QString, QList<OwnEntry>>& lists) {
    QJsonObject object;
    for (auto it = lists.begin(); it != lists.end(); ++it)
        if (!it->isEmpty())
            object.insert(it.key(), entriesJson(*it));
    return object;
}

QHash<QString, QList<OwnEntry>> perKindOf(const QJsonValue& value) {
    if (value.isUndefined())
        return {};
    if (!value.isObject())
        notLists();
    QHash<QString, QList<OwnEntry>> lists;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        lists.insert(it.key(), entriesOf(it.value()));
    return lists;
}

// Works on one list in place, keeping its order and length. `matcher` must have been built over
// the same `current`, because the numbers it returns are used as places in that list; a negative
// one means that nothing matched.
bool rematchList(QList<OwnEntry>& entries, ItemMatcher& matcher,
                 const QList<ItemIdentity>& current) {
    QList<ItemIdentity> stored;
    stored.reserve(entries.size());
    for (const OwnEntry& entry : entries)
        stored.append(entry.item);
    const QList<qsizetype> found = matcher.match(stored);
    bool changed = false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        OwnEntry now = entries[i];
        if (found[i] >= 0)
            now = {current[found[i]], false};
        else
            now.missing = true; // what the user made is never dropped silently
        // Compared as a whole, so a new name or guide id counts as a change, while an entry that
        // was missing and still is does not. Callers can thus tell whether there is anything to
        // store.
        if (now != entries[i]) {
            entries[i] = std::move(now);
            changed = true;
        }
    }
    return changed;
}

} // namespace

QSet<QString> offeredIds(const QList<OwnEntry>& entries) {
    QSet<QString> ids;
    for (const OwnEntry& entry : entries)
        if (!entry.missing)
            ids.insert(entry.item.id);
    return ids;
}

// Works in two passes over places, not ids. With categories A, B, C, D, `hidden` holding C and
// `order` D, X, B, the first pass gives 3 and 1 (X is unknown and skipped) and the second adds the
// remaining A, so the result is 3, 1, 0.
std::vector<int> placesInUserOrder(const SearchableRecords& categories, const QStringList& order,
                                   const QSet<QString>& hidden) {
    std::vector<int> shown;
    QHash<QString, int> placeOf;
    for (size_t i = 0; i < categories.records.size(); ++i) {
        const QString id = textForm(categories.records[i], "category_id");
        // When the provider lists an id twice, the user's order moves the first one only; the
        // second pass shows the other at its usual turn.
        if (!hidden.contains(id) && !placeOf.contains(id))
            placeOf.insert(id, int(i));
    }
    QSet<int> placed;
    for (const QString& id : order)
        if (const auto it = placeOf.constFind(id); it != placeOf.cend() && !placed.contains(*it)) {
            shown.push_back(*it);
            placed.insert(*it);
        }
    for (size_t i = 0; i < categories.records.size(); ++i)
        if (!placed.contains(int(i)) &&
            !hidden.contains(textForm(categories.records[i], "category_id")))
            shown.push_back(int(i));
    return shown;
}

// With `order` A, B, X and `shown` B, A the result is B, A, X. The shown ones are taken afresh
// from `shown`, so a changed name or a cleared missing mark also counts as a change, even where
// the order is the same.
bool placeInOrder(QList<OwnEntry>& order, const QList<ItemIdentity>& shown) {
    QList<OwnEntry> placed;
    QSet<QString> ids;
    for (const ItemIdentity& category : shown) {
        placed.append({category, false});
        ids.insert(category.id);
    }
    for (const OwnEntry& entry : std::as_const(order))
        if (!ids.contains(entry.item.id))
            placed.append(entry);
    if (placed == order)
        return false;
    order = std::move(placed);
    return true;
}

bool addOnce(QList<OwnEntry>& list, const ItemIdentity& item) {
    for (const OwnEntry& entry : list)
        if (entry.item.id == item.id && !entry.missing)
            return false;
    // The loop above has returned if an offered entry has this id, so only missing ones can be
    // removed here.
    list.removeIf([&](const OwnEntry& entry) { return entry.item.id == item.id; });
    list.append({item, false});
    return true;
}

bool OwnLists::rematchChannels(const QList<ItemIdentity>& channels) {
    ItemMatcher matcher(channels);
    bool changed = rematchList(favorites, matcher, channels);
    // The call stands before `|| changed` on purpose: the other way round, a change in an earlier
    // list would short-circuit it and leave this list unmatched.
    changed = rematchList(hiddenChannels, matcher, channels) || changed;
    for (OwnGroup& group : groups)
        changed = rematchList(group.channels, matcher, channels) || changed;
    return changed;
}

bool OwnLists::rematchCategories(const QString& kind, const QList<ItemIdentity>& categories) {
    ItemMatcher matcher(categories);
    bool changed = false;
    // Looked up with find() because operator[] would insert an empty list for a kind the user
    // never touched, and OwnLists would then compare as different.
    if (auto it = hiddenCategories.find(kind); it != hiddenCategories.end())
        changed = rematchList(*it, matcher, categories);
    if (auto it = categoryOrder.find(kind); it != categoryOrder.end())
        changed = rematchList(*it, matcher, categories) || changed;
    return changed;
}

QJsonObject OwnLists::toJson() const {
    QJsonArray groupArray;
    for (const OwnGroup& group : groups)
        groupArray.append(
            QJsonObject{{u"name"_s, group.name}, {u"channels"_s, entriesJson(group.channels)}});
    QJsonObject sortObject;
    for (auto it = sorts.begin(); it != sorts.end(); ++it)
        sortObject.insert(it.key(), it.value());
    return {
        {u"favorites"_s, entriesJson(favorites)},
        {u"groups"_s, groupArray},
        {u"hiddenChannels"_s, entriesJson(hiddenChannels)},
        {u"hiddenCategories"_s, perKindJson(hiddenCategories)},
        {u"categoryOrder"_s, perKindJson(categoryOrder)},
        {u"sorts"_s, sortObject},
        {u"favoritesAdopted"_s, favoritesAdopted},
    };
}

// Wrong structure throws, while a group with a blank or repeated name and a sort that is not text
// are merely skipped. The keys must stay the same as those in toJson(): a key not found is read as
// empty or false, without an error.
OwnLists OwnLists::fromJson(const QJsonObject& json) {
    OwnLists lists;
    lists.favorites = entriesOf(json.value(u"favorites"_s));
    lists.hiddenChannels = entriesOf(json.value(u"hiddenChannels"_s));
    lists.favoritesAdopted = json.value(u"favoritesAdopted"_s).toBool();
    lists.hiddenCategories = perKindOf(json.value(u"hiddenCategories"_s));
    lists.categoryOrder = perKindOf(json.value(u"categoryOrder"_s));
    const QJsonValue groups = json.value(u"groups"_s);
    if (!groups.isUndefined() && !groups.isArray())
        notLists();
    QSet<QString> names;
    for (const QJsonValue& element : groups.toArray()) {
        const QJsonObject object = element.toObject();
        if (!object.value(u"name"_s).isString())
            notLists();
        OwnGroup group{object.value(u"name"_s).toString(), entriesOf(object.value(u"channels"_s))};
        // The blank test trims but the comparison of names does not, so "News" and "News " remain
        // two groups. Of two equal names the first is kept, with its channels.
        if (group.name.trimmed().isEmpty() || names.contains(group.name))
            continue;
        names.insert(group.name);
        lists.groups.append(std::move(group));
    }
    const QJsonValue sorts = json.value(u"sorts"_s);
    if (!sorts.isUndefined() && !sorts.isObject())
        notLists();
    const QJsonObject sortObject = sorts.toObject();
    for (auto it = sortObject.begin(); it != sortObject.end(); ++it)
        if (it.value().isString())
            lists.sorts.insert(it.key(), it.value().toString());
    return lists;
}

// Lives on the store's one thread; shared with the jobs so that one still queued at the store's
// end finds it whole.
struct OwnListStore::Worker {
    QString path;
    sqlite3* db = nullptr;

    // Closing a null handle does nothing in SQLite, so a worker that never opened its database
    // ends without harm.
    ~Worker() { sqlite3_close(db); }

    bool ready() {
        // An open handle is reused and the setup is not run again. In WAL mode, synchronous=FULL
        // syncs the log at each commit, so that a committed change also outlasts a power cut.
        return db || sqlite::openOrSetAside(path, &db, [](sqlite3* db) {
                   return run(db, "PRAGMA journal_mode=WAL") &&
                          run(db, "PRAGMA synchronous=FULL") &&
                          run(db, "CREATE TABLE IF NOT EXISTS lists(account TEXT PRIMARY KEY, "
                                  "data TEXT NOT NULL)");
               });
    }

    // Empty lists when the account has none; nothing when they cannot be read, so that lists
    // that cannot be read are never written over.
    std::optional<OwnLists> read(const QString& account) {
        if (!ready())
            return std::nullopt;
        Statement row(db, "SELECT data FROM lists WHERE account = ?1");
        if (!row)
            return std::nullopt;
        row.bind(1, account);
        const int step = sqlite3_step(row.get());
        // No row is an account without lists, which is a good answer; any other result but a row
        // is a failure. Mixing the two up would let update() replace stored lists with empty ones.
        if (step == SQLITE_DONE)
            return OwnLists{};
        if (step != SQLITE_ROW)
            return std::nullopt;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(row.text(0).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        try {
            return OwnLists::fromJson(document.object());
        } catch (const OwnListFailure&) {
            // Reported as unreadable rather than thrown on, so that update() sees it as a failed
            // read and rolls back with the stored row untouched.
            return std::nullopt;
        }
    }

    struct Updated {
        std::optional<OwnLists> lists; // none: not read or not written
        bool changed = false;
    };

    Updated update(const QString& account, const Change& change) {
        // IMMEDIATE takes the write lock before the lists are read, so no other connection can
        // write between this read and the write that depends on it.
        if (!ready() || !run(db, "BEGIN IMMEDIATE"))
            return {};
        std::optional<OwnLists> lists = read(account);
        if (!lists) {
            // The connection is kept for later jobs, and a transaction left open would make the
            // next BEGIN fail.
            run(db, "ROLLBACK");
            return {};
        }
        // A change that returns false must leave the lists as they were: they are handed back to
        // the caller as they stand now, but not stored.
        if (!change(*lists)) {
            run(db, "ROLLBACK");
            return {std::move(lists), false};
        }
        // The account is the primary key, so REPLACE swaps its old row for the new one and there
        // is at most one row per account.
        Statement write(db, "INSERT OR REPLACE INTO lists VALUES (?1, ?2)");
        bool written = bool(write);
        if (written) {
            write.bind(1, account);
            write.bind(2, QString::fromUtf8(
                              QJsonDocument(lists->toJson()).toJson(QJsonDocument::Compact)));
            written = sqlite3_step(write.get()) == SQLITE_DONE;
        }
        // A COMMIT can fail with the transaction still open, so that case goes on to the ROLLBACK
        // as well.
        if (written && run(db, "COMMIT"))
            return {std::move(lists), true};
        run(db, "ROLLBACK");
        return {};
    }

    bool clear() { return ready() && run(db, "DELETE FROM lists"); }
};

OwnListStore::OwnListStore(QString path) : m_worker(std::make_shared<Worker>()) {
    m_worker->path =
        path.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/lists.sqlite"_s
            : path;
    // One thread also puts the jobs in line: an update started after another reads what the first
    // one stored.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1); // the database stays with the thread that opened it
}

OwnListStore::~OwnListStore() {
    m_pool.waitForDone();
}

OwnListStore& OwnListStore::shared() {
    // Never destroyed (it may be written to until the very end); the program waits for its
    // writes when it quits.
    static OwnListStore* const store = [] {
        auto* made = new OwnListStore;
        // The first call has to come after the application object is made; without one, nothing is
        // connected and quitting does not wait for the writes.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app,
                             [made] { made->waitForWrites(); });
        return made;
    }();
    return *store;
}

void OwnListStore::waitForWrites() {
    m_pool.waitForDone();
}

QCoro::Task<OwnLists> OwnListStore::read(QString account) {
    // The job holds its own copies of the account and of the worker pointer, and nothing after the
    // wait touches the store.
    QFuture<std::optional<OwnLists>> read =
        QtConcurrent::run(&m_pool, [worker = m_worker, account] { return worker->read(account); });
    std::optional<OwnLists> lists = co_await read;
    if (!lists)
        throw OwnListFailure("Your lists could not be read.");
    co_return std::move(*lists);
}

// `change` runs on the pool's thread while the transaction is open, so it should be quick and must
// not touch objects of the calling thread.
QCoro::Task<OwnLists> OwnListStore::update(QString account, Change change) {
    QFuture<Worker::Updated> updated =
        QtConcurrent::run(&m_pool, [worker = m_worker, account, change = std::move(change)] {
            return worker->update(account, change);
        });
    // The store may be destroyed during the wait. The pointer is taken before it and is null
    // afterwards in that case, so the signal is left out but the caller still gets the lists.
    QPointer<OwnListStore> self(this);
    Worker::Updated result = co_await updated;
    if (!result.lists)
        throw OwnListFailure("Your lists could not be written.");
    if (self && result.changed)
        emit changed(account);
    co_return std::move(*result.lists);
}

QCoro::Task<> OwnListStore::clear() {
    QFuture<bool> cleared =
        QtConcurrent::run(&m_pool, [worker = m_worker] { return worker->clear(); });
    QPointer<OwnListStore> self(this);
    if (!co_await cleared)
        throw OwnListFailure("Your lists could not be cleared.");
    // The signal carries no account name here, since the clearing concerns all accounts. It is
    // sent even when there was nothing to remove.
    if (self)
        emit changed(QString());
}
