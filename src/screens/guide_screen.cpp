/*
 * Holds the state of a TV guide grid, its search and the details of one programme. The rows are
 * those of the live page's channel model, matched to programmes by guide id; _view() reads a
 * window of programmes from the keeper's store, and forget() drops it when the rows or the store
 * change. Revision and version numbers tell the view what to read again. The searches go to the
 * store directly and keep programmes whose channel can be found. openDetails() fills one map, from
 * which watching, catching up, recording and reminding take the programme. Coroutines check after
 * a wait that their result is still wanted.
 */
#include "guide_screen.h"

#include "catalog_rules.h"
#include "channel_guide.h"
#include "guide_cursor.h"
#include "guide_keeper.h"
#include "guide_rules.h"
#include "live_tv_screen.h"
#include "recorder.h"
#include "zelvo_settings.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// How far back the grid reaches: as far as the archives providers keep, commonly.
constexpr int daysBack = 3;
constexpr int daysAhead = 7;
// What is read around the rows and times in view, so that a short scroll needs no read.
constexpr int rowMargin = 20;
// In seconds, like the other times of the grid: four hours on either side.
constexpr qint64 timeMargin = 4 * 3600;
constexpr int searchLimit = 50;

} // namespace

// The grid starts at local midnight three days back and covers 3 + 7 + 1 = 11 days. The span is
// measured between two midnights rather than taken as 11 times 86400, because a change to or from
// summer time makes one of the days an hour shorter or longer.
GuideScreenState::GuideScreenState(QObject* parent) : ProviderPage(parent) {
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(zone()).date();
    const QDateTime midnight(today.addDays(-daysBack), QTime(0, 0), zone());
    m_origin = midnight.toSecsSinceEpoch();
    m_span = midnight.secsTo(midnight.addDays(daysBack + daysAhead + 1));
    m_now = QDateTime::currentSecsSinceEpoch();
    m_clock.setInterval(std::chrono::seconds(30));
    // While m_focusTime is 0, a tick announces the focus time as changed along with the current
    // time.
    connect(&m_clock, &QTimer::timeout, this, [this] {
        m_now = QDateTime::currentSecsSinceEpoch();
        emit nowChanged();
        if (!m_focusTime)
            emit focusTimeChanged();
    });
    m_clock.start();
    // Null picks the shared keeper, so m_keeper is set from the start.
    setGuideKeeper(nullptr);
}

GuideScreenState::~GuideScreenState() = default;

void GuideScreenState::setGuideKeeper(GuideKeeper* keeper) {
    if (m_keeper)
        disconnect(m_keeper, nullptr, this, nullptr);
    m_keeper = keeper ? keeper : &GuideKeeper::shared();
    connect(m_keeper, &GuideKeeper::stateChanged, this, &GuideScreenState::guideStateChanged);
    connect(m_keeper->ingest(), &GuideIngest::progressed, this, &GuideScreenState::progressChanged);
    // The programmes held came from the store's former contents, so they are dropped. m_hasGuide
    // is renewed before the signals, so that whoever listens reads the new value.
    connect(m_keeper->store(), &GuideStore::changed, this, [this] {
        m_hasGuide = m_keeper->store()->writtenAt().isValid();
        forget();
        emit guideStateChanged();
    });
    m_hasGuide = m_keeper->store()->writtenAt().isValid();
    forget();
}

// Row numbers mean places in the live page's model. Once its rows are replaced, the same number
// can be another channel, so everything held by row has to be forgotten.
void GuideScreenState::setLive(LiveTvScreenState* live) {
    if (m_live == live)
        return;
    if (m_live) {
        disconnect(m_live->channelModel(), nullptr, this, nullptr);
        disconnect(m_live, nullptr, this, nullptr);
    }
    m_live = live;
    if (m_live) {
        connect(m_live->channelModel(), &RecordListModel::rowsReplaced, this,
                &GuideScreenState::forget);
        // A channel hidden or shown again: the search finds its programmes, or no more.
        connect(m_live, &LiveTvScreenState::hiddenChanged, this, [this] {
            // Hiding a channel need not bring a new channel list, and the index in
            // channelOfGuide() is rebuilt only for a new one. Without this reset a hidden
            // channel's programmes would still be found.
            m_placesOf.reset();
            if (!m_searchText.trimmed().isEmpty())
                _search(m_searchText);
        });
    }
    forget();
    emit liveChanged();
}

