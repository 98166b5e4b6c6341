#pragma once

#include "channel_zap.h"
#include "media_player.h"
#include "provider_record.h"
#include "record_list_model.h"
#include "shared_records.h"
#include "video_controller.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <optional>

class GuideStore;
class PlaybackGate;
class ProviderPage;

// The live page's preview: the channel selected in its list playing small (or waiting for a play
// without autoplay), its short guide and catch-up, and the channel changing of the player page
// opened from it, which it shares with that page. Beneath every player page it falls silent; it
// plays again once that page has closed, on the channel changed to there.
class LivePreview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the live page's")
    Q_PROPERTY(bool hasChannel READ hasChannel NOTIFY channelChanged)
    Q_PROPERTY(QString title READ title NOTIFY channelChanged)
    Q_PROPERTY(QString logo READ logo NOTIFY channelChanged)
    Q_PROPERTY(bool catchupAvailable READ catchupAvailable NOTIFY channelChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
    // Recordings hold every stream the account allows: why nothing plays; empty otherwise. It
    // plays once one is free.
    Q_PROPERTY(QString heldBack READ heldBack NOTIFY waitingChanged)
    Q_PROPERTY(RecordListModel* guideModel READ guideModel CONSTANT)
    // The guide's row of the programme on now (or next): where its list opens.
    Q_PROPERTY(int guideNowRow READ guideNowRow NOTIFY guideChanged)
    Q_PROPERTY(VideoController* video READ video CONSTANT)
public:
    // The page's session, client and playback gate serve its requests.
    LivePreview(ProviderPage* page, MediaPlayerOptions playerOptions);
    ~LivePreview() override;

    const std::optional<ProviderRecord>& channel() const { return m_channel; }
    bool hasChannel() const { return m_channel.has_value(); }
    QString title() const;
    QString logo() const;
    bool catchupAvailable() const;
    bool waiting() const { return m_waiting && m_channel; }
    QString heldBack() const { return m_channel ? m_heldBack : QString(); }
    const SharedRecords& guide() const { return m_guide; }
    int guideNowRow() const { return m_guideNowRow; }
    // The full guide the channels' guides are read from where it has them; none: the run's.
    void setGuideStore(GuideStore* store);
    RecordListModel* guideModel() const { return m_guideModel; }
    MediaPlayer* player() const { return m_player; }
    // Made when a view first asks: a page without a view (as in tests) never waits for a surface.
    VideoController* video();
    ChannelZap* zap() const { return m_zap; }

    // Off: a selected channel shows its logo and name and waits for a play (its button, a
    // second click or Enter, full screen) instead of playing.
    bool autoplay() const { return m_autoplay; }
    void setAutoplay(bool on);
    // Minutes of buffer behind the picture a channel opened from now on gets; 0: none.
    int liveBuffer() const { return m_liveBuffer; }
    void setLiveBuffer(int minutes);
    // The decoder; a change takes effect at once.
    bool hardwareDecoding() const { return m_hardwareDecoding; }
    void setHardwareDecoding(bool on);

    // Previews `channel`: it plays (or waits for a play), and its guide is asked for. Beneath a
    // player page it only becomes the channel played once that page has closed.
    QCoro::Task<> _show(ProviderRecord channel);
    // No channel selected, none in the guide; what plays goes on until stopped.
    void unselect();
    // None selected: nothing plays, no guide, nothing to resume.
    void clear();
    // Falls silent beneath every player page `gate` opens, and plays again after.
    void followPlayerPages(PlaybackGate* gate);
    // Plays the channel that waits for a play.
    QCoro::Task<> _play();
    Q_INVOKABLE void play() { _play(); }
    // Full screen on the channel previewed, changing channels over `list` as shown (`rows`),
    // where it is at `row`.
    QCoro::Task<> _fullScreen(SharedRecords list, std::vector<int> rows, int row);
    QCoro::Task<> _playCatchup(ProviderRecord entry);
    Q_INVOKABLE void playCatchupAt(int row);

signals:
    void channelChanged();
    void waitingChanged();
    void guideChanged();
    // A channel changed to on the player page is back in the preview.
    void returnedTo(const ProviderRecord& channel);

private:
    void setGuide(SharedRecords entries);
    GuideStore* guideStore() const;
    // Reads `channel`'s guide and shows it if that channel is still the one previewed.
    QCoro::Task<> readGuide(ProviderRecord channel);
    void select(std::optional<ProviderRecord> channel);
    QCoro::Task<> pauseForPlayerPage();
    QCoro::Task<> resumeAfterPlayerPage();
    void setHeldBack(const QString& why);
    static QString heldBackText(const QStringList& channels);
    // A scheduled recording of `channel` takes the preview's stream.
    QCoro::Task<> yieldToRecording(QString channel);

    ProviderPage* m_page; // the parent
    MediaPlayer* m_player;
    VideoController* m_video = nullptr;
    ChannelZap* m_zap;
    RecordListModel* m_guideModel;
    std::optional<ProviderRecord> m_channel;
    SharedRecords m_guide;
    int m_guideNowRow = -1;
    QPointer<GuideStore> m_store;
    std::optional<ProviderRecord> m_resumeChannel; // previewed again when a player page closes
    bool m_zapped = false;                         // a channel was changed to on the player page
    bool m_autoplay = true;
    bool m_hardwareDecoding = false;
    int m_liveBuffer = 0;
    bool m_waiting = false;
    QString m_heldBack;
};
