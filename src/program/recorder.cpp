/*
 * Runs recordings from their start to their saved end, on two paths: recordNow() shares a player's
 * tap, while schedule() stores an entry that check() later passes to startScheduled(). Both paths
 * put an entry, its tap and its file into m_running, and end() is the one way out of that list. A
 * timer calls check() every second while something runs or waits, and a second timer is set for
 * the earliest end. Much of the work is in coroutines, so after each wait the recorder may be
 * gone, and the lists or the account may have changed.
 */
#include "recorder.h"

#include "live_tap.h"
#include "media_player.h"
#include "recording_file.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString faultText(RecordingFile::Fault fault) {
    switch (fault) {
    case RecordingFile::Fault::none:
        return {};
    case RecordingFile::Fault::folder:
        return u"The recordings folder cannot be written."_s;
    case RecordingFile::Fault::full:
        return u"The disk is full."_s;
    case RecordingFile::Fault::tooLarge:
        return u"The file cannot grow any larger."_s;
    case RecordingFile::Fault::write:
        return u"The file could not be written."_s;
    }
    return {};
}

// The id of an entry whose add has not completed.
constexpr qint64 adding = -1;

// A recording goes on, and its file stays, when its entry cannot be kept.
QCoro::Task<> saveQuietly(RecordingStore* store, RecordingEntry entry) {
    // Callers drop the returned task, so a store failure has to be caught here. The entry is taken
    // by value because it must live in the coroutine until the save completes, after the caller's
    // own copy may be gone.
    try {
        co_await store->save(std::move(entry));
    } catch (const RecordingStoreFailure&) {
    }
}

RecordingEntry entryOf(const Recorder::Programme& programme, const QDateTime& start,
                       RecordingEntry::State state) {
    // The id, path and reason are left for the caller to fill in. An invalid programme end is
    // carried over as it is, and later means that no time ends the recording.
    RecordingEntry entry;
    entry.account = programme.account;
    entry.channelId = programme.channelId;
    entry.channel = programme.channel;
    entry.title = programme.title;
    entry.start = start;
    entry.end = programme.end;
    entry.state = state;
    return entry;
}

} // namespace

Recorder::Recorder(RecordingStore* store, QObject* parent, std::function<QDateTime()> now)
    : QObject(parent), m_store(store),
      m_now(now ? std::move(now) : [] { return QDateTime::currentDateTime(); }) {
    // The interval is only set here. The timer starts when a recording begins or a schedule has
    // entries, and end() stops it once both lists are empty.
    m_watch.setInterval(1000);
    connect(&m_watch, &QTimer::timeout, this, &Recorder::check);
    m_nextEnd.setSingleShot(true);
    // Qt's default coarse timer may be off by 5%, which is three minutes for an end one hour away.
    m_nextEnd.setTimerType(Qt::PreciseTimer);
    connect(&m_nextEnd, &QTimer::timeout, this, &Recorder::check);
    // A schedule put in place whole (an import) runs from what is stored then.
    connect(m_store, &RecordingStore::scheduleReplaced, this, [this](const QString& account) {
        if (!m_account.isEmpty() && account == m_account)
            readSchedule();
    });
}

Recorder::~Recorder() {
    // Ending a recording saves its entry through m_store, so the store must outlive the recorder.
    stopAll();
}

