/*
 * Loads a catalogue's categories and items through the two functions it was given and publishes
 * them as shared record lists, filtered while the parental lock is closed. A first load runs in
 * two steps: load() gathers an Answer without touching the lists, and show() later publishes it. A
 * category change runs through choose(), whose Choice goes to loadItems(), which fetches and
 * publishes in one go. Two counters tie these paths together: each request carries the numbers it
 * began with, and a mismatch on return means its result is outdated.
 */
#include "category_browser.h"

#include "failures.h"
#include "parental_lock.h"
#include "shared_records.h"

CategoryBrowser::CategoryBrowser(CategoryLoader categories, ItemLoader items, RecordText itemText,
                                 RecordText categoryText, QObject* parent)
    : QObject(parent), m_loadCategories(std::move(categories)), m_loadItems(std::move(items)),
      m_itemText(itemText), m_categoryText(categoryText) {}

CategoryBrowser::~CategoryBrowser() {
    replaceRecords(m_items, {});
}

void CategoryBrowser::setParentalLock(ParentalLock* lock) {
    // Without this, a lock that was replaced but still lives would go on resetting the lists.
    if (m_lock)
        disconnect(m_lock, nullptr, this, nullptr);
    m_lock = lock;
    connect(lock, &ParentalLock::lockChanged, this, &CategoryBrowser::followLock);
}

ParentalLock* CategoryBrowser::lock() const {
    return m_lock ? m_lock.data() : ParentalLock::shared();
}

bool CategoryBrowser::isChosen(const ProviderRecord& category) const {
    // With no choice made (all items shown) this is false for every category.
    return m_selectedCategoryId && *m_selectedCategoryId == textForm(category, "category_id");
}

bool CategoryBrowser::hides(const ProviderRecord& item) const {
    return !m_categoriesKnown || m_adult.hidesItem(item);
}

// The categories change with the lock, so the choice goes back to all; locked, nothing that the
// lists showed stays while they are asked for again.
void CategoryBrowser::followLock() {
    m_adult = {};
    m_categoriesKnown = false;
    // Raising both counters outdates every request under way: an Answer that began as load 3 finds
    // 4 here and show() leaves the lists alone.
    ++m_load;
    ++m_itemsLoad;
    m_selectedCategoryId.reset();
    // Read once, so that both blocks below agree even if a slot of these signals turns the lock.
    const bool locked = lock()->locked();
    if (locked) {
        const SharedRecords none = std::make_shared<const SearchableRecords>(ProviderRecords{});
        m_categories = none;
        replaceRecords(m_items, none);
    }
    emit lockChanged();
    emit selectionChanged();
    if (locked) {
        emit categoriesChanged();
        emit itemsChanged();
    }
}

void CategoryBrowser::setCategories(ProviderRecords categories) {
    m_categories =
        m_categoryText
            ? std::make_shared<const SearchableRecords>(std::move(categories), m_categoryText)
            : std::make_shared<const SearchableRecords>(std::move(categories));
    emit categoriesChanged();
}

void CategoryBrowser::setItems(SharedRecords items) {
    replaceRecords(m_items, std::move(items));
    emit itemsChanged();
}

QCoro::Task<CategoryBrowser::Answer> CategoryBrowser::load(Start start) {
    QPointer<CategoryBrowser> self(this);
    Answer answer;
    answer.load = ++m_load;
    answer.itemsLoad = ++m_itemsLoad;
    try {
        ProviderRecords itemList;
        if (start == Start::Together) {
            // All start at once; the answers are taken in order.
            auto lockRead = lock()->lockedNow();
            auto categoriesAnswer = m_loadCategories();
            auto itemsAnswer = m_loadItems(m_selectedCategoryId);
            // No member is used between these awaits, so the one check of self after the branch is
            // enough.
            answer.hiding = co_await std::move(lockRead);
            answer.categories = co_await std::move(categoriesAnswer);
            itemList = co_await std::move(itemsAnswer);
        } else {
            answer.hiding = co_await lock()->lockedNow();
            if (!self)
                co_return answer;
            answer.categories = co_await m_loadCategories();
            if (!self)
                co_return answer;
            itemList = co_await m_loadItems(m_selectedCategoryId);
        }
        if (!self)
            co_return answer;
        // What is learned stays until the lock changes: a category found adult by the items a
        // choice brought meanwhile is not shown again by this answer. The categories are left
        // out when shown, by all that is known by then.
        if (answer.hiding && answer.load == m_load) {
            // The rule takes in both answers before it filters, so that the filtering can use what
            // either of them told.
            m_adult.addCategories(answer.categories);
            m_adult.addItems(itemList);
            m_adult.dropHiddenItems(itemList);
        }
        // Only locals are used once this await resumes, so self needs no further check.
        answer.items = co_await searchableRecords(std::move(itemList), m_itemText);
    } catch (const std::exception& error) {
        answer.failure = failureText(error);
    }
    co_return answer;
}

bool CategoryBrowser::isLatest(const Answer& answer) const {
    return !answer.failure && answer.load == m_load;
}

CategoryBrowser::End CategoryBrowser::show(Answer answer) {
    // Worked out before the early return: a failed load that is still the newest reports latest
    // with its failure, and the lists stay as they were.
    const End end{.latest = answer.itemsLoad == m_itemsLoad, .failure = answer.failure};
    if (!isLatest(answer))
        return end;
    if (answer.hiding)
        m_adult.dropHiddenCategories(answer.categories);
    // Set before the signals go out, since hides() answers true for everything until then.
    m_categoriesKnown = true;
    setCategories(std::move(answer.categories));
    if (end.latest)
        setItems(std::move(answer.items));
    return end;
}

CategoryBrowser::Choice CategoryBrowser::choose(std::optional<QString> categoryId) {
    m_selectedCategoryId = std::move(categoryId);
    Choice choice;
    choice.categoryId = m_selectedCategoryId;
    // Only the items counter moves. If a load began as 1 and 1, a choice makes the items counter
    // 2: show() then still publishes that load's categories but not its items.
    choice.itemsLoad = ++m_itemsLoad;
    emit selectionChanged();
    return choice;
}

QCoro::Task<CategoryBrowser::End> CategoryBrowser::loadItems(Choice choice) {
    QPointer<CategoryBrowser> self(this);
    if (choice.itemsLoad != m_itemsLoad)
        co_return End{}; // a later choice asks for its own list
    SharedRecords items;
    std::optional<QString> failure;
    try {
        ProviderRecords answer = co_await m_loadItems(choice.categoryId);
        if (!self)
            co_return End{};
        const bool hiding = co_await lock()->lockedNow();
        if (!self)
            co_return End{};
        // This comes before the check for a later choice, so even an outdated answer adds to the
        // rule and may change the categories; only its items are dropped.
        if (hiding)
            if (auto shown = m_adult.takeItems(answer, m_categories))
                setCategories(std::move(*shown));
        items = co_await searchableRecords(std::move(answer), m_itemText);
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    // An outdated request ends silently, its failure included, as the later one reports for
    // itself.
    if (!self || choice.itemsLoad != m_itemsLoad)
        co_return End{};
    if (!failure)
        setItems(std::move(items));
    co_return End{.latest = true, .failure = failure};
}