void GuideScreenState::componentComplete() {
    finishLoad(); // nothing is asked of the provider: the rows are the live page's
}

// Returns to the state of nothing read. All fields are reset before the signals go out, because a
// listener may call view() at once and must not meet the old range.
void GuideScreenState::forget() {
    m_programmes.clear();
    m_versions.clear();
    // With m_versions empty, this one number lifts the version of every row past whatever the view
    // saw before.
    m_forgotAt = ++m_lastVersion;
    m_rowOfGuide.clear();
    // From 0 to -1 is an empty range, so the next _view() cannot take its rows as already held.
    m_firstRow = 0;
    m_lastRow = -1;
    ++m_viewRequest; // a read under way is for rows that are gone
    ++m_revision;
    emit revisionChanged();
    emit viewLost();
}

QVariantList GuideScreenState::days() const {
    QVariantList list;
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(zone()).date();
    const QLocale locale = QLocale::system();
    for (int d = -daysBack; d <= daysAhead; ++d) {
        const QDate day = today.addDays(d);
        const QString label = d == 0    ? u"Today"_s
                              : d == 1  ? u"Tomorrow"_s
                              : d == -1 ? u"Yesterday"_s
                                        : locale.toString(day, u"ddd d MMM"_s);
        // The start is the day's local midnight in seconds since the epoch.
        list.append(
            QVariantMap{{u"label"_s, label},
                        {u"start"_s, QDateTime(day, QTime(0, 0), zone()).toSecsSinceEpoch()}});
    }
    return list;
}

// days() begins daysBack days before today, so today stands at that index: 3, after three past
// days.
int GuideScreenState::todayIndex() const {
    return daysBack;
}

bool GuideScreenState::refreshing() const {
    return m_keeper && m_keeper->refreshing();
}

// A reference is returned, so the empty string has to outlive the call.
const QString& GuideScreenState::refreshFailure() const {
    static const QString none;
    return m_keeper ? m_keeper->failure() : none;
}

// Gives 0 when nothing is being read, -1 while the total size is unknown, and otherwise a
// fraction: 30 of 120 bytes is 0.25. It is held at 1 should the bytes read pass the total.
double GuideScreenState::progress() const {
    if (!m_keeper || !m_keeper->refreshing())
        return 0;
    const GuideIngest::Progress progress = m_keeper->ingest()->progress();
    if (progress.totalBytes <= 0)
        return -1;
    return std::min(1.0, double(progress.bytes) / double(progress.totalBytes));
}

qint64 GuideScreenState::programmesRead() const {
    return m_keeper ? m_keeper->ingest()->progress().programmes : 0;
}

// The copy lets the channel stay in use, as in the open details, after the model has replaced its
// rows.
std::optional<ProviderRecord> GuideScreenState::channelAt(int row) const {
    if (!m_live)
        return std::nullopt;
    if (const ProviderRecord* channel = m_live->channelModel()->recordAt(row))
        return ownedCopy(*channel);
    return std::nullopt;
}

// An empty result stands for no live page, no record at that row, or a channel without a guide id.
// Callers skip or refuse the empty id.
QString GuideScreenState::guideAt(int row) const {
    const ProviderRecord* channel = m_live ? m_live->channelModel()->recordAt(row) : nullptr;
    return channel ? textForm(*channel, "epg_channel_id") : QString();
}

QString GuideScreenState::channelNameAt(int row) const {
    const ProviderRecord* channel = m_live ? m_live->channelModel()->recordAt(row) : nullptr;
    return channel ? channelTitle(*channel) : QString();
}