QCoro::Task<QString> Recorder::recordNow(MediaPlayer* player, Programme programme, QString folder) {
    if (recording(programme.account, programme.channelId))
        co_return QString();
    // The recorder can be destroyed while the coroutine waits. The guarded pointer is tested after
    // each wait, before a member is touched.
    QPointer<Recorder> self(this);
    const std::shared_ptr<LiveTap> tap = co_await player->shareLiveStream();
    if (!self)
        co_return QString();
    if (!tap || tap->state() == LiveTap::State::failed)
        co_return u"Only a live channel that plays can be recorded."_s;
    // Asked twice while the player was opened again for it.
    if (recording(programme.account, programme.channelId))
        co_return QString();
    const QDateTime start = m_now();
    RecordingFile::Fault fault = RecordingFile::Fault::none;
    std::shared_ptr<RecordingFile> file = RecordingFile::create(
        folder, RecordingFile::fileName(programme.channel, programme.title, start), &fault);
    if (!file)
        co_return faultText(fault);

    RecordingEntry entry = entryOf(programme, start, RecordingEntry::State::recording);
    entry.path = file->path();
    // The recording joins m_running before the store has given it an id, so that writing starts
    // without waiting for the store. Until then this mark tells end() that the add is still under
    // way.
    entry.id = adding;
    tap->record(file);
    m_running.append({entry, tap, file});
    m_watch.start();
    planEnd();
    emit changed();

    // If the add fails the id stays 0, which is neither a stored id nor the adding mark. The
    // recording then goes on writing its file, and end() saves no entry for it.
    qint64 id = 0;
    try {
        id = co_await m_store->add(entry);
    } catch (const RecordingStoreFailure&) {
    }
    if (!self)
        co_return QString();
    // Others may have begun or ended during the wait, so the recording is found again by its file
    // and not by an index.
    for (Running& running : m_running)
        if (running.file == file)
            running.entry.id = id;
    // If the recording ended during the wait, end() left its final entry in m_ending. It is saved
    // now under the new id, or dropped when the add failed.
    for (qsizetype i = 0; i < m_ending.size(); ++i)
        if (m_ending[i].path == entry.path) {
            RecordingEntry ended = m_ending.takeAt(i);
            ended.id = id;
            if (id > 0)
                saveQuietly(m_store, ended);
            break;
        }
    co_return QString();
}

void Recorder::stop(const QString& account, const QString& channelId) {
    for (qsizetype i = 0; i < m_running.size(); ++i)
        if (m_running[i].entry.account == account && m_running[i].entry.channelId == channelId) {
            end(i, RecordingEntry::State::done, {});
            return;
        }
}

std::optional<QString> Recorder::stopWith(const LiveTap* tap) {
    for (qsizetype i = 0; i < m_running.size(); ++i)
        if (m_running[i].tap.get() == tap) {
            // Copied first, because end() takes the entry out of the list.
            const QString channel = m_running[i].entry.channel;
            end(i, RecordingEntry::State::done, {});
            return channel;
        }
    return std::nullopt;
}

void Recorder::stopAll() {
    while (!m_running.isEmpty())
        end(m_running.size() - 1, RecordingEntry::State::done, {});
}

bool Recorder::recording(const QString& account, const QString& channelId) const {
    return std::any_of(m_running.begin(), m_running.end(), [&](const Running& running) {
        return running.entry.account == account && running.entry.channelId == channelId;
    });
}

int Recorder::streamsHeldAlone() const {
    // A recording whose tap a player still uses is not counted, since the two share one
    // connection. With three running and one of them still on a player, the result is 2.
    return int(std::count_if(m_running.begin(), m_running.end(),
                             [](const Running& running) { return running.tap->left(); }));
}

QStringList Recorder::channelsHeldAlone() const {
    QStringList channels;
    for (const Running& running : m_running)
        if (running.tap->left())
            channels << running.entry.channel;
    return channels;
}

void Recorder::stopOneAlone() {
    // Recordings are appended as they begin, so searching from the back meets the newest first.
    for (qsizetype i = m_running.size() - 1; i >= 0; --i)
        if (m_running[i].tap->left()) {
            end(i, RecordingEntry::State::done, {});
            return;
        }
}

QCoro::Task<> Recorder::follow(QString account, std::function<std::optional<QUrl>(QString)> address,
                               int budget) {
    m_address = std::move(address);
    // A budget of 0 would make schedule() refuse every programme, since even one stream is more
    // than 0.
    m_budget = std::max(budget, 1);
    // Following the same account again only renews the address maker and the budget; the schedule
    // already read stays.
    if (account == m_account)
        co_return;
    m_account = account;
    m_schedule.clear();
    ++m_follows; // a schedule still being read is for the account before
    if (account.isEmpty())
        co_return;
    co_await readSchedule();
}

