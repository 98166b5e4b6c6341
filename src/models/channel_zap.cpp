/*
 * Keeps three row numbers over one channel list: the row shown, the row playing and the one played
 * before. Presses move the shown row at once; settle(), reached through a timer after steps and
 * directly after a typed number or a pick, makes it the playing row and emits playRequested. The
 * row numbers index m_rows, whose entries index the records of m_list, so start() resets them
 * together; -1 means none. Nothing plays until a tuner is set. Guides are cached by stream id and
 * fetched by a coroutine that may outlast the object.
 */
#include "channel_zap.h"

#include "guide_rules.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

namespace {
// A provider number in its plain decimal form: "012" and 12 read alike.
QString numberForm(const QString& text) {
    bool whole = false;
    // Text that is no number, is negative or overflows gives the empty form, which enter() never
    // matches.
    const qlonglong n = text.trimmed().toLongLong(&whole);
    return whole && n >= 0 ? QString::number(n) : QString();
}

// Longer numbers than this are no channel number a provider hands out.
constexpr int maxDigits = 6;
} // namespace

// Starting a running timer restarts it, so settling and number entry both count from the last
// press.
ChannelZap::ChannelZap(QObject* parent) : QObject(parent) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleTime);
    connect(&m_settle, &QTimer::timeout, this, &ChannelZap::settle);
    m_number.setSingleShot(true);
    m_number.setInterval(numberTime);
    connect(&m_number, &QTimer::timeout, this, &ChannelZap::enter);
    m_noticeShown.setSingleShot(true);
    m_noticeShown.setInterval(noticeTime);
    connect(&m_noticeShown, &QTimer::timeout, this, [this] { setNotice({}); });
}

void ChannelZap::start(SharedRecords list, std::vector<int> rows, int playing) {
    m_settle.stop();
    m_number.stop();
    m_list = std::move(list);
    // `playing` counts rows before the filter below, which can shift them, so it is first turned
    // into a place in the list. With rows {5, -1, 7} and playing 2 the place is 7, and after
    // filtering {5, 7} the playing row is 1.
    const int playingAt =
        playing >= 0 && size_t(playing) < rows.size() ? rows[size_t(playing)] : -1;
    // Without a list there are no rows, so the filter never reads a null m_list.
    m_rows = m_list ? std::move(rows) : std::vector<int>();
    std::erase_if(m_rows,
                  [this](int at) { return at < 0 || size_t(at) >= m_list->records.size(); });
    const auto found = std::find(m_rows.begin(), m_rows.end(), playingAt);
    m_playing = playingAt >= 0 && found != m_rows.end() ? int(found - m_rows.begin()) : -1;
    m_before = -1;
    m_guides.clear();
    setTyped({});
    setNotice({});
    show(m_playing);
}

const ProviderRecord* ChannelZap::shown() const {
    return m_shown < 0 ? nullptr : &m_list->records[size_t(m_rows[size_t(m_shown)])];
}

const ProviderRecord* ChannelZap::playing() const {
    return m_playing < 0 ? nullptr : &m_list->records[size_t(m_rows[size_t(m_playing)])];
}

void ChannelZap::step(int by) {
    if (count() == 0)
        return;
    m_number.stop();
    setTyped({});
    setNotice({});
    // With nothing shown, a step forward lands on the first row and a step back on the last.
    const int from = m_shown < 0 ? (by > 0 ? -1 : 0) : m_shown;
    // The remainder of a negative number is negative in C++, hence the added count. Of 5 rows, one
    // back from row 0 gives -1, then 4.
    show(((from + by) % count() + count()) % count());
    m_settle.start();
}

// Needs no bookkeeping of its own: settle() stores the row it leaves in m_before, so the next call
// goes back. A second press before settling returns to the playing row, and nothing is retuned.
void ChannelZap::toggleLast() {
    if (m_before < 0)
        return;
    m_number.stop();
    setTyped({});
    setNotice({});
    // From a channel passed but not settled on, back is to the one playing.
    show(m_shown == m_playing ? m_before : m_playing);
    m_settle.start();
}

void ChannelZap::digit(int value) {
    if (value < 0 || value > 9 || count() == 0)
        return;
    // A number typed takes over from keys still settling: the channel playing stays shown.
    if (m_settle.isActive()) {
        m_settle.stop();
        show(m_playing);
    }
    setNotice({});
    if (m_typed.size() < maxDigits)
        setTyped(m_typed + QString::number(value));
    // Digits past the sixth are dropped, but they still postpone the tuning.
    m_number.start();
}

void ChannelZap::enter() {
    m_number.stop();
    if (m_typed.isEmpty())
        return;
    // A copy, because setTyped() below clears m_typed while the notice may still need the digits.
    const QString typed = m_typed;
    const QString wanted = numberForm(typed);
    setTyped({});
    for (int row = 0; row < count(); ++row) {
        const ProviderRecord& channel = m_list->records[size_t(m_rows[size_t(row)])];
        // When several channels share a number, the first in row order wins.
        if (!wanted.isEmpty() && numberForm(textForm(channel, "num")) == wanted) {
            show(row);
            settle(); // a number typed is no key held: it tunes at once
            return;
        }
    }
    setNotice(QStringLiteral("No channel %1.").arg(wanted.isEmpty() ? typed : wanted));
}

