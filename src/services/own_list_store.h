#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "item_match.h"

// One of the provider's items in a list the user made. `missing`: the provider offered it no
// more at the last look and nothing matched it; it stays listed until the user removes it.
struct OwnEntry {
    ItemIdentity item;
    bool missing = false;
    bool operator==(const OwnEntry&) const = default;
};

// The ids of the entries the provider offers now.
QSet<QString> offeredIds(const QList<OwnEntry>& entries);

// Puts `item` in `list` (a hidden list): at the end, in place of an entry of the same id that was
// missing. False when it is there already.
bool addOnce(QList<OwnEntry>& list, const ItemIdentity& item);

// The places in `categories` to show, in order: those of `order` (ids the user placed) first, in
// that order, then the rest as the provider lists them; none of `hidden`.
std::vector<int> placesInUserOrder(const SearchableRecords& categories, const QStringList& order,
                                   const QSet<QString>& hidden);

// `shown` (a list's categories as shown, after the user moved one) becomes the user's order in
// `order`; one placed before and not shown now (hidden, locked, no longer offered) stays placed,
// after these, rather than being dropped. False when nothing changed.
bool placeInOrder(QList<OwnEntry>& order, const QList<ItemIdentity>& shown);

struct OwnGroup {
    QString name;
    QList<OwnEntry> channels; // in the user's order
    bool operator==(const OwnGroup&) const = default;
};

// One account's own lists. Categories are kept per kind: "live", "movie", "series".
struct OwnLists {
    QList<OwnEntry> favorites; // live channels, in the user's order
    QList<OwnGroup> groups;    // in the order made
    QList<OwnEntry> hiddenChannels;
    QHash<QString, QList<OwnEntry>> hiddenCategories;
    QHash<QString, QList<OwnEntry>> categoryOrder; // the categories the user placed, in order
    QHash<QString, QString> sorts;                 // a list's key → "provider", "number", "name"
    // The favourites marked before these lists existed (kept with the preferences, by id alone)
    // were taken into `favorites`: once per account, so that none is lost and none comes back.
    bool favoritesAdopted = false;
    bool operator==(const OwnLists&) const = default;

    // Every channel entry is matched again against the provider's list now (see `rematch`):
    // one found under another id takes the new id, name and guide id; one not found is marked
    // missing, one found again is not. False when nothing changed.
    bool rematchChannels(const QList<ItemIdentity>& channels);
    bool rematchCategories(const QString& kind, const QList<ItemIdentity>& categories);

    QJsonObject toJson() const;
    // Throws OwnListFailure when `json` is not a form of lists.
    static OwnLists fromJson(const QJsonObject& json);
};

struct OwnListFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The user's own lists, per account: an SQLite database in the data folder, read and written on
// a thread of its own. Each change reads the lists as stored and writes them back in one
// transaction, so that two changes in quick succession both survive and a kill leaves the lists
// before or after a change, never half of one.
class OwnListStore : public QObject {
    Q_OBJECT
public:
    // `path` empty: "lists.sqlite" in the data folder.
    explicit OwnListStore(QString path = {});
    ~OwnListStore() override;

    // The run's, over the data folder; its writes are waited for when the program quits.
    static OwnListStore& shared();

    // The account's lists; empty ones when it has none. Throws OwnListFailure when they
    // cannot be read.
    QCoro::Task<OwnLists> read(QString account);
    // Applies `change` (on the store's thread) to the lists as stored and keeps the result when
    // it says they changed; gives the lists as they are then. Throws OwnListFailure when they
    // could not be read or written, and then nothing changed.
    using Change = std::function<bool(OwnLists&)>;
    QCoro::Task<OwnLists> update(QString account, Change change);
    // Removes every account's lists. Throws OwnListFailure when it could not.
    QCoro::Task<> clear();
    void waitForWrites();

signals:
    void changed(const QString& account);

private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
    QThreadPool m_pool; // one thread: the database is only ever touched there
};
