/*
 * Holds the followed account's reminders in memory and moves each from pending, through a waiting
 * queue, to the one due that a notice shows. follow() picks the account, readPending() fills the
 * list from the store, and a timer runs check(), which takes what is due out of both. tellNext()
 * puts up one at a time; watch() and dismiss() clear it and bring the next. ReminderNoticeState
 * keeps only its navigator and finds the reminders through the playback gate whenever it is asked.
 */
#include "reminders.h"

#include "guide_rules.h"
#include "navigator.h"
#include "playback_gate.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
QCoro::Task<> removeQuietly(RecordingStore* store, qint64 id) {
    try {
        co_await store->removeReminder(id);
    } catch (const RecordingStoreFailure&) {
    }
}
} // namespace

Reminders::Reminders(RecordingStore* store, QObject* parent, std::function<QDateTime()> now)
    : QObject(parent), m_store(store),
      m_now(now ? std::move(now) : [] { return QDateTime::currentDateTime(); }) {
    // With a look every five seconds, a 20:00 programme is told at about 19:59:00 to 19:59:05.
    m_watch.setInterval(5000);
    connect(&m_watch, &QTimer::timeout, this, &Reminders::check);
    // Those put in place whole (an import) are the ones to tell; one telling now stays.
    connect(m_store, &RecordingStore::scheduleReplaced, this, [this](const QString& account) {
        if (!m_account.isEmpty() && account == m_account)
            readPending();
    });
}

QCoro::Task<> Reminders::follow(QString account) {
    if (account == m_account)
        co_return;
    // All of the former account's state goes before the first wait, so none of it can be told
    // while the new list is read.
    m_account = account;
    m_pending.clear();
    m_told.clear();
    if (std::exchange(m_due, std::nullopt))
        emit dueChanged();
    ++m_follows; // reminders still being read are the account's before
    if (account.isEmpty()) {
        m_watch.stop();
        co_return;
    }
    co_await readPending();
}

QCoro::Task<> Reminders::readPending() {
    const QString account = m_account;
    const int follows = m_follows;
    QPointer<Reminders> self(this);
    const QList<Reminder> kept = co_await m_store->reminders(account);
    // The count, not the name, tells a stale read: following A, then B, then A again matches by
    // name but not by count.
    if (!self || follows != m_follows)
        co_return;
    m_pending.clear();
    const QDateTime now = m_now();
    for (const Reminder& reminder : kept) {
        if (reminder.start <= now)
            removeQuietly(m_store, reminder.id); // past while the program was not running
        else
            m_pending.append(reminder);
    }
    m_watch.start();
    check();
}

QCoro::Task<QString> Reminders::remind(Reminder reminder) {
    if (reminder.account.isEmpty() || reminder.account != m_account)
        co_return u"Only the signed-in account's programmes can be reminded of."_s;
    if (!reminder.start.isValid() || reminder.start <= m_now())
        co_return u"This programme has begun."_s;
    const auto same = [&](const Reminder& kept) {
        return kept.channelId == reminder.channelId && kept.start == reminder.start;
    };
    if (std::any_of(m_pending.begin(), m_pending.end(), same))
        co_return u"You are reminded of it already."_s;
    QPointer<Reminders> self(this);
    try {
        reminder.id = co_await m_store->addReminder(reminder);
    } catch (const RecordingStoreFailure& failure) {
        co_return QString::fromUtf8(failure.what());
    }
    // The account changed during the write: the reminder is stored under its own account, and only
    // the list in memory goes without it.
    if (!self || reminder.account != m_account)
        co_return QString();
    m_pending.append(reminder);
    // check() stops at the first reminder not yet due, so the list must stay sorted by start.
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const Reminder& a, const Reminder& b) { return a.start < b.start; });
    m_watch.start();
    check();
    co_return QString();
}

void Reminders::check() {
    const QDateTime now = m_now();
    // Told once: gone from the store as it tells.
    while (!m_pending.isEmpty() && m_pending.first().start.addSecs(-aheadSeconds) <= now) {
        const Reminder reminder = m_pending.takeFirst();
        removeQuietly(m_store, reminder.id);
        m_told.append(reminder);
    }
    // Of three due together with none showing, one shows and two wait; the one showing is not
    // replaced.
    if (!m_due)
        tellNext();
}

void Reminders::tellNext() {
    if (m_told.isEmpty())
        return;
    m_due = m_told.takeFirst();
    emit dueChanged();
}

void Reminders::watch() {
    if (!m_due)
        return;
    // Copied first, since dismiss() empties m_due and may already put the next reminder there,
    // whose channel would then be tuned.
    const QString channelId = m_due->channelId;
    dismiss();
    if (m_tune)
        m_tune(channelId);
}

void Reminders::dismiss() {
    if (!std::exchange(m_due, std::nullopt))
        return;
    // With another waiting this signals twice: once with nothing due, then from tellNext() with
    // the next.
    emit dueChanged();
    tellNext();
}

void ReminderNoticeState::setNavigator(Navigator* navigator) {
    if (m_navigator == navigator)
        return;
    m_navigator = navigator;
    if (Reminders* told = reminders())
        connect(told, &Reminders::dueChanged, this, &ReminderNoticeState::changed);
    emit changed();
}

Reminders* ReminderNoticeState::reminders() const {
    PlaybackGate* gate = PlaybackGate::of(m_navigator);
    return gate ? gate->reminders() : nullptr;
}

bool ReminderNoticeState::shown() const {
    return reminders() && reminders()->due();
}

QString ReminderNoticeState::channel() const {
    return shown() ? reminders()->due()->channel : QString();
}

QString ReminderNoticeState::title() const {
    return shown() ? reminders()->due()->title : QString();
}

QString ReminderNoticeState::starts() const {
    return shown() ? QLocale::system().toString(reminders()->due()->start.toLocalTime().time(),
                                                clockForm())
                   : QString();
}

void ReminderNoticeState::watch() {
    if (Reminders* told = reminders())
        told->watch();
}

void ReminderNoticeState::dismiss() {
    if (Reminders* told = reminders())
        told->dismiss();
}
