/*
 * Turns one account's recordings into rows for QML and carries out what is asked of a row: stop,
 * cancel, play or delete. A new session or a signal from the store or the recorder leads to
 * `_reload`, which fetches the entries into `m_entries` and announces them; `recordings` then
 * builds the rows from that list. A row number is thus an index into `m_entries`, and the actions
 * check its range first. Deleting takes two calls, `askDelete` and `_confirmDelete`, joined by
 * `m_deletingId`.
 */
#include "recordings_screen.h"

#include "guide_rules.h"
#include "playback_gate.h"
#include "recorder.h"
#include "zelvo_settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTimeZone>
#include <QUrl>

using namespace Qt::StringLiterals;
using State = RecordingEntry::State;

namespace {

QString timeText(const QDateTime& at, const QTimeZone& zone) {
    return QLocale::system().toString(at.toTimeZone(zone).time(), clockForm());
}

QString lengthText(qint64 seconds) {
    // A negative span reads "0 s". From a minute on, minutes are rounded to the nearest: 89 s
    // gives (89 + 30) / 60 = 1 min, 90 s gives 2 min.
    if (seconds < 60)
        return u"%1 s"_s.arg(std::max<qint64>(seconds, 0));
    return u"%1 min"_s.arg((seconds + 30) / 60);
}

QString nameOf(const RecordingEntry& entry) {
    return entry.title.isEmpty() ? entry.channel : entry.channel + u" – "_s + entry.title;
}

} // namespace

QString recordingStatus(const RecordingEntry& entry, const QTimeZone& zone) {
    QString status;
    switch (entry.state) {
    case State::scheduled:
        status = u"Scheduled"_s;
        break;
    case State::recording:
        status = entry.end.isValid() ? u"Recording now · until %1"_s.arg(timeText(entry.end, zone))
                                     : u"Recording now"_s;
        break;
    case State::done:
        status = u"Done · "_s + lengthText(entry.start.secsTo(entry.stoppedAt));
        break;
    case State::stopped:
        status = u"Stopped at %1"_s.arg(timeText(entry.stoppedAt, zone));
        break;
    case State::failed:
        status = entry.reason.isEmpty() ? u"Failed"_s : u"Failed: "_s + entry.reason;
        break;
    case State::missed:
        status = u"Missed"_s;
        break;
    }
    // Gaps are added whatever the state, so "Failed · 2 gaps" is possible.
    if (entry.gaps > 0)
        status += entry.gaps == 1 ? u" · 1 gap"_s : u" · %1 gaps"_s.arg(entry.gaps);
    return status;
}

RecordingsScreenState::RecordingsScreenState(QObject* parent) : QObject(parent) {}

void RecordingsScreenState::setNavigator(Navigator* navigator) {
    if (m_navigator == navigator)
        return;
    m_navigator = navigator;
    follow();
    emit inputsChanged();
}

void RecordingsScreenState::setSession(const SessionValue& session) {
    if (m_session == session)
        return;
    m_session = session;
    emit inputsChanged();
    _reload();
}

void RecordingsScreenState::setStore(RecordingStore* store) {
    m_store = store;
    follow();
}

// Falls back to the shared store until `setStore` gives another, and again after a null one.
RecordingStore* RecordingsScreenState::store() const {
    return m_store ? m_store : &RecordingStore::shared();
}

Recorder* RecordingsScreenState::recorder() const {
    PlaybackGate* gate = PlaybackGate::of(m_navigator);
    return gate ? gate->recorder() : nullptr;
}

QString RecordingsScreenState::account() const {
    return m_session.isValid() ? m_session.session().historyAccount() : QString();
}

// The list follows the store (an entry added, ended, removed) as it changes.
void RecordingsScreenState::follow() {
    // Without this a second call would leave two connections and reload twice per change. On the
    // first call both are empty and disconnecting does nothing.
    disconnect(m_storeChanged);
    disconnect(m_recorderChanged);
    m_storeChanged = connect(store(), &RecordingStore::changed, this, [this] { _reload(); });
    if (Recorder* made = recorder())
        m_recorderChanged = connect(made, &Recorder::changed, this, [this] { _reload(); });
}

