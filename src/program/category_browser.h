#pragma once

#include "adult_rule.h"
#include "provider_record.h"
#include "record_search.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ParentalLock;

// What the live page and the catalogue pages share of browsing a catalogue: its categories, the
// items of the category chosen (or of all), the choice, the parental lock and what it hides
// while locked. Of several loads under way only the latest shows. The page gives the two
// loaders (its client's calls), owns the models that show the lists, and follows the signals;
// whatever else it loads alongside (favourites, history) stays its own.
class CategoryBrowser : public QObject {
    Q_OBJECT
public:
    using CategoryLoader = std::function<QCoro::Task<ProviderRecords>()>;
    // No category: every item.
    using ItemLoader = std::function<QCoro::Task<ProviderRecords>(std::optional<QString>)>;

    // How a page's first load asks: everything at once (the quickest start), or the items only
    // once the categories came, of the category chosen by then.
    enum class Start { Together, CategoriesFirst };

    // What a first load (or refresh) brought, not shown yet: the page may wait for its own
    // answers before it shows it, and put its own failure in.
    struct Answer {
        ProviderRecords categories;
        SharedRecords items;
        // The lock was closed when it was asked: what it hides is gone from both lists.
        bool hiding = false;
        std::optional<QString> failure;

    private:
        friend class CategoryBrowser;
        int load = 0;
        int itemsLoad = 0;
    };

    // How a load ended for the page's busy state.
    struct End {
        // No later load or choice began: the busy state ends with this load.
        bool latest = false;
        std::optional<QString> failure;
    };

    // A choice made, whose items are still to be asked for.
    struct Choice {
        std::optional<QString> categoryId;

    private:
        friend class CategoryBrowser;
        int itemsLoad = 0;
    };

    // `itemText` is what the item search reads; `categoryText` the category search's (none:
    // categories are only shown, not searched).
    CategoryBrowser(CategoryLoader categories, ItemLoader items, RecordText itemText,
                    RecordText categoryText, QObject* parent);
    ~CategoryBrowser() override;

    // A lock of the tests' own; the program uses the run's (see ParentalLock::shared).
    void setParentalLock(ParentalLock* lock);
    bool hasParentalLock() const { return !m_lock.isNull(); }
    ParentalLock* lock() const;

    // None before the first load shows; empty while a closed lock waits for it.
    const SharedRecords& categories() const { return m_categories; }
    const SharedRecords& items() const { return m_items; }
    const std::optional<QString>& selectedCategoryId() const { return m_selectedCategoryId; }
    bool isChosen(const ProviderRecord& category) const;
    // While locked, whether `item` is left out: an item of an adult category, a flagged one, or
    // any before the categories of this lock state have shown.
    bool hides(const ProviderRecord& item) const;

    // Asks for the categories and the items of the category chosen, learns what the lock hides
    // from both answers and leaves it out of them. A failure is in the answer, never thrown.
    QCoro::Task<Answer> load(Start start);
    // Shows what `answer` brought unless a later first load (or a lock change) began: the
    // categories, and the items too unless a later choice began.
    End show(Answer answer);
    // Whether show(answer) would show its categories.
    bool isLatest(const Answer& answer) const;

    // Chooses a category (none: all): the choice is at once, and an earlier choice's answer
    // no longer shows.
    Choice choose(std::optional<QString> categoryId);
    // Asks for the items of `choice` unless a later one began meanwhile, and shows them unless
    // one began before they came. An item flagged adult in the answer makes its category adult.
    QCoro::Task<End> loadItems(Choice choice);

signals:
    // The lock opened or closed. The choice is back to all and, locked, both lists are empty
    // until the page loads again; answers asked for before show nothing. Comes before the
    // choice and the lists say that they changed.
    void lockChanged();
    void selectionChanged();
    void categoriesChanged();
    void itemsChanged();

private:
    void followLock();
    void setCategories(ProviderRecords categories);
    void setItems(SharedRecords items);

    CategoryLoader m_loadCategories;
    ItemLoader m_loadItems;
    RecordText m_itemText;
    RecordText m_categoryText;
    QPointer<ParentalLock> m_lock;
    // While locked, what the answers since the lock last changed say is adult.
    AdultRule m_adult;
    bool m_categoriesKnown = false;

    SharedRecords m_categories;
    SharedRecords m_items;
    std::optional<QString> m_selectedCategoryId;

    // The latest first load and the latest items load (a choice, or a first load's items): an
    // answer shows only while it is the latest of its kind.
    int m_load = 0;
    int m_itemsLoad = 0;
};
