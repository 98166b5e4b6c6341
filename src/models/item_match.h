#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include "record_search.h"

// What the user's own lists know of one of the provider's items (a channel or a category), so
// that it is found again when the provider renumbers its list.
struct ItemIdentity {
    QString id;    // the provider's stream_id or category_id
    QString epgId; // a channel's epg_channel_id; empty when it has none
    QString name;
    bool operator==(const ItemIdentity&) const = default;
};

// The provider's records as identities: `id` and `name` are the records' keys for them, the
// guide id their "epg_channel_id".
QList<ItemIdentity> identitiesOf(const SharedRecords& records, const char* id, const char* name);

// A name as the user reads it: case, accents, punctuation and spacing folded away, so that
// "Sport 1 HD", "SPORT1 hd" and "Spört-1 HD" are one. Quality tags (HD, FHD, 4K, …) are kept
// apart from the rest, in any place and in the order read, so "Sport 1 HD" and "Sport 1 FHD"
// stay two channels.
struct FoldedName {
    QString base;
    QString quality;
    bool operator==(const FoldedName&) const = default;
    // One text of both, for a hash.
    QString key() const { return base + u'|' + quality; }
};
FoldedName foldedName(QStringView name);

// For each of `stored`, the index in `current` of the item it is now, or -1 when the provider
// offers it no more. An id still offered is that item. Otherwise, in turn, the same
// epg_channel_id, then the same folded name; among several candidates the one with the same
// folded name (for an epg_channel_id shared by a channel's qualities), then the first in the
// provider's order. An item is given to one stored entry at most, so two entries never become
// one, and one whose own id is still offered keeps it.
QList<qsizetype> rematch(const QList<ItemIdentity>& stored, const QList<ItemIdentity>& current);

// The same over one list of the provider's for many lists of the user's: what is read of the
// provider's list (folded names, guide ids) is made once, when first needed.
class ItemMatcher {
public:
    explicit ItemMatcher(const QList<ItemIdentity>& current);
    QList<qsizetype> match(const QList<ItemIdentity>& stored);

private:
    const QList<ItemIdentity>& m_current;
    QHash<QString, qsizetype> m_byId;
    QList<QString> m_foldedKeys; // empty until an entry is not found by its id
    QHash<QString, QList<qsizetype>> m_byEpg, m_byName;
};
