#pragma once

#include "catalog_rules.h"
#include "category_browser.h"
#include "history_store.h"
#include "own_list_store.h"
#include "provider_page.h"
#include "record_list_model.h"
#include "record_search.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <optional>

class ParentalLock;

// A catalogue page (movies or series): the provider's categories as chips, the items of the
// chosen one as a searchable grid of posters, and what a click on an item opens.
class CatalogScreenState : public ProviderPage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(RecordListModel* categoryModel READ categoryModel CONSTANT)
    Q_PROPERTY(RecordListModel* itemModel READ itemModel CONSTANT)
    // "Continue watching": the movies (or series) left unfinished, the last left first.
    Q_PROPERTY(RecordListModel* continueModel READ continueModel CONSTANT)
    Q_PROPERTY(QString _search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectedCategoryChanged)
    // A "Continue watching" movie the provider no longer offers, opened: its name while the
    // page says so; empty otherwise.
    Q_PROPERTY(QString _goneTitle READ goneTitle NOTIFY goneChanged)
    // The grid's layout (src/models/catalog_rules.h).
    Q_PROPERTY(double _padding READ padding CONSTANT)
    Q_PROPERTY(double _spacing READ spacing CONSTANT)
    Q_PROPERTY(double _tileHeight READ tileHeight CONSTANT)
public:
    // Which items the page lists (the shell makes a movie page and a series page).
    enum Kind { Movie, Series };
    Q_ENUM(Kind)

    explicit CatalogScreenState(QObject* parent = nullptr);
    ~CatalogScreenState() override;

    Kind type() const { return m_type; }
    void setType(Kind type);

    RecordListModel* categoryModel() const { return m_categoryModel; }
    RecordListModel* itemModel() const { return m_itemModel; }
    RecordListModel* continueModel() const { return m_continueModel; }
    // A store of the tests' own; the program uses the run's.
    void setHistoryStore(HistoryStore* history);
    // A lock of the tests' own; the program uses the run's. While it is locked, adult
    // categories and their items are left out of every list and search.
    void setParentalLock(ParentalLock* lock);
    // The user's own lists (hidden categories); tests hand one over their own file.
    void setOwnListStore(OwnListStore* store) { m_ownLists = store; }
    const SharedRecords& categories() const { return m_browser->categories(); }
    const SharedRecords& items() const { return m_browser->items(); }
    const QString& search() const { return m_search; }
    void setSearch(const QString& search);
    const std::optional<QString>& selectedCategoryId() const {
        return m_browser->selectedCategoryId();
    }
    bool allSelected() const { return !selectedCategoryId(); }

    // The page is made: its first load starts without being waited for.
    void componentComplete() override;

    QCoro::Task<> _load();
    // No category: every item.
    QCoro::Task<> _selectCategory(std::optional<QString> categoryId);
    // From the "Continue watching" row, a movie the provider no longer offers does not play:
    // the page says so (goneTitle) and offers to take it off the row.
    QCoro::Task<> _openItem(ProviderRecord item, bool continued = false);
    const QString& goneTitle() const { return m_goneTitle; }
    // Takes the movie that is no longer offered off the row (its place in the history goes).
    QCoro::Task<> _removeGone();
    Q_INVOKABLE void removeGone() { _removeGone(); }
    // Keeps it, and the notice goes.
    Q_INVOKABLE void keepGone();
    // Reads the history again: the row and the cards' progress.
    QCoro::Task<> _loadHistory();

    // What the view's chips, cards and buttons ask for; rows are rows of the models as shown.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void chooseAll();
    Q_INVOKABLE void chooseCategory(int row);
    // Hides the category of the row as shown: it leaves the chips, and its items every list,
    // search and the "Continue watching" row, until shown again on the settings page.
    Q_INVOKABLE void hideCategoryAt(int row);
    QCoro::Task<> _hideCategory(ProviderRecord category);
    // Moves the chip of the row as shown `by` places (-1: to the left): the user's order of the
    // categories, kept; the placed ones come first, the rest as the provider lists them.
    Q_INVOKABLE void moveCategoryAt(int row, int by) { _moveCategory(row, by); }
    QCoro::Task<> _moveCategory(int row, int by);
    // The items whose name holds `query` among all the provider's, without those of categories
    // the user hid or the lock hides: how many, and the first `limit`.
    RecordFinds findItems(const QString& query, int limit);
    Q_INVOKABLE void openItemAt(int row);
    Q_INVOKABLE void openContinueAt(int row);
    Q_INVOKABLE int columnsFor(qreal gridWidth) const;
    Q_INVOKABLE double tileWidthFor(qreal gridWidth) const;
    static double padding() { return catalogPadding; }
    static double spacing() { return catalogSpacing; }
    static double tileHeight() { return catalogTileHeight; }

signals:
    void typeChanged();
    void searchChanged();
    void selectedCategoryChanged();
    void goneChanged();
    // A category moved: its chip is at `row` now.
    void categoryMoved(int row);

private:
    // The shell's two loaders: this catalogue's categories, and the items of one (or all).
    QCoro::Task<ProviderRecords> loadCategories();
    QCoro::Task<ProviderRecords> loadItems(std::optional<QString> categoryId);
    HistoryStore* history() const;
    ParentalLock* lock() const { return m_browser->lock(); }
    // The lock opened or closed: every list is made again.
    void lockChanged();
    QString historyKey(const ProviderRecord& record) const;
    // "movie" or "series": the kind the own lists keep this page's categories under.
    QString kind() const;
    OwnListStore* ownListStore() const { return m_ownLists ? m_ownLists : &OwnListStore::shared(); }
    bool hidden(const ProviderRecord& item) const;
    void showCategories();
    void showItems();
    void takeOwnLists(const OwnLists& lists);
    QCoro::Task<> readOwnLists();
    void ownListsChanged(const QString& account);
    // Matches the hidden categories against the ones just loaded (the provider may have
    // renumbered them).
    QCoro::Task<> rematchOwnLists(SharedRecords categories);
    // A movie left part-seen that the provider renumbered keeps its place in the history (and so
    // in "Continue watching"): found again by its name among `items`, all the movies.
    QCoro::Task<> rematchHistory(SharedRecords items);

    Kind m_type = Movie;
    RecordListModel* m_categoryModel;
    RecordListModel* m_itemModel;
    RecordListModel* m_continueModel;
    SharedRecords m_continue;
    QPointer<HistoryStore> m_history;
    // The share seen of each movie ("movie:<id>") or series ("series:<id>") left unfinished.
    QHash<QString, double> m_progress;
    int m_historyLoad = 0;
    // The categories, the items of the one chosen, and what the lock hides of them.
    CategoryBrowser* m_browser;
    QString m_search;
    QString m_goneTitle;
    QString m_goneItem;                 // its history item ("movie:<id>")
    OwnListStore* m_ownLists = nullptr; // none: the run's
    QSet<QString> m_hiddenCategories;   // ids, of the ones the provider offers
    QStringList m_categoryOrder;        // ids of the categories the user placed, in that order
    // Every item, as the latest list of all brought them (none before one came): what the one
    // search reads whichever category is chosen.
    SharedRecords m_allItems;
    LeftOutPlaces m_searchLeftOut; // of m_allItems, what the user hid
};
