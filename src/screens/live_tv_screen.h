#pragma once

#include "category_browser.h"
#include "favorite_store.h"
#include "last_channel_store.h"
#include "live_preview.h"
#include "own_list_store.h"
#include "provider_page.h"
#include "record_list_model.h"
#include "record_search.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <optional>

class ParentalLock;

// The live TV page: categories, the channels of the chosen category (or all, or the
// favourites), and the preview of the channel selected (see LivePreview), with full screen.
// Lists are never changed in place: each change assigns a new shared list.
class LiveTvScreenState : public ProviderPage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* categoryModel READ categoryModel CONSTANT)
    Q_PROPERTY(RecordListModel* channelModel READ channelModel CONSTANT)
    Q_PROPERTY(LivePreview* preview READ preview CONSTANT)
    Q_PROPERTY(QString _categoryQuery READ categoryQuery WRITE setCategoryQuery NOTIFY
                   categoryQueryChanged)
    Q_PROPERTY(
        QString _channelQuery READ channelQuery WRITE setChannelQuery NOTIFY channelQueryChanged)
    // Which list shows: all channels, a category's, the favourites or a group (its name; empty
    // while none shows).
    Q_PROPERTY(bool _showingFavorites READ showingFavorites NOTIFY listShownChanged)
    Q_PROPERTY(QString shownGroup READ shownGroup NOTIFY listShownChanged)
    // The user's groups of channels, in the order made: {name, count}. The count, as the
    // favourites', holds those the provider offers no more.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)
    // Favorites or a group shows: the user's own order stands for the provider's, and a channel
    // can be moved in it.
    Q_PROPERTY(bool ownListShown READ ownListShown NOTIFY listShownChanged)
    Q_PROPERTY(bool allChannelsSelected READ allChannelsSelected NOTIFY listShownChanged)
    Q_PROPERTY(int favoriteCount READ favoriteCount NOTIFY favoritesChanged)
    // How the list shown is sorted: "provider" (the provider's order), "number" or "name"; the
    // user's choice, kept per list (all, Favorites, each category) with the own lists.
    Q_PROPERTY(QString channelSort READ channelSort NOTIFY channelSortChanged)
    Q_PROPERTY(
        bool hardwareDecoding READ hardwareDecoding WRITE setHardwareDecoding NOTIFY inputsChanged)
    Q_PROPERTY(bool autoplay READ autoplay WRITE setAutoplay NOTIFY inputsChanged)
    // Minutes of the live TV buffer the preview's channels get (0: none).
    Q_PROPERTY(int liveBuffer READ liveBuffer WRITE setLiveBuffer NOTIFY inputsChanged)
    // The page opens on the channel watched last, in its list, once the lists are in.
    Q_PROPERTY(bool startWithLastChannel READ startWithLastChannel WRITE setStartWithLastChannel
                   NOTIFY inputsChanged)
