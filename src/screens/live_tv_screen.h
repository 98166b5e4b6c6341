#pragma once

#include "adult_rule.h"
#include "channel_zap.h"
#include "favorite_store.h"
#include "media_player.h"
#include "provider_page.h"
#include "record_list_model.h"
#include "record_search.h"
#include "video_controller.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <optional>

class ParentalLock;

// The live TV page: categories, the channels of the chosen category (or all, or the
// favourites), a preview player with the selected channel's guide, full screen and catch-up.
// Lists are never changed in place: each change assigns a new shared list.
class LiveTvScreenState : public ProviderPage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* categoryModel READ categoryModel CONSTANT)
    Q_PROPERTY(RecordListModel* channelModel READ channelModel CONSTANT)
    Q_PROPERTY(RecordListModel* guideModel READ guideModel CONSTANT)
    Q_PROPERTY(QString _categoryQuery READ categoryQuery WRITE setCategoryQuery NOTIFY changed)
    Q_PROPERTY(QString _channelQuery READ channelQuery WRITE setChannelQuery NOTIFY changed)
    Q_PROPERTY(bool _showingFavorites READ showingFavorites NOTIFY changed)
    Q_PROPERTY(bool allChannelsSelected READ allChannelsSelected NOTIFY changed)
    Q_PROPERTY(int favoriteCount READ favoriteCount NOTIFY changed)
    Q_PROPERTY(bool hasSelectedChannel READ hasSelectedChannel NOTIFY changed)
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY changed)
    Q_PROPERTY(bool catchupAvailable READ catchupAvailable NOTIFY changed)
    Q_PROPERTY(
        bool hardwareDecoding READ hardwareDecoding WRITE setHardwareDecoding NOTIFY inputsChanged)
    Q_PROPERTY(bool autoplay READ autoplay WRITE setAutoplay NOTIFY inputsChanged)
    Q_PROPERTY(bool _previewWaiting READ previewWaiting NOTIFY changed)
    Q_PROPERTY(QString _previewLogo READ previewLogo NOTIFY changed)
    Q_PROPERTY(MediaPlayer* _previewPlayer READ previewPlayer CONSTANT)
    Q_PROPERTY(VideoController* _video READ video CONSTANT)
public:
    explicit LiveTvScreenState(QObject* parent = nullptr);
    // Tests choose the preview player's options (no sound card, no picture).
    explicit LiveTvScreenState(MediaPlayerOptions playerOptions, QObject* parent = nullptr);
    ~LiveTvScreenState() override;

    // The favourites' store; tests hand one over their own preference file.
    void setFavoriteStore(FavoriteStore store) { m_favoriteStore = store; }
    // A lock of the tests' own; the program uses the run's. While it is locked, adult
    // categories and their channels are left out of every list, search and favourite.
    void setParentalLock(ParentalLock* lock);

    RecordListModel* categoryModel() const { return m_categoryModel; }
    RecordListModel* channelModel() const { return m_channelModel; }
    RecordListModel* guideModel() const { return m_guideModel; }

    const SharedRecords& categories() const { return m_categories; }
    const SharedRecords& channels() const { return m_channels; }
    const SharedRecords& allChannels() const { return m_allChannels; }
    const SharedRecords& epg() const { return m_epg; }
    const QSet<QString>& favoriteKeys() const { return m_favoriteKeys; }
    const std::optional<QString>& selectedCategoryId() const { return m_selectedCategoryId; }
    const std::optional<ProviderRecord>& selectedChannel() const { return m_selectedChannel; }
    const QString& categoryQuery() const { return m_categoryQuery; }
    void setCategoryQuery(const QString& query);
    const QString& channelQuery() const { return m_channelQuery; }
    void setChannelQuery(const QString& query);
    bool showingFavorites() const { return m_showingFavorites; }
    bool allChannelsSelected() const { return !m_selectedCategoryId && !m_showingFavorites; }
    int favoriteCount() const { return int(m_favoriteKeys.size()); }
    bool hasSelectedChannel() const { return m_selectedChannel.has_value(); }
    QString previewTitle() const;
    bool catchupAvailable() const;
    MediaPlayer* previewPlayer() const { return m_previewPlayer; }
    // Off: a selected channel shows its logo and name and waits for a play (its button, a
    // second click or Enter, full screen) instead of playing.
    bool autoplay() const { return m_autoplay; }
    void setAutoplay(bool on);
    bool previewWaiting() const { return m_previewWaiting && m_selectedChannel; }
    QString previewLogo() const;
    // Plays the selected channel that waits for it.
    QCoro::Task<> _playPreview();
    Q_INVOKABLE void playPreview() { _playPreview(); }
    // The preview's decoder; a change takes effect at once.
    bool hardwareDecoding() const { return m_hardwareDecoding; }
    void setHardwareDecoding(bool on);
    // Made when a view first asks: a page without a view (as in tests) never waits for a surface.
    VideoController* video();

    // The page is shown: starts the initial load without waiting for it.
    void componentComplete() override;

    QCoro::Task<> _loadInitial();
    // No category: every channel.
    QCoro::Task<> _selectCategory(std::optional<QString> categoryId);
    void _showFavorites();
    QCoro::Task<> _toggleFavorite(ProviderRecord channel);
    QCoro::Task<> _preview(ProviderRecord channel);
    QCoro::Task<> _fullScreen();
    QCoro::Task<> _playCatchup(ProviderRecord entry);
    // The whole preview, then full screen on the channel selected by then.
    QCoro::Task<> _previewThenFullScreen(ProviderRecord channel);

    // A guide title: the provider's Base64 of UTF-8 text decoded, or the text form unchanged
    // when it is not exactly that.
    static QString _decode(const boost::json::value* value);
    static QString favoriteKey(const ProviderRecord& channel);

    // What the view's rows and buttons ask for; rows are rows of the models as shown.
    Q_INVOKABLE void chooseAllChannels();
    Q_INVOKABLE void chooseFavorites();
    Q_INVOKABLE void chooseCategory(int row);
    Q_INVOKABLE void clickChannel(int row);
    Q_INVOKABLE void longPressChannel(int row);
    Q_INVOKABLE void toggleFavoriteAt(int row);
    Q_INVOKABLE bool isFavoriteAt(int row) const;
    Q_INVOKABLE void fullScreen();
    Q_INVOKABLE void playCatchupAt(int row);