QCoro::Task<> Recorder::readSchedule() {
    const QString account = m_account;
    const int follows = m_follows;
    QPointer<Recorder> self(this);
    const QList<RecordingEntry> entries = co_await m_store->entries(account);
    // The count is compared and not the account's name: after following A, then B, then A again,
    // the first read for A would match by name but is out of date.
    if (!self || follows != m_follows)
        co_return;
    m_schedule.clear();
    // An entry whose start is under way may still be stored as scheduled. Taking it in again would
    // start it twice.
    for (const RecordingEntry& entry : entries)
        if (entry.state == RecordingEntry::State::scheduled && !m_starting.contains(entry.id))
            m_schedule.append(entry);
    // Passed while the program was not running: missed, said so on the recordings page.
    const QDateTime now = m_now();
    // Runs from the back so that taking an entry out does not shift those still to be looked at.
    for (qsizetype i = m_schedule.size() - 1; i >= 0; --i)
        if (windowEnd(m_schedule[i]) <= now)
            setScheduledState(m_schedule.takeAt(i), RecordingEntry::State::missed, {});
    if (!m_schedule.isEmpty())
        m_watch.start();
    emit changed();
    check();
}

void Recorder::setSchedulingOptions(QString folder, int earlyMinutes, int lateMinutes) {
    m_folder = std::move(folder);
    // Negative margins count as 0, so the window is never shorter than the programme.
    m_early = std::max(earlyMinutes, 0);
    m_late = std::max(lateMinutes, 0);
}

void Recorder::setRoomMaker(std::function<QCoro::Task<Room>(QString, QUrl)> makeRoom) {
    m_makeRoom = std::move(makeRoom);
}

QDateTime Recorder::windowStart(const RecordingEntry& entry) const {
    // With the default margins of 1 and 2 minutes, a programme from 20:00 to 21:00 has the window
    // 19:59 to 21:02.
    return entry.start.addSecs(-60 * qint64(m_early));
}

QDateTime Recorder::windowEnd(const RecordingEntry& entry) const {
    return entry.end.addSecs(60 * qint64(m_late));
}

QCoro::Task<QString> Recorder::schedule(Programme programme, QDateTime start) {
    RecordingEntry entry = entryOf(programme, start, RecordingEntry::State::scheduled);
    if (!start.isValid() || !programme.end.isValid() || programme.end <= start ||
        programme.end <= m_now())
        co_return u"This programme has ended."_s;
    if (programme.account.isEmpty() || programme.account != m_account)
        co_return u"Only the signed-in account's programmes can be recorded."_s;
    // The recordings at the same time, each a stream: at no moment more than the account allows.
    const QDateTime from = windowStart(entry), to = windowEnd(entry);
    QList<std::pair<QDateTime, int>> changes; // +1 at a start, -1 at an end, inside the window
    QString overlapping;
    const auto same = [&](const RecordingEntry& other) {
        return other.channelId == entry.channelId && other.start == entry.start;
    };
    const auto note = [&](const RecordingEntry& other, const QDateTime& otherFrom,
                          const QDateTime& otherTo) {
        if (otherTo <= from || otherFrom >= to)
            return;
        // The times are cut to the new programme's window, so a recording that began earlier
        // counts from the window's first moment.
        changes.append({std::max(otherFrom, from), 1});
        changes.append({std::min(otherTo, to), -1});
        if (overlapping.isEmpty())
            overlapping =
                other.title.isEmpty() ? other.channel : other.channel + u" – "_s + other.title;
    };
    for (const RecordingEntry& other : std::as_const(m_schedule)) {
        if (same(other))
            co_return u"This programme is to be recorded already."_s;
        note(other, windowStart(other), windowEnd(other));
    }
    for (const Running& running : std::as_const(m_running)) {
        if (same(running.entry))
            co_return u"This programme is being recorded already."_s;
        // One recorded until stopped holds its stream for as long as it runs.
        note(running.entry, running.entry.start,
             running.entry.end.isValid() ? running.entry.end : to);
    }
    std::sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
        // Ends sort before starts at the same moment, so back-to-back recordings count as one
        // stream. For a window of 20:00 to 21:00, with others ending and starting at 20:30, the
        // peak is 1 and a budget of 2 still has room. With starts first the peak would be 2 and
        // the programme refused.
        return a.first != b.first ? a.first < b.first : a.second < b.second; // ends first
    });
    int atOnce = 0, most = 0;
    for (const auto& [at, change] : changes)
        most = std::max(most, atOnce += change);
    // The peak counts only the other recordings; the 1 is the stream this one needs.
    if (most + 1 > m_budget)
        co_return u"Your subscription allows %1 at a time, and %2 is recorded then."_s.arg(
            m_budget == 1 ? u"1 stream"_s : u"%1 streams"_s.arg(m_budget), overlapping);

    QPointer<Recorder> self(this);
    try {
        entry.id = co_await m_store->add(entry);
    } catch (const RecordingStoreFailure& failure) {
        co_return QString::fromUtf8(failure.what());
    }
    // If another account was followed during the add, the entry stays in the store but not in this
    // list. readSchedule() picks it up when its account is followed again.
    if (!self || entry.account != m_account)
        co_return QString();
    m_schedule.append(entry);
    m_watch.start();
    emit changed();
    check();
    co_return QString();
}