// The index is built on the first question after forget() emptied it. Channels without a guide id
// land under the empty key, which the test above the index keeps from being asked for.
int GuideScreenState::rowOfGuide(const QString& epg) const {
    if (!m_live || epg.isEmpty())
        return -1;
    if (m_rowOfGuide.isEmpty()) {
        const int rows = m_live->channelModel()->rowCount();
        for (int row = rows - 1; row >= 0; --row) // the first row of a guide id wins
            m_rowOfGuide.insert(guideAt(row), row);
    }
    return m_rowOfGuide.value(epg, -1);
}

// Tries the rows on show first and then all channels of the live page, so a search answer does not
// depend on the category chosen there.
std::optional<ProviderRecord> GuideScreenState::channelOfGuide(const QString& epg) const {
    if (const int row = rowOfGuide(epg); row >= 0)
        return channelAt(row);
    // A channel the live page does not show now (another category) is still the programme's.
    if (!m_live || !m_live->allChannels() || epg.isEmpty())
        return std::nullopt;
    const SharedRecords& all = m_live->allChannels();
    // The index is good for one list of channels and is rebuilt when the live page holds another.
    if (m_placesOf != all) {
        m_placesOf = all;
        m_placeOfGuide.clear();
        // Going backwards lets the earliest channel overwrite later ones with the same id. If
        // places 4, 7 and 9 share an id and 4 is hidden, 9 goes in, 7 replaces it and 4 is
        // skipped, so 7 is the answer.
        for (qsizetype place = qsizetype(all->records.size()) - 1; place >= 0; --place)
            if (const ProviderRecord& channel = all->records[size_t(place)];
                !m_live->hidden(channel)) // the user hid it: its programmes are not found
                m_placeOfGuide.insert(textForm(channel, "epg_channel_id"), place);
    }
    const qsizetype place = m_placeOfGuide.value(epg, -1);
    if (place < 0)
        return std::nullopt;
    return ownedCopy(all->records[size_t(place)]);
}

void GuideScreenState::view(int firstRow, int lastRow, qint64 from, qint64 to) {
    _view(firstRow, lastRow, from, to);
}

// Both ends of the row range are inclusive. Asking for rows 30 to 45 of a long list reads 10 to
// 65, so a later request for 40 to 60 within the times held returns at once, while one reaching
// row 66 reads again.
QCoro::Task<> GuideScreenState::_view(int firstRow, int lastRow, qint64 from, qint64 to) {
    if (!m_live || !m_keeper || lastRow < firstRow)
        co_return;
    if (firstRow >= m_firstRow && lastRow <= m_lastRow && from >= m_from && to <= m_to)
        co_return;
    QPointer<GuideScreenState> self(this);
    const int request = ++m_viewRequest;
    const int first = std::max(0, firstRow - rowMargin);
    const int last = std::min(m_live->channelModel()->rowCount() - 1, lastRow + rowMargin);
    QStringList guides;
    for (int row = first; row <= last; ++row)
        if (const QString epg = guideAt(row); !epg.isEmpty())
            guides << epg;
    // Several rows may share one guide id; the store is asked for it once.
    guides.removeDuplicates();
    QCoro::Task<QList<GuideProgramme>> read =
        m_keeper->store()->window(guides, from - timeMargin, to + timeMargin);
    const QList<GuideProgramme> programmes = co_await std::move(read);
    // A newer view request or a forget() has moved the number on, and then these programmes belong
    // to a range no longer wanted.
    if (!self || request != m_viewRequest)
        co_return;
    QHash<QString, QList<GuideProgramme>> byGuide;
    for (const GuideProgramme& programme : programmes)
        byGuide[programme.channel].append(programme);
    // Only the channels whose programmes are others are read again by their rows.
    for (auto it = byGuide.cbegin(); it != byGuide.cend(); ++it)
        if (m_programmes.value(it.key()) != it.value())
            m_versions[it.key()] = ++m_lastVersion;
    // A channel that had programmes and now has none needs a new version too, or its row would go
    // on showing the old ones.
    for (auto it = m_programmes.cbegin(); it != m_programmes.cend(); ++it)
        if (!byGuide.contains(it.key()))
            m_versions[it.key()] = ++m_lastVersion;
    m_programmes = std::move(byGuide);
    // The range is recorded together with the programmes it describes, margins included, and not
    // before the read is done. Otherwise the early return above could count rows as held that are
    // still on their way.
    m_firstRow = first;
    m_lastRow = last;
    m_from = from - timeMargin;
    m_to = to + timeMargin;
    ++m_revision;
    emit revisionChanged();
}