signals:
    // One state change of the page: every shown value may have changed.
    void changed();
    // The channel changed to on the player page is back in the preview: the list shows `row`.
    void returnedTo(int row);

private:
    // The channel's row in the list as shown; -1 when it is not in it.
    int rowOf(const ProviderRecord& channel) const;
    void setChannels(SharedRecords channels);
    void setEpg(SharedRecords entries);
    void selectChannel(std::optional<ProviderRecord> channel);
    SharedRecords favoriteChannels() const;
    // A channel changed to on the player page plays there, and is the one previewed after.
    void zapTo(const ProviderRecord& channel);
    // The short guide of a channel changed to, for the player page's info bar.
    QCoro::Task<> loadZapGuide(ProviderRecord channel);
    void navigatorSet() override;
    QCoro::Task<> pauseForPlayerPage();
    ParentalLock* lock() const;
    // The lock opened or closed: the lists are made again from all channels, and nothing the
    // lock now hides stays selected, playing or listed meanwhile.
    void lockChanged();
    QCoro::Task<> resumeAfterPlayerPage();

    FavoriteStore m_favoriteStore;
    QPointer<ParentalLock> m_lock;
    // While locked, what the categories and channels loaded say is adult.
    AdultRule m_adult;
    int m_lockChange = 0;
    MediaPlayer* m_previewPlayer;
    bool m_hardwareDecoding = false;
    bool m_autoplay = true;
    bool m_previewWaiting = false;
    VideoController* m_video = nullptr;
    RecordListModel* m_categoryModel;
    RecordListModel* m_channelModel;
    RecordListModel* m_guideModel;

    SharedRecords m_categories;
    SharedRecords m_channels;
    ChannelZap* m_zap;
    bool m_zapped = false; // a channel was changed to on the player page
    SharedRecords m_allChannels;
    SharedRecords m_epg;
    QSet<QString> m_favoriteKeys;
    std::optional<QString> m_selectedCategoryId;
    std::optional<ProviderRecord> m_selectedChannel;
    std::optional<ProviderRecord> m_resumeChannel; // previewed again when a player page closes
    QString m_categoryQuery;
    QString m_channelQuery;
    bool m_showingFavorites = false;

    // Only the latest choice is applied: a channel answer applies when no later channel load
    // began, and fills the channel list when the mode has not changed since it was asked for.
    int m_channelLoad = 0;
    int m_modeChange = 0;
};