QCoro::Task<> Recorder::cancel(qint64 id) {
    const qsizetype before = m_schedule.size();
    // Leaves the list before the store is asked, so check() cannot start it during the wait. An id
    // that is not waiting here, such as one already running, changes nothing.
    m_schedule.removeIf([id](const RecordingEntry& entry) { return entry.id == id; });
    if (m_schedule.size() == before)
        co_return;
    emit changed();
    try {
        co_await m_store->remove(id);
    } catch (const RecordingStoreFailure&) {
    }
}

void Recorder::setScheduledState(RecordingEntry entry, RecordingEntry::State state,
                                 QString reason) {
    // Callers take the entry out of m_schedule first; this only saves and announces the new state.
    // A missed programme emits changed() alone, a failed one failed() as well.
    entry.state = state;
    entry.reason = std::move(reason);
    saveQuietly(m_store, entry);
    emit changed();
    if (state == RecordingEntry::State::failed)
        emit failed(entry.channel, entry.reason);
}

QCoro::Task<> Recorder::startScheduled(RecordingEntry entry) {
    QPointer<Recorder> self(this);
    // Both lists change before the first wait, so the next second's check() does not start the
    // same entry again.
    m_starting.append(entry.id);
    m_schedule.removeIf([&](const RecordingEntry& e) { return e.id == entry.id; });
    const std::optional<QUrl> address = m_address ? m_address(entry.channelId) : std::nullopt;
    if (!address || entry.account != m_account) {
        m_starting.removeAll(entry.id);
        setScheduledState(entry, RecordingEntry::State::failed,
                          u"The channel's address could not be made."_s);
        co_return;
    }
    // Used as it stands when no room maker is set: with a budget of 1 and one stream held alone,
    // nothing is free.
    Room room{nullptr, streamsHeldAlone() < m_budget};
    if (m_makeRoom)
        room = co_await m_makeRoom(entry.channel, *address);
    std::shared_ptr<LiveTap> tap;
    if (self && room.share)
        tap = co_await room.share->shareLiveStream();
    if (!self)
        co_return;
    m_starting.removeAll(entry.id);
    // A shared tap is enough without a free stream, and a free stream is enough when sharing gave
    // no tap. Only the lack of both fails the recording.
    if (!tap && !room.free) {
        setScheduledState(entry, RecordingEntry::State::failed,
                          u"No stream was free: a player page was using it."_s);
        co_return;
    }
    RecordingFile::Fault fault = RecordingFile::Fault::none;
    std::shared_ptr<RecordingFile> file = RecordingFile::create(
        m_folder, RecordingFile::fileName(entry.channel, entry.title, entry.start), &fault);
    if (!file) {
        setScheduledState(entry, RecordingEntry::State::failed, faultText(fault));
        co_return;
    }
    if (tap) {
        tap->record(file); // the player's connection
    } else {
        // A connection of its own, that no picture reads: only the recording holds it.
        tap = LiveTap::start(*address, QString(), 0);
        tap->record(file);
        tap->leave();
    }
    entry.path = file->path();
    entry.state = RecordingEntry::State::recording;
    Running running{entry, tap, file};
    // Only the running copy gets the late margin, because check() and planEnd() compare its end
    // with the clock: 21:00 becomes 21:02 by default. The entry saved below still has the
    // programme's own end.
    running.entry.end = windowEnd(entry);
    m_running.append(running);
    m_watch.start();
    planEnd();
    saveQuietly(m_store, entry);
    emit changed();
}

