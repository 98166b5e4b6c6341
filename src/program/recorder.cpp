#include "recorder.h"

#include "live_tap.h"
#include "media_player.h"
#include "recording_file.h"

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
    try {
        co_await store->save(std::move(entry));
    } catch (const RecordingStoreFailure&) {
    }
}

} // namespace

Recorder::Recorder(RecordingStore* store, QObject* parent, std::function<QDateTime()> now)
    : QObject(parent), m_store(store),
      m_now(now ? std::move(now) : [] { return QDateTime::currentDateTime(); }) {
    m_watch.setInterval(1000);
    connect(&m_watch, &QTimer::timeout, this, &Recorder::check);
}

Recorder::~Recorder() {
    stopAll();
}

QCoro::Task<QString> Recorder::recordNow(MediaPlayer* player, Programme programme, QString folder) {
    if (recording(programme.account, programme.channelId))
        co_return QString();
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

    RecordingEntry entry;
    entry.account = programme.account;
    entry.channelId = programme.channelId;
    entry.channel = programme.channel;
    entry.title = programme.title;
    entry.start = start;
    entry.end = programme.end;
    entry.path = file->path();
    entry.state = RecordingEntry::State::recording;
    entry.id = adding;
    tap->record(file);
    m_running.append({entry, tap, file});
    m_watch.start();
    emit changed();

    qint64 id = 0;
    try {
        id = co_await m_store->add(entry);
    } catch (const RecordingStoreFailure&) {
    }
    if (!self)
        co_return QString();
    for (Running& running : m_running)
        if (running.file == file)
            running.entry.id = id;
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
    for (qsizetype i = m_running.size() - 1; i >= 0; --i)
        if (m_running[i].tap->left()) {
            end(i, RecordingEntry::State::done, {});
            return;
        }
}

void Recorder::check() {
    const QDateTime now = m_now();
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

void Recorder::end(qsizetype index, RecordingEntry::State state, const QString& reason) {
    Running running = m_running.takeAt(index);
    running.tap->endRecording();
    running.file->finish();
    running.entry.state = state;
    running.entry.reason = reason;
    running.entry.gaps = running.file->gaps();
    running.entry.stoppedAt = m_now();
    if (m_running.isEmpty())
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