QCoro::Task<> RecordingsScreenState::_reload() {
    if (!m_session.isValid())
        co_return;
    // The page may get here with neither a navigator nor a store set; the empty connection shows
    // that nothing is followed yet.
    if (!m_storeChanged)
        follow();
    QPointer<RecordingsScreenState> self(this);
    // A reload shows its answer only if no later one began while it waited. With reloads 4 and 5
    // under way, 4 finds `m_reloads` at 5 and drops its entries, whichever answers first. `self`
    // is tested before the count, which goes with the page.
    const int reload = ++m_reloads;
    QList<RecordingEntry> entries = co_await store()->entries(account());
    if (!self || reload != m_reloads)
        co_return;
    m_entries = std::move(entries);
    emit recordingsChanged();
}

QVariantList RecordingsScreenState::recordings() const {
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QVariantList rows;
    for (const RecordingEntry& entry : m_entries) {
        const QDateTime start = entry.start.toTimeZone(zone);
        // Done, stopped and failed entries count as made; a failed one may still have left a file,
        // so the file's presence decides. A missed entry can be deleted but not played.
        const bool made = entry.state != State::scheduled && entry.state != State::recording &&
                          entry.state != State::missed;
        rows << QVariantMap{
            {u"channel"_s, entry.channel},
            {u"title"_s, entry.title},
            {u"when"_s, QLocale::system().toString(start.date(), u"ddd d MMM"_s) + u' ' +
                            timeText(start, zone)},
            {u"status"_s, recordingStatus(entry, zone)},
            {u"recording"_s, entry.state == State::recording},
            {u"scheduled"_s, entry.state == State::scheduled},
            {u"playable"_s, made && QFile::exists(entry.path)},
            {u"deletable"_s, entry.state != State::recording && entry.state != State::scheduled},
            {u"path"_s, QDir::toNativeSeparators(entry.path)},
        };
    }
    return rows;
}

void RecordingsScreenState::stop(int row) {
    Recorder* made = recorder();
    if (row < 0 || row >= m_entries.size() || !made)
        return;
    // The recorder is told of a running recording by account and channel, of a scheduled one by
    // the entry's id. Other states are left alone.
    if (m_entries[row].state == State::recording)
        made->stop(m_entries[row].account, m_entries[row].channelId);
    else if (m_entries[row].state == State::scheduled)
        made->cancel(m_entries[row].id);
}

void RecordingsScreenState::play(int row) {
    if (row < 0 || row >= m_entries.size() || !QFile::exists(m_entries[row].path))
        return;
    PlaybackGate* gate = PlaybackGate::of(m_navigator);
    if (!gate)
        return;
    const RecordingEntry& entry = m_entries[row];
    gate->play({.title = nameOf(entry), .uri = QUrl::fromLocalFile(entry.path)},
               m_navigator->stackGeneration());
}

void RecordingsScreenState::askDelete(int row) {
    if (row < 0 || row >= m_entries.size() || m_entries[row].state == State::recording)
        return;
    // The id is kept, not the row: a reload between question and answer can shift the rows.
    m_deletingId = m_entries[row].id;
    // With its date: two recordings of one programme are told apart.
    m_deleting = nameOf(m_entries[row]) + u" ("_s +
                 recordings().at(row).toMap().value(u"when"_s).toString() + u')';
    emit deletingChanged();
}

void RecordingsScreenState::cancelDelete() {
    m_deletingId = 0;
    m_deleting.clear();
    emit deletingChanged();
}

QCoro::Task<> RecordingsScreenState::_confirmDelete() {
    const qint64 id = std::exchange(m_deletingId, 0);
    m_deleting.clear();
    emit deletingChanged();
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [id](const RecordingEntry& entry) { return entry.id == id; });
    // Looked at again because the list may have changed since the question: the entry can be gone
    // or be recording by now.
    if (found == m_entries.cend() || found->state == State::recording)
        co_return;
    QPointer<RecordingsScreenState> self(this);
    // The file first: an entry is never gone while its file stays.
    if (!found->path.isEmpty() && QFile::exists(found->path) && !QFile::remove(found->path)) {
        say(u"The file could not be deleted."_s);
        co_return;
    }
    try {
        // `found` points into `m_entries`, which a reload may replace during this wait, so it is
        // not used from here on.
        co_await store()->remove(id);
    } catch (const RecordingStoreFailure&) {
        if (self)
            say(u"The list of recordings could not be written."_s);
    }
}

void RecordingsScreenState::showFolder() {
    const QString folder = ZelvoSettings::shared()->recordingsFolder();
    // The folder may not exist before a first recording, so it is made before it is opened.
    QDir().mkpath(folder);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        say(u"No program to show folders was found. The recordings are in %1."_s.arg(
            QDir::toNativeSeparators(folder)));
}

void RecordingsScreenState::say(const QString& notice) {
    m_notice = notice;
    emit noticeChanged();
}