public:
    explicit LiveTvScreenState(QObject* parent = nullptr);
    // Tests choose the preview player's options (no sound card, no picture).
    explicit LiveTvScreenState(MediaPlayerOptions playerOptions, QObject* parent = nullptr);
    ~LiveTvScreenState() override;

    // The favourites' store; tests hand one over their own preference file.
    void setFavoriteStore(FavoriteStore store) { m_favoriteStore = store; }
    // The user's own lists (hidden channels and categories); tests hand one over their own file.
    void setOwnListStore(OwnListStore* store) { m_ownLists = store; }
    // Where the channel watched last is kept; tests hand one over their own preference file.
    void setLastChannelStore(LastChannelStore store) { m_lastChannelStore = store; }
    // A lock of the tests' own; the program uses the run's. While it is locked, adult
    // categories and their channels are left out of every list, search and favourite.
    void setParentalLock(ParentalLock* lock);

    RecordListModel* categoryModel() const { return m_categoryModel; }
    RecordListModel* channelModel() const { return m_channelModel; }
    LivePreview* preview() const { return m_preview; }

    const SharedRecords& categories() const { return m_browser->categories(); }
    const SharedRecords& channels() const { return m_channels; }
    const SharedRecords& allChannels() const { return m_allChannels; }
    const QSet<QString>& favoriteKeys() const { return m_favoriteKeys; }
    // None while the favourites show.
    std::optional<QString> selectedCategoryId() const {
        return ownListShown() ? std::nullopt : m_browser->selectedCategoryId();
    }
    const QString& categoryQuery() const { return m_categoryQuery; }
    void setCategoryQuery(const QString& query);
    const QString& channelQuery() const { return m_channelQuery; }
    void setChannelQuery(const QString& query);
    bool showingFavorites() const { return m_showingFavorites; }
    const QString& shownGroup() const { return m_shownGroup; }
    bool allChannelsSelected() const { return !ownListShown() && !m_browser->selectedCategoryId(); }
    QVariantList groups() const;
    int favoriteCount() const { return int(m_favoriteKeys.size()); }
    // The user hid the channel, or its category (the own lists): it is in no list or search.
    bool hidden(const ProviderRecord& channel) const;
    // The key the own lists keep the sort of the list shown under.
    QString listKey() const;
    // The preview's: see LivePreview.
    bool autoplay() const { return m_preview->autoplay(); }
    void setAutoplay(bool on);
    bool hardwareDecoding() const { return m_preview->hardwareDecoding(); }
    void setHardwareDecoding(bool on);
    int liveBuffer() const { return m_preview->liveBuffer(); }
    void setLiveBuffer(int minutes);
    bool startWithLastChannel() const { return m_startWithLastChannel; }
    void setStartWithLastChannel(bool on);

    // The page is shown: starts the initial load without waiting for it.
    void componentComplete() override;

    QCoro::Task<> _loadInitial();
    // No category: every channel.
    QCoro::Task<> _selectCategory(std::optional<QString> categoryId);
    void _showFavorites();
    // Shows the group of that name (the user's own list of channels).
    void _showGroup(QString name);
    // Puts `channel` in the group of that name (case aside), made at the end of the groups when
    // there is none; a name of spaces alone is none.
    QCoro::Task<> _addToGroup(ProviderRecord channel, QString name);
    QCoro::Task<> _removeFromGroup(ProviderRecord channel, QString name);
    // The group goes, not its channels; shown, all channels show instead.
    QCoro::Task<> _deleteGroup(QString name);
    // Moves `channel` in the favourites or the group shown to the place of the one `by` rows
    // away in the list as shown (which is in the user's order then).
    QCoro::Task<> _moveInOwnList(ProviderRecord channel, int by);
    QCoro::Task<> _toggleFavorite(ProviderRecord channel);
    // Leaves the channel, or the category and its channels, out of every list and search of the
    // page, and out of changing channels, until shown again on the settings page.
    QCoro::Task<> _hideChannel(ProviderRecord channel);
    QCoro::Task<> _hideCategory(ProviderRecord category);
    // Selects `channel` in the list and previews it.
    QCoro::Task<> _preview(ProviderRecord channel);
    // Full screen on the channel previewed, changing channels over the list as shown.
    QCoro::Task<> _fullScreen();
    // The whole preview, then full screen on the channel selected by then.
    QCoro::Task<> _previewThenFullScreen(ProviderRecord channel);
    // The channels whose name holds `query` among all the provider's, without what the user hid
    // or the lock hides: how many, and the first `limit`.
    RecordFinds findChannels(const QString& query, int limit);
    // Previews `channel`, found elsewhere (the one search), as a click in the list would, with
    // the list showing it: one without it gives way to all channels, a search to none.
    QCoro::Task<> _showChannel(ProviderRecord channel);
    // The channel of a reminder's Watch (by its stream id), full screen; a player page open
    // closes first. A channel no longer listed opens nothing.
    QCoro::Task<> _watchReminded(QString channelId);

    static QString favoriteKey(const ProviderRecord& channel);

    // What the view's rows and buttons ask for; rows are rows of the models as shown.
    Q_INVOKABLE void chooseAllChannels();
    Q_INVOKABLE void chooseFavorites();
    Q_INVOKABLE void chooseGroup(const QString& name) { _showGroup(name); }
    // On the rows of the list as shown.
    Q_INVOKABLE void addToGroupAt(int row, const QString& name);
    Q_INVOKABLE void removeFromGroupAt(int row);
    Q_INVOKABLE void deleteGroup(const QString& name) { _deleteGroup(name); }
    // Whether the row of the list as shown can move `by` rows: an own list in its own order,
    // no search.
    Q_INVOKABLE bool canMoveAt(int row, int by) const;
    Q_INVOKABLE void moveAt(int row, int by);
    Q_INVOKABLE void chooseCategory(int row);
    Q_INVOKABLE void clickChannel(int row);
    Q_INVOKABLE void longPressChannel(int row);
    Q_INVOKABLE void toggleFavoriteAt(int row);
    Q_INVOKABLE bool isFavoriteAt(int row) const;
    Q_INVOKABLE void hideChannelAt(int row);
    Q_INVOKABLE void hideCategoryAt(int row);
    // Moves the category of the row as shown `by` places (-1 up, 1 down) in the user's order,
    // kept with the own lists; the categories not placed follow in the provider's order.
    Q_INVOKABLE void moveCategoryAt(int row, int by);
    QString channelSort() const;
    Q_INVOKABLE void sortChannels(const QString& sort);
    QCoro::Task<> _sortChannels(QString sort);
    QCoro::Task<> _moveCategory(int row, int by) { return _placeCategory(row, row + by); }
    // The category of `row` as shown goes to the place `to` (dropped there), the others between
    // making way.
    Q_INVOKABLE void placeCategoryAt(int row, int to) { _placeCategory(row, to); }
    QCoro::Task<> _placeCategory(int row, int to);
    Q_INVOKABLE void fullScreen();

