/*
 * Finds the user's stored channels and categories again in a provider's list. A match runs in
 * three passes, by id, by guide id and by folded name; each fills only the places still at -1, and
 * all share one list of taken items. The constructor indexes the ids alone, and the first match
 * that leaves an entry unfound builds the other indexes, which later calls reuse. The matcher
 * keeps a reference to the provider's list, so that list must outlive it and stay unchanged
 * between calls.
 */
#include "item_match.h"

#include <QHash>
#include <QSet>

#include "provider_record.h"

namespace {

// Compares a whole token, already case-folded by the caller, so the tags must be written in lower
// case.
bool isQualityTag(const QString& token) {
    static const QSet<QString> tags = {
        QStringLiteral("sd"),    QStringLiteral("hd"),    QStringLiteral("fhd"),
        QStringLiteral("uhd"),   QStringLiteral("qhd"),   QStringLiteral("4k"),
        QStringLiteral("8k"),    QStringLiteral("hevc"),  QStringLiteral("h265"),
        QStringLiteral("h264"),  QStringLiteral("480p"),  QStringLiteral("576p"),
        QStringLiteral("720p"),  QStringLiteral("1080p"), QStringLiteral("1080i"),
        QStringLiteral("2160p"), QStringLiteral("hdr"),
    };
    return tags.contains(token);
}

// The first not yet taken of `candidates`, preferring one whose folded name is `folded`.
qsizetype pick(const QList<qsizetype>& candidates, const QList<bool>& taken,
               const QList<QString>& foldedKeys, const QString& folded) {
    qsizetype first = -1;
    for (qsizetype index : candidates) {
        if (taken[index])
            continue;
        if (foldedKeys[index] == folded)
            return index;
        if (first < 0)
            first = index;
    }
    return first;
}

} // namespace

// "Spört-1 HD" gives the tokens "sport", "1" and "hd", so base "sport1", quality "hd" and key
// "sport1|hd". A tag is known only as a token of its own: "Sport1HD" stays one token and goes
// whole into the base.
FoldedName foldedName(QStringView name) {
    // Compatibility decomposition also reads the superscript "ᴴᴰ" lists like to use as "HD".
    const QString decomposed = name.toString().normalized(QString::NormalizationForm_KD);
    FoldedName folded;
    QString token;
    const auto endToken = [&] {
        if (token.isEmpty())
            return;
        if (isQualityTag(token))
            folded.quality += (folded.quality.isEmpty() ? QString() : QStringLiteral(" ")) + token;
        else
            folded.base += token;
        token.clear();
    };
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue; // an accent, apart from its letter after the decomposition
        if (c.isLetterOrNumber())
            token += c.toCaseFolded();
        else
            endToken();
    }
    // The last token has no separator after it to end it.
    endToken();
    return folded;
}

QList<qsizetype> rematch(const QList<ItemIdentity>& stored, const QList<ItemIdentity>& current) {
    return ItemMatcher(current).match(stored);
}

ItemMatcher::ItemMatcher(const QList<ItemIdentity>& current) : m_current(current) {
    m_byId.reserve(current.size());
    for (qsizetype i = 0; i < current.size(); ++i)
        m_byId.insert(current[i].id, i); // a repeated id: its last place, as a list shows it once
}

QList<qsizetype> ItemMatcher::match(const QList<ItemIdentity>& stored) {
    QList<qsizetype> found(stored.size(), -1);
    QList<bool> taken(m_current.size(), false);
    // An id still offered first, for every entry: no other entry may take that item.
    for (qsizetype s = 0; s < stored.size(); ++s) {
        const auto it = m_byId.constFind(stored[s].id);
        // When two stored entries have the same id, the first takes the item and the second is
        // left to the later passes.
        if (it != m_byId.constEnd() && !taken[*it]) {
            found[s] = *it;
            taken[*it] = true;
        }
    }
    if (!found.contains(-1))
        return found;

    if (m_foldedKeys.isEmpty() && !m_current.isEmpty()) {
        m_foldedKeys.resize(m_current.size());
        // Places are appended in rising order, which is what makes pick's fallback the first in
        // the provider's order.
        for (qsizetype i = 0; i < m_current.size(); ++i) {
            m_foldedKeys[i] = foldedName(m_current[i].name).key();
            if (!m_current[i].epgId.isEmpty())
                m_byEpg[m_current[i].epgId].append(i);
            m_byName[m_foldedKeys[i]].append(i);
        }
    }
    QList<QString> storedKeys(stored.size());
    for (qsizetype s = 0; s < stored.size(); ++s)
        if (found[s] < 0)
            storedKeys[s] = foldedName(stored[s].name).key();
    const auto matchBy = [&](bool epg) {
        for (qsizetype s = 0; s < stored.size(); ++s) {
            if (found[s] >= 0 || (epg && stored[s].epgId.isEmpty()))
                continue;
            const QString& folded = storedKeys[s];
            // Every name without a letter or digit folds to this key, so "---" would otherwise
            // match "***".
            if (!epg && folded == QStringLiteral("|"))
                continue; // nothing of a name to go by
            const auto& index = epg ? m_byEpg : m_byName;
            const auto it = index.constFind(epg ? stored[s].epgId : folded);
            if (it == index.constEnd())
                continue;
            const qsizetype chosen = pick(*it, taken, m_foldedKeys, folded);
            if (chosen >= 0) {
                found[s] = chosen;
                taken[chosen] = true;
            }
        }
    };
    // The guide id pass ends for all entries before names are tried, so a match by name alone
    // cannot take an item from a later entry that shares its guide id.
    matchBy(true);
    matchBy(false);
    return found;
}

QList<ItemIdentity> identitiesOf(const SharedRecords& records, const char* id, const char* name) {
    QList<ItemIdentity> list;
    if (!records)
        return list;
    list.reserve(qsizetype(records->records.size()));
    for (const ProviderRecord& record : records->records) {
        // A missing guide id must become empty: its text form is "null", which would make all
        // channels without one look alike.
        const boost::json::value* epg = recordValue(record, "epg_channel_id");
        list.append(
            {textForm(record, id), epg ? textForm(epg) : QString(), textForm(record, name)});
    }
    return list;
}
