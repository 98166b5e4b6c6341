#pragma once

#include "record_search.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// What the channel changing needs of the provider: a channel's address, and its guide.
class ChannelTuner {
public:
    virtual ~ChannelTuner() = default;
    // The address `channel` plays from; none when the account makes no address.
    virtual std::optional<QUrl> address(const ProviderRecord& channel) const = 0;
    // The channel's guide, from the programme on now (with an archive's past ones before it)
    // to the next few; a failure throws. The zap keeps its tuner alive until the answer has
    // come, even past its own end.
    virtual QCoro::Task<ProviderRecords> guide(ProviderRecord channel) = 0;
    // The catch-up address of `entry`, a programme of the channel's guide that has begun; none
    // when the account makes none.
    virtual std::optional<QUrl> catchup(const ProviderRecord& channel,
                                        const ProviderRecord& entry) const {
        (void)channel, (void)entry;
        return std::nullopt;
    }
    // The zone the guide's times without one are read in.
    virtual QTimeZone zone() const { return QTimeZone::systemTimeZone(); }
    // Whose channels these are: the user name at the server, never the password.
    virtual QString account() const { return {}; }
};

// Changing channels the way a TV set does, over the list a live channel was opened from: the
// neighbours (wrapping at the ends), the channel watched before, and a channel by its provider
// number typed as digits. What is shown follows every press at once; what plays follows only
// the channel the user settles on, so that a held key never opens the channels it passes. Its
// tuner makes the address that channel plays from and reads the guides the info bar shows.
class ChannelZap : public QObject {
    Q_OBJECT
public:
    // How long the user must rest on a channel before it plays.
    static constexpr std::chrono::milliseconds settleTime{300};
    // How long after the last digit a typed number tunes by itself.
    static constexpr std::chrono::milliseconds numberTime{1500};
    static constexpr std::chrono::milliseconds noticeTime{3000};
    // A guide older than this is asked for again when its channel is settled on or the
    // info bar is asked for: it covers only the next few programmes.
    static constexpr std::chrono::minutes guideAge{30};

    explicit ChannelZap(QObject* parent = nullptr);

    // Makes the channels settled on into addresses and fetches their guides. Without one nothing
    // plays and no guide is asked for.
    void setTuner(std::shared_ptr<ChannelTuner> tuner) { m_tuner = std::move(tuner); }
    ChannelTuner* tuner() const { return m_tuner.get(); }

    // The list as it was shown (`rows`: the places in `list` of the rows shown, in order) and the
    // place among the rows of the channel playing now. A place outside the rows starts with no
    // channel.
    void start(SharedRecords list, std::vector<int> rows, int playing);

    // The channel the user is on: the one the info bar shows. Null before any.
    const ProviderRecord* shown() const;
    // The channel playing, or asked to play. Null before any.
    const ProviderRecord* playing() const;
    int count() const { return int(m_rows.size()); }
    // The list changed over and the places in it of its rows, in order.
    const SharedRecords& list() const { return m_list; }
    const std::vector<int>& rows() const { return m_rows; }
    int shownRow() const { return m_shown; }
    int playingRow() const { return m_playing; }

    // To the neighbour `by` rows on (negative: back), wrapping at the ends.
    void step(int by);
    // To the channel played before the one playing; again returns.
    void toggleLast();
    // A digit of a provider number; the number tunes `numberTime` after the last one.
    void digit(int value);
    // Tunes to the typed number now.
    void enter();
    // Tunes at once to the channel at `place` in the list, as a pick from the channel list; a
    // place that is not one of the rows does nothing.
    void choose(int place);
    // The digits typed so far; empty while no number is being typed.
    const QString& typed() const { return m_typed; }
    // Why the typed number tuned nothing; empty after the next press or a few seconds.
    const QString& notice() const { return m_notice; }

    // The channel playing, from the beginning of its programme on now: its catch-up address
    // and the programme's title, for a channel with an archive that still keeps that beginning.
    // None otherwise, and while the user is on another channel than the one playing.
    struct StartOver {
        QUrl address;
        QString title;
    };
    std::optional<StartOver> startOver() const;

    // A channel's guide; null while it is not known.
    SharedRecords guide(const ProviderRecord& channel) const;
    // A guide at hand already (the preview's), or one the tuner fetched.
    void setGuide(const ProviderRecord& channel, SharedRecords entries);
    // Asks the tuner for the shown channel's guide unless it is known and fresh, or asked
    // already.
    void askGuide();

signals:
    void shownChanged();
    // The typed digits or the notice changed.
    void entryChanged();
    // The user settled on `channel`: it is to play from `uri` in place of the one playing. Once
    // per channel settled on that has an address.
    void playRequested(const ProviderRecord& channel, const QUrl& uri);
    void guideChanged();

private:
    void show(int row);
    void settle();
    void setTyped(const QString& typed);
    void setNotice(const QString& text);
    QCoro::Task<> fetchGuide(ProviderRecord channel);

    struct Guide {
        SharedRecords entries; // null while asked for
        std::chrono::steady_clock::time_point asked;
    };
    // By stream id; emptied when a new list starts.
    QHash<QString, Guide> m_guides;
    std::shared_ptr<ChannelTuner> m_tuner;
    SharedRecords m_list;
    std::vector<int> m_rows;
    int m_shown = -1;
    int m_playing = -1;
    int m_before = -1; // the row played before the one playing
    QString m_typed;
    QString m_notice;
    QTimer m_settle;
    QTimer m_number;
    QTimer m_noticeShown;
};