// openDetails() reads these keys back, and the recording, reminder and catch-up take the times
// from there. Start and stop are seconds since the epoch.
QVariantMap GuideScreenState::programmeMap(const GuideProgramme& programme) const {
    return {{u"title"_s, programme.title},
            {u"description"_s, programme.description},
            {u"epg"_s, programme.channel},
            {u"start"_s, programme.start},
            {u"stop"_s, programme.stop}};
}

// The reference points into m_programmes, or to the shared empty list, and holds until the next
// read or forget().
const QList<GuideProgramme>& GuideScreenState::programmesOf(int row) const {
    static const QList<GuideProgramme> none;
    const auto found = m_programmes.constFind(guideAt(row));
    return found == m_programmes.cend() ? none : *found;
}

QVariantList GuideScreenState::programmesAt(int row) const {
    QVariantList list;
    for (const GuideProgramme& programme : programmesOf(row))
        list.append(programmeMap(programme));
    return list;
}

// Both numbers come from the one rising counter, so a row's version does not fall. After a
// forget() at 8, a channel read as number 9 gives 9, and one without programmes gives 8.
double GuideScreenState::versionAt(int row) const {
    return double(std::max(m_versions.value(guideAt(row), 0), m_forgotAt));
}

void GuideScreenState::setFocusTime(qint64 at) {
    if (m_focusTime == at)
        return;
    m_focusTime = at;
    emit focusTimeChanged();
}

// An index into programmesOf(row), negative when no programme is on at the focus time. Callers
// test for that before using it.
int GuideScreenState::focusedProgramme(int row) const {
    return programmeAt(programmesOf(row), focusTime());
}

QString GuideScreenState::focusedTitle(int row) const {
    const int at = focusedProgramme(row);
    return at >= 0 ? programmesOf(row)[at].title : u"no programme"_s;
}

// The last two arguments are the first and the last second of the grid, hence the -1.
void GuideScreenState::move(int row, int step) {
    setFocusTime(
        cursorMoved(programmesOf(row), focusTime(), step, m_origin, m_origin + m_span - 1));
}

void GuideScreenState::openFocused(int row) {
    if (const int at = focusedProgramme(row); at >= 0)
        openDetails(programmeMap(programmesOf(row)[at]), row);
}

// The text is stored at once, but searchChanged waits for the results. An empty text asks nothing
// of the store and so clears them.
void GuideScreenState::setSearchText(const QString& text) {
    if (m_searchText == text)
        return;
    m_searchText = text;
    _search(text);
}

QCoro::Task<> GuideScreenState::_search(QString text) {
    QPointer<GuideScreenState> self(this);
    const int request = ++m_searchRequest;
    QVariantList found = co_await findProgrammes(std::move(text), searchLimit);
    // Answers can overtake each other while someone types; only the one to the latest request may
    // replace the results.
    if (!self || request != m_searchRequest)
        co_return;
    m_searchResults = std::move(found);
    emit searchChanged();
}