// `place` indexes the list, not the rows, so it is looked up in m_rows first.
void ChannelZap::choose(int place) {
    const auto found = std::find(m_rows.begin(), m_rows.end(), place);
    if (found == m_rows.end())
        return;
    m_number.stop();
    setTyped({});
    setNotice({});
    show(int(found - m_rows.begin()));
    settle();
}

SharedRecords ChannelZap::guide(const ProviderRecord& channel) const {
    return m_guides.value(textForm(channel, "stream_id")).entries;
}

void ChannelZap::setGuide(const ProviderRecord& channel, SharedRecords entries) {
    // The time stamp makes a guide handed in from outside count as fresh for guideAge, just like a
    // fetched one.
    m_guides.insert(textForm(channel, "stream_id"),
                    Guide{std::move(entries), std::chrono::steady_clock::now()});
    emit guideChanged();
}

void ChannelZap::askGuide() {
    const ProviderRecord* channel = shown();
    if (!channel || !m_tuner)
        return;
    const auto known = m_guides.constFind(textForm(*channel, "stream_id"));
    if (known != m_guides.cend() && std::chrono::steady_clock::now() - known->asked < guideAge)
        return;
    // Stamped before the fetch starts, so that further calls meanwhile do not ask again. Entries
    // already known are kept, and an outdated guide stays readable until the answer replaces it.
    m_guides.insert(textForm(*channel, "stream_id"),
                    Guide{known != m_guides.cend() ? known->entries : nullptr,
                          std::chrono::steady_clock::now()});
    fetchGuide(ownedCopy(*channel));
}

// `channel` is taken by value because the coroutine still uses it after the wait, when the
// caller's record may be gone. Past the co_await, members may be touched only once `self` proves
// the object still exists.
QCoro::Task<> ChannelZap::fetchGuide(ProviderRecord channel) {
    QPointer<ChannelZap> self(this);
    const std::shared_ptr<ChannelTuner> tuner = m_tuner; // the answer may outlive the zap
    ProviderRecords entries;
    try {
        entries = co_await tuner->guide(channel);
    } catch (...) {
        // No guide lines for it: the info bar shows the channel alone, and it is not asked for
        // again while the empty guide is fresh.
    }
    if (self)
        setGuide(channel, std::make_shared<const SearchableRecords>(std::move(entries)));
}

void ChannelZap::show(int row) {
    if (row == m_shown)
        return;
    m_shown = row;
    emit shownChanged();
}

void ChannelZap::settle() {
    m_settle.stop();
    // Coming back to the playing channel does not restart it.
    if (m_shown < 0 || m_shown == m_playing)
        return;
    const std::optional<QUrl> uri = m_tuner ? m_tuner->address(*shown()) : std::nullopt;
    if (!uri)
        return; // an account that makes no address plays nothing: the channel playing goes on
    // The rows change before the signal, so a receiver that calls playing() already gets the new
    // channel.
    m_before = m_playing;
    m_playing = m_shown;
    emit playRequested(*playing(), *uri);
    askGuide();
}

void ChannelZap::setTyped(const QString& typed) {
    if (m_typed == typed)
        return;
    m_typed = typed;
    emit entryChanged();
}

// Clearing leaves the timer running, which is harmless: it then clears an empty notice, and a new
// notice restarts it.
void ChannelZap::setNotice(const QString& text) {
    if (m_notice == text)
        return;
    m_notice = text;
    if (!text.isEmpty())
        m_noticeShown.start();
    emit entryChanged();
}

std::optional<ChannelZap::StartOver> ChannelZap::startOver() const {
    const ProviderRecord* channel = playing();
    // Both pointers lead into the same list, so comparing them tells whether the user is still on
    // the playing channel.
    if (!channel || channel != shown() || !m_tuner || textForm(*channel, "tv_archive") != u"1")
        return std::nullopt;
    // Holding the shared pointer keeps the records alive for the `entry` reference below.
    const SharedRecords entries = guide(*channel);
    if (!entries)
        return std::nullopt;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QTimeZone zone = m_tuner->zone();
    const int row = rowAt(entries->records, now, zone);
    if (row < 0)
        return std::nullopt;
    const ProviderRecord& entry = entries->records[size_t(row)];
    // A programme begun before what the archive keeps cannot be started over.
    const int keptDays = textForm(*channel, "tv_archive_duration").toInt();
    // A missing or unreadable duration reads as 0 and sets no limit. With 3 days kept, a start
    // more than 72 hours ago is refused.
    const std::optional<QDateTime> start = guideTime(entry, "start", zone);
    if (!start || (keptDays > 0 && *start < now.addDays(-keptDays)))
        return std::nullopt;
    const std::optional<QUrl> address = m_tuner->catchup(*channel, entry);
    if (!address)
        return std::nullopt;
    return StartOver{*address, decodeGuideTitle(recordValue(entry, "title"))};
}
