#pragma once

#include "provider_record.h"
#include "record_search.h"

#include <QSet>
#include <QString>

#include <optional>

// What a locked parental control hides: the adult categories of one catalogue (live, movies or
// series) and everything in them. A category is adult by its name ("Adult", "XXX", "18+" in any
// case) or because one of its items carries the provider's `is_adult` flag; an item is hidden
// when it carries the flag itself or lies in an adult category.
class AdultRule {
public:
    static bool isAdultName(const QString& name);
    static bool isFlagged(const ProviderRecord& item);

    // Learns the adult categories among `categories` by their names.
    void addCategories(const ProviderRecords& categories);
    // Learns the categories of the flagged ones among `items`; true when one was new.
    bool addItems(const ProviderRecords& items);

    bool hidesCategory(const ProviderRecord& category) const;
    bool hidesItem(const ProviderRecord& item) const;
    // Removes what is hidden, keeping the order of the rest.
    void dropHiddenCategories(ProviderRecords& categories) const;
    void dropHiddenItems(ProviderRecords& items) const;
    // Takes in the items of one category asked for by id and drops the hidden ones. Flagged
    // items may show a category of `categories` to be adult only now: then the categories left
    // to show are returned.
    std::optional<ProviderRecords> takeItems(ProviderRecords& items,
                                             const SharedRecords& categories);

private:
    QSet<QString> m_categoryIds;
};