// Twice the limit is asked of the store, since programmes without a channel fall away below: with
// a limit of 50, if 70 of 100 have none, 30 are returned.
QCoro::Task<QVariantList> GuideScreenState::findProgrammes(QString text, int limit) {
    QPointer<GuideScreenState> self(this);
    QList<GuideProgramme> found;
    if (m_keeper && !text.trimmed().isEmpty()) {
        QCoro::Task<QList<GuideProgramme>> search =
            m_keeper->store()->search(text, QDateTime::currentSecsSinceEpoch(), limit * 2);
        found = co_await std::move(search);
    }
    QVariantList results;
    // The page is gone after the wait, so no member may be touched; the caller still gets a list,
    // an empty one.
    if (!self)
        co_return results;
    // What is on now or later, the soonest first: what a search is for, mostly; the grid holds the
    // past. A programme of a channel no stream names is not shown: more are asked for than are
    // shown.
    for (const GuideProgramme& programme : found) {
        const std::optional<ProviderRecord> channel = channelOfGuide(programme.channel);
        if (!channel)
            continue;
        if (results.size() == limit)
            break;
        // The channel's name and the times are added in words, ready for a list of answers to
        // show.
        QVariantMap result = programmeMap(programme);
        result[u"channel"_s] = channelTitle(*channel);
        result[u"times"_s] =
            QLocale::system().toString(shown(programme.start).date(), u"ddd d MMM"_s) + u", "_s +
            Programme{programme.title, shown(programme.start), shown(programme.stop)}.times(zone());
        results.append(result);
    }
    co_return results;
}

// A negative row means the programme came from a search, so its channel is looked up by guide id.
// If none is found the details still open, but with nothing to watch, catch up on or record.
void GuideScreenState::openDetails(const QVariantMap& programme, int row) {
    const QString epg = programme.value(u"epg"_s).toString();
    m_detailsChannel = row >= 0 ? channelAt(row) : channelOfGuide(epg);
    const qint64 start = programme.value(u"start"_s).toLongLong();
    const qint64 stop = programme.value(u"stop"_s).toLongLong();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    bool archive = false;
    if (m_detailsChannel && textForm(*m_detailsChannel, "tv_archive") == u"1") {
        // A programme older than the archive keeps is gone from it.
        const int keptDays = textForm(*m_detailsChannel, "tv_archive_duration").toInt();
        // A missing or unreadable number of days becomes 0 and counts as no limit. With 3 days, a
        // programme that started up to 259200 seconds ago is still in the archive.
        archive = keptDays <= 0 || start >= now - qint64(keptDays) * 86400;
    }
    // The map is replaced whole, so the notice of a programme opened before does not carry over.
    m_details = programme;
    m_details[u"channel"_s] = m_detailsChannel ? channelTitle(*m_detailsChannel) : QString();
    m_details[u"times"_s] =
        QLocale::system().toString(shown(start).date(), u"dddd d MMMM"_s) + u", "_s +
        Programme{programme.value(u"title"_s).toString(), shown(start), shown(stop)}.times(zone());
    // For a programme from 20:00 to 21:00, at 19:00 it is future and can be recorded; at 20:30 it
    // can be watched, recorded and, with an archive, caught up on; from 21:00 on, catching up is
    // all that is left.
    m_details[u"canWatch"_s] = m_detailsChannel.has_value() && start <= now && now < stop;
    m_details[u"canCatchup"_s] = m_detailsChannel.has_value() && archive && start <= now;
    m_details[u"future"_s] = start > now;
    m_details[u"canRecord"_s] = m_detailsChannel.has_value() && now < stop;
    emit detailsChanged();
}

QCoro::Task<> GuideScreenState::_remind() {
    PlaybackGate* gate = playback();
    if (!canRemind() || !gate || !session().isValid())
        co_return;
    Reminder reminder{0,
                      session().session().historyAccount(),
                      textForm(*m_detailsChannel, "stream_id"),
                      channelTitle(*m_detailsChannel),
                      m_details.value(u"title"_s).toString(),
                      QDateTime::fromSecsSinceEpoch(m_details.value(u"start"_s).toLongLong())};
    // Start and guide id together tell whether the same programme is still open after the wait.
    // Closed details have neither, so they differ as well and get no notice.
    const QVariantMap asked = m_details;
    QPointer<GuideScreenState> self(this);
    const QString refused = co_await gate->reminders()->remind(reminder);
    if (!self || m_details.value(u"start"_s) != asked.value(u"start"_s) ||
        m_details.value(u"epg"_s) != asked.value(u"epg"_s))
        co_return;
    // The notice shares its key with that of _record(), so the later of the two replaces the
    // other.
    m_details[u"recordNotice"_s] =
        refused.isEmpty() ? u"You are reminded a minute before it starts."_s : refused;
    emit detailsChanged();
}

