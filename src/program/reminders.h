#pragma once

#include "navigator.h"
#include "recording_store.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The account's reminders: each tells once, a minute before its programme starts, over any page
// (Watch tunes the channel, Dismiss lets it go). They are kept in the recording store and survive
// restarts; those already past when the account signs in are dropped quietly.
class Reminders : public QObject {
    Q_OBJECT
public:
    // How long before its start a programme is told of.
    static constexpr int aheadSeconds = 60;

    // `store` is not owned; `now` is the clock (the system's by default).
    explicit Reminders(RecordingStore* store, QObject* parent = nullptr,
                       std::function<QDateTime()> now = {});

    // Reads the account's reminders (none: no account's run).
    QCoro::Task<> follow(QString account);
    // Keeps one; completes with an empty text, else why not (it has begun, it is kept already).
    QCoro::Task<QString> remind(Reminder reminder);
    // Tunes a channel by its stream id, as the guide's Watch does (the live page sets it).
    void setTuner(std::function<void(QString channelId)> tune) { m_tune = std::move(tune); }

    // The reminder telling now; none between them.
    const std::optional<Reminder>& due() const { return m_due; }
    void watch();
    void dismiss();
    const QList<Reminder>& pending() const { return m_pending; }

    // Tells what is due at once; it runs every few seconds by itself.
    void check();

signals:
    void dueChanged();

private:
    void tellNext();
    // The followed account's reminders, as stored now.
    QCoro::Task<> readPending();

    RecordingStore* m_store;
    std::function<QDateTime()> m_now;
    std::function<void(QString)> m_tune;
    QString m_account;
    QList<Reminder> m_pending; // by their start
    QList<Reminder> m_told;    // due, waiting behind the one telling
    std::optional<Reminder> m_due;
    QTimer m_watch;
    int m_follows = 0;
};

// The notice of a reminder over every page of the window: what is due, Watch and Dismiss.
class ReminderNoticeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString channel READ channel NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "20:00", when it starts.
    Q_PROPERTY(QString starts READ starts NOTIFY changed)
public:
    using QObject::QObject;
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    bool shown() const;
    QString channel() const;
    QString title() const;
    QString starts() const;
    Q_INVOKABLE void watch();
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    Reminders* reminders() const;
    QPointer<Navigator> m_navigator;
};