void Recorder::check() {
    const QDateTime now = m_now();
    // Loops over a copy, because both branches remove entries from m_schedule.
    for (const RecordingEntry& entry : QList<RecordingEntry>(m_schedule))
        if (!m_starting.contains(entry.id) && windowStart(entry) <= now) {
            if (windowEnd(entry) <= now) {
                m_schedule.removeIf([&](const RecordingEntry& e) { return e.id == entry.id; });
                setScheduledState(entry, RecordingEntry::State::missed, {});
            } else {
                startScheduled(entry);
            }
        }
    // Goes from the back because end() removes the recording at the index. Faults are looked at
    // before the time, so one that broke just before its end is kept as failed and not as done.
    for (qsizetype i = m_running.size() - 1; i >= 0; --i) {
        const Running& running = m_running[i];
        if (running.file->fault() != RecordingFile::Fault::none)
            end(i, RecordingEntry::State::failed, faultText(running.file->fault()));
        else if (running.tap->state() == LiveTap::State::failed)
            end(i, RecordingEntry::State::failed, playerFailureText(running.tap->failure()));
        else if (running.entry.end.isValid() && now >= running.entry.end)
            end(i, RecordingEntry::State::done, {});
    }
}

// Called whenever m_running gains or loses a recording. An end already past gives a wait of 0, so
// the timer fires as soon as the event loop runs; the upper limit of one day keeps the
// milliseconds within an int.
void Recorder::planEnd() {
    QDateTime earliest;
    for (const Running& running : std::as_const(m_running))
        if (running.entry.end.isValid() && (!earliest.isValid() || running.entry.end < earliest))
            earliest = running.entry.end;
    if (!earliest.isValid()) {
        m_nextEnd.stop();
        return;
    }
    // The second's check would end it up to a second late: a recording ends when it should.
    m_nextEnd.start(int(std::clamp<qint64>(m_now().msecsTo(earliest), 0, 24 * 3600 * 1000)));
}

void Recorder::end(qsizetype index, RecordingEntry::State state, const QString& reason) {
    // Taken out first, so that planEnd() and the test for an empty list see only the recordings
    // that remain. The tap is told to end before the file is finished, so the writer stops ahead
    // of the file.
    Running running = m_running.takeAt(index);
    planEnd();
    running.tap->endRecording();
    running.file->finish();
    running.entry.state = state;
    running.entry.reason = reason;
    running.entry.gaps = running.file->gaps();
    running.entry.stoppedAt = m_now();
    // A scheduled recording still being started is in neither list; startScheduled() starts the
    // timer again once it runs.
    if (m_running.isEmpty() && m_schedule.isEmpty())
        m_watch.stop();
    // One whose entry is still being added is written when the add completes.
    if (running.entry.id > 0)
        saveQuietly(m_store, running.entry);
    else if (running.entry.id == adding)
        m_ending.append(running.entry);
    emit changed();
    if (state == RecordingEntry::State::failed)
        emit failed(running.entry.channel, reason);
}
