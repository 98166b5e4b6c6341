#pragma once

#include "channel_zap.h"
#include "guide_rules.h"
#include "record_list_model.h"

#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

// Channel changing on the player page, over the list the live channel was opened from (the
// ChannelZap the live page shares with it): what the info bar and the channel list over the
// picture show, and the keys, buttons and picks that change the channel.
class PlayerZap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the player page's")
    // A live channel of a list: the channel can be changed.
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    // The channel the user is on, as the info bar shows it: its provider number and name.
    Q_PROPERTY(QString number READ number NOTIFY shownChanged)
    Q_PROPERTY(QString name READ name NOTIFY shownChanged)
    Q_PROPERTY(QString logo READ logo NOTIFY shownChanged)
    // Its programme now (title, times, how much has passed: -1 without one) and the next one
    // ("21:00 Title"), from its short guide; they turn with the minute.
    Q_PROPERTY(QString now READ now NOTIFY guideChanged)
    Q_PROPERTY(QString nowTimes READ nowTimes NOTIFY guideChanged)
    Q_PROPERTY(double progress READ progress NOTIFY guideChanged)
    Q_PROPERTY(QString next READ next NOTIFY guideChanged)
    // The programme on now of the channel playing can be started from its beginning.
    Q_PROPERTY(bool canStartOver READ canStartOver NOTIFY guideChanged)
    // The list changed over, for the channel list shown over the picture.
    Q_PROPERTY(RecordListModel* channels READ channels CONSTANT)
    // The digits typed, or why the typed number tuned nothing.
    Q_PROPERTY(QString typed READ typed NOTIFY entryChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY entryChanged)
public:
    explicit PlayerZap(QObject* parent = nullptr);

    // Changes channels over `zap` from now on; none: what plays is no live channel of a list.
    // `title` names what plays while no channel of the list is shown.
    void follow(ChannelZap* zap, const QString& title);
    ChannelZap* channelZap() const { return m_zap; }

    bool active() const { return m_zap && m_zap->count() > 0; }
    QString number() const;
    QString name() const;
    QString logo() const;
    QString now() const { return m_nowNext.now ? m_nowNext.now->title : QString(); }
    QString nowTimes() const {
        return m_nowNext.now ? m_nowNext.now->times(QTimeZone::systemTimeZone()) : QString();
    }
    double progress() const;
    // When the programme on now ends; invalid without one.
    QDateTime nowEnd() const { return m_nowNext.now ? m_nowNext.now->end : QDateTime(); }
    // The next programme of the channel shown, and that channel: for "Remind me".
    const std::optional<Programme>& nextProgramme() const { return m_nowNext.next; }
    const ProviderRecord* shownChannel() const { return shown(); }
    QString next() const;
    RecordListModel* channels() const { return m_channels; }
    QString typed() const { return m_zap ? m_zap->typed() : QString(); }
    QString notice() const { return m_zap ? m_zap->notice() : QString(); }

    // Next (1) or previous (-1) channel, the last channel, a digit of a number, and the number
    // typed tuned now.
    Q_INVOKABLE void step(int by);
    Q_INVOKABLE void last();
    Q_INVOKABLE void digit(int value);
    Q_INVOKABLE void enter();
    // The info bar asked for: its guide is asked for again when old.
    Q_INVOKABLE void info();
    bool canStartOver() const { return m_zap && m_zap->startOver(); }
    // The programme on now from its beginning, by the channel's archive.
    Q_INVOKABLE void startOver();
    // The live stream of the channel playing again.
    Q_INVOKABLE void backToLive();
    // The channel list opened: all of the list, unsearched; the row of the channel playing.
    Q_INVOKABLE int listOpened();
    Q_INVOKABLE void search(const QString& query);
    // A row of the channel list picked: it plays at once.
    Q_INVOKABLE void choose(int row);

    // The shown channel's programme now and next, read again; the page calls it on the minute.
    void readGuide();

signals:
    void activeChanged();
    void shownChanged();
    void entryChanged();
    void guideChanged();
    // The user settled on a channel: it plays in place of the one playing, live.
    void playRequested(const QString& title, const QUrl& uri);
    // The programme on now of the channel playing, from its beginning (not live).
    void startOverRequested(const QString& title, const QUrl& uri);

private:
    const ProviderRecord* shown() const { return m_zap ? m_zap->shown() : nullptr; }

    QPointer<ChannelZap> m_zap;
    QString m_title;
    NowAndNext m_nowNext;
    RecordListModel* m_channels;
};