signals:
    void categoryQueryChanged();
    void channelQueryChanged();
    void listShownChanged();
    void favoritesChanged();
    void groupsChanged();
    // A channel moved in the own list shown: it is at `row` now.
    void channelMoved(int row);
    // What `hidden` says of some channel changed.
    void hiddenChanged();
    // A category moved: it is now at `row` of the list as shown.
    void categoryMoved(int row);
    void channelSortChanged();
    // The channel changed to on the player page is back in the preview, or the page opened on
    // the channel watched last: the list shows `row`.
    void returnedTo(int row);

private:
    // The channel's row in the list as shown; -1 when it is not in it.
    int rowOf(const ProviderRecord& channel) const;
    void setChannels(SharedRecords channels);
    void setCategories(SharedRecords categories);
    // The account's own lists as the store gave them last: the lists shown follow.
    void takeOwnLists(OwnLists lists);
    // Reads them again (another page changed them), or matches them against the channels and
    // categories just loaded when the provider may have renumbered them.
    QCoro::Task<> readOwnLists();
    void ownListsChanged(const QString& account);
    QCoro::Task<> rematchOwnLists(SharedRecords channels, SharedRecords categories);
    // Applies `change` to the account's lists as stored and shows what results. Throws
    // OwnListFailure as the store does.
    QCoro::Task<> changeOwnLists(OwnListStore::Change change);
    QCoro::Task<> hide(bool category, ProviderRecord record);
    OwnListStore* ownListStore() const { return m_ownLists ? m_ownLists : &OwnListStore::shared(); }
    SharedRecords favoriteChannels() const;
    SharedRecords groupChannels(const QString& name) const;

public:
    // The favourites or a group show, not the browser's list.
    bool ownListShown() const { return m_showingFavorites || !m_shownGroup.isEmpty(); }

private:
    // The channels of `ids`, in that order (a channel the provider lists twice under one id, both).
    SharedRecords channelsOf(const QStringList& ids) const;
    SharedRecords ownListChannels() const {
        return m_showingFavorites ? favoriteChannels() : groupChannels(m_shownGroup);
    }
    void navigatorSet() override;
    QCoro::Task<ProviderRecords> loadCategories();
    QCoro::Task<ProviderRecords> loadChannels(std::optional<QString> categoryId);
    // The lock opened or closed: the lists are made again from all channels, and nothing the
    // lock now hides stays selected, playing or listed meanwhile.
    void lockChanged();
    // Keeps `channel`, watched from the list shown, as the one watched last.
    QCoro::Task<> rememberChannel(ProviderRecord channel);
    // Previews the channel watched last in its list, unless it is gone, the lock hides it or
    // the user chose something before it was found.
    QCoro::Task<> openLastChannel();
    // Nothing previewed and the list the page opened with: the user has not chosen yet.
    bool untouched() const;

    FavoriteStore m_favoriteStore;
    LastChannelStore m_lastChannelStore;
    bool m_startWithLastChannel = false;
    bool m_lastChannelTried = false; // once per page: at its first lists
    RecordListModel* m_categoryModel;
    RecordListModel* m_channelModel;
    LivePreview* m_preview;
    // The categories, the channels of the one chosen (or all), and what the lock hides of them;
    // the channel list shows them unless the favourites show.
    CategoryBrowser* m_browser;

    // The list shown: the browser's channels or the favourites.
    SharedRecords m_channels;
    // All channels, as the first load brought them: the favourites are made from them.
    SharedRecords m_allChannels;
    QSet<QString> m_favoriteKeys; // "live:" and the id, of every favourite (offered or not)
    QStringList m_favoriteOrder;  // the ids, in the user's order (none before they are adopted)
    // The favourites as marked before the own lists (the preferences' keys): shown until the
    // account's lists have taken them in.
    QStringList m_legacyFavorites;
    bool m_favoritesAdopted = false;
    OwnListStore* m_ownLists = nullptr;                 // none: the run's
    QSet<QString> m_hiddenChannels, m_hiddenCategories; // ids, of the entries the provider offers
    QStringList m_categoryOrder;     // ids of the categories the user placed, in that order
    QHash<QString, QString> m_sorts; // the own lists' sorts: a list's key → its sort
    LeftOutPlaces m_searchLeftOut;   // of all channels, what the user hid
    QString m_categoryQuery;
    QString m_channelQuery;
    bool m_showingFavorites = false;
    struct Group {
        QString name;
        QStringList ids; // of the channels the provider offers, in the user's order
        int count = 0;
        bool operator==(const Group&) const = default;
    };
    QList<Group> m_groups; // as the own lists last said
    QString m_shownGroup;
};