// The recorder answers with a text: empty when it accepted the programme, otherwise the reason,
// which is shown as it stands.
QCoro::Task<> GuideScreenState::_record() {
    PlaybackGate* gate = playback();
    if (!canRecord() || !m_detailsChannel || !gate || !session().isValid())
        co_return;
    const qint64 start = m_details.value(u"start"_s).toLongLong();
    Recorder::Programme programme{
        session().session().historyAccount(), textForm(*m_detailsChannel, "stream_id"),
        channelTitle(*m_detailsChannel), m_details.value(u"title"_s).toString(),
        QDateTime::fromSecsSinceEpoch(m_details.value(u"stop"_s).toLongLong())};
    const QVariantMap asked = m_details;
    QPointer<GuideScreenState> self(this);
    const QString refused =
        co_await gate->recorder()->schedule(programme, QDateTime::fromSecsSinceEpoch(start));
    // The details of another programme may be open by now.
    if (!self || m_details.value(u"start"_s) != asked.value(u"start"_s) ||
        m_details.value(u"epg"_s) != asked.value(u"epg"_s))
        co_return;
    // recordEarly() is in minutes. With 2 of them, a programme at 20:00 is recorded from 19:58:
    // asked at 19:59 the notice says it is recording, asked at 19:30 it names 19:58.
    const qint64 from = start - 60 * qint64(ZelvoSettings::shared()->recordEarly());
    m_details[u"recordNotice"_s] =
        !refused.isEmpty() ? refused
        : from <= QDateTime::currentSecsSinceEpoch()
            ? u"Recording. It is on the Recordings page."_s
            : u"It records from %1. It is on the Recordings page."_s.arg(
                  QLocale::system().toString(shown(from).time(), clockForm()));
    emit detailsChanged();
}

void GuideScreenState::closeDetails() {
    m_details.clear();
    m_detailsChannel.reset();
    emit detailsChanged();
}

void GuideScreenState::watch() {
    if (!m_details.value(u"canWatch"_s).toBool() || !m_detailsChannel || !m_live)
        return;
    // The copy is needed because closeDetails() resets m_detailsChannel before the channel is
    // used.
    const ProviderRecord channel = *m_detailsChannel;
    closeDetails();
    m_live->_previewThenFullScreen(channel);
}

void GuideScreenState::catchup() {
    _catchup();
}

// Ends without playing when the details do not allow it, when the rules give no catch-up, or when
// no address can be formed. In these cases the details stay open.
QCoro::Task<> GuideScreenState::_catchup() {
    if (!m_details.value(u"canCatchup"_s).toBool() || !m_detailsChannel || !session().isValid())
        co_return;
    // The programme as a guide entry: the catch-up rules of the short guide apply unchanged.
    GuideProgramme programme;
    // Just the two times are filled in; the title is taken from the details further down.
    programme.start = m_details.value(u"start"_s).toLongLong();
    programme.stop = m_details.value(u"stop"_s).toLongLong();
    const std::optional<Catchup> catchup =
        catchupFor(guideEntry(programme), QDateTime::currentDateTimeUtc(), zone());
    if (!catchup)
        co_return;
    QUrl uri;
    try {
        uri = session().session().credentials().catchupUri(textForm(*m_detailsChannel, "stream_id"),
                                                           catchup->minutes, catchup->start);
    } catch (const FormatFailure&) {
        co_return;
    }
    // The request is made before closeDetails(), which empties the map the title comes from.
    PlayRequest request{m_details.value(u"title"_s).toString(), uri};
    closeDetails();
    co_await playOnPlayerPage(std::move(request));
}

// Needs a valid session for its credentials. This returns nothing about the outcome: the keeper's
// and the ingest's signals, connected in setGuideKeeper(), bring the state and the progress.
void GuideScreenState::refresh() {
    if (m_keeper && session().isValid())
        m_keeper->refresh(session().session().credentials(),
                          ZelvoSettings::shared()->subtitleLanguage());
}

void GuideScreenState::cancelRefresh() {
    if (m_keeper)
        m_keeper->cancel();
}
