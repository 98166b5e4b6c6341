/*
 * Keeps one growing set of adult category ids and filters records against it. Learning fills the
 * set, from category names or from the categories of flagged items; the hides checks read it, and
 * the drop functions erase by those checks. Learning has to come before dropping, since an
 * unflagged item is hidden only once its category is in the set.
 */
#include "adult_rule.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Whole words only, so that "XXXL" or "Adulting" stay; "18+" may run on ("18+HD").
const QRegularExpression adultWords(
    QStringLiteral(R"((?<![\p{L}\p{N}])(?:(?:adults?|xxx)(?![\p{L}\p{N}])|18\s*\+))"),
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);

// An item's categories: `category_id`, and `category_ids` where the server lists several.
template <typename Visit> bool anyCategory(const ProviderRecord& item, Visit visit) {
    // Visits the ids as text until one visit returns true, so a number and a string id compare
    // alike.
    if (const boost::json::value* id = recordValue(item, "category_id"); id && visit(textForm(*id)))
        return true;
    if (const boost::json::value* ids = recordValue(item, "category_ids"); ids && ids->is_array())
        for (const boost::json::value& id : ids->get_array())
            if (!id.is_null() && visit(textForm(id)))
                return true;
    return false;
}

} // namespace

bool AdultRule::isAdultName(const QString& name) {
    // The match may sit anywhere in the name: "Movies XXX" and "18 +" count, "118+" does not.
    return adultWords.match(name).hasMatch();
}

bool AdultRule::isFlagged(const ProviderRecord& item) {
    const boost::json::value* flag = recordValue(item, "is_adult");
    if (!flag)
        return false;
    const QString text = textForm(*flag);
    return text == u"1" || text == u"true";
}

void AdultRule::addCategories(const ProviderRecords& categories) {
    for (const ProviderRecord& category : categories)
        if (isAdultName(textForm(category, "category_name")))
            m_categoryIds.insert(textForm(category, "category_id"));
}

bool AdultRule::addItems(const ProviderRecords& items) {
    // The set ignores ids it already holds, so its size grows only when a category is new.
    const qsizetype before = m_categoryIds.size();
    for (const ProviderRecord& item : items)
        if (isFlagged(item))
            anyCategory(item, [this](const QString& id) {
                // Returning false keeps the visit going, so each category of a flagged item is
                // learned, not just the first.
                m_categoryIds.insert(id);
                return false;
            });
    return m_categoryIds.size() != before;
}

bool AdultRule::hidesCategory(const ProviderRecord& category) const {
    return m_categoryIds.contains(textForm(category, "category_id")) ||
           isAdultName(textForm(category, "category_name"));
}

bool AdultRule::hidesItem(const ProviderRecord& item) const {
    return isFlagged(item) ||
           anyCategory(item, [this](const QString& id) { return m_categoryIds.contains(id); });
}

void AdultRule::dropHiddenCategories(ProviderRecords& categories) const {
    std::erase_if(categories, [this](const ProviderRecord& c) { return hidesCategory(c); });
}

void AdultRule::dropHiddenItems(ProviderRecords& items) const {
    std::erase_if(items, [this](const ProviderRecord& i) { return hidesItem(i); });
}

std::optional<ProviderRecords> AdultRule::takeItems(ProviderRecords& items,
                                                    const SharedRecords& categories) {
    // Learn first: the next line erases the flagged items. With a flagged and an unflagged item in
    // category 7, 7 is learned and both go.
    const bool learned = addItems(items);
    dropHiddenItems(items);
    if (!learned || !categories)
        return std::nullopt;
    // A copy is filtered, so the shared list keeps all its rows.
    ProviderRecords shown = categories->records;
    dropHiddenCategories(shown);
    return shown;
}
