/*
 * Loads one series' seasons, shows them with the viewer's progress and starts an episode.
 * componentComplete() runs loadDetails(), which fills the season model, ends the load and then
 * calls _loadHistory(); each change of the history store runs _loadHistory() again. A click
 * reaches playEpisode(), which hands copies to _play(). The coroutines that load check after
 * waiting that the page still exists.
 */
#include "series_details_screen.h"

#include <boost/json/serialize.hpp>

#include "failures.h"
#include "provider_subtitles.h"

namespace {

enum SeasonRole { titleRole = Qt::UserRole, expandedRole, episodesRole };

} // namespace

void SeasonListModel::setSeasons(std::vector<Season> seasons) {
    beginResetModel();
    m_seasons = std::move(seasons);
    endResetModel();
}

int SeasonListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_seasons.size());
}

QVariant SeasonListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_seasons.size())
        return {};
    const Season& season = m_seasons[size_t(index.row())];
    switch (role) {
    case titleRole:
        return QStringLiteral("Season ") + season.key;
    case expandedRole:
        // Only a lone season starts expanded; with two or more, every one starts closed.
        return m_seasons.size() == 1;
    case episodesRole: {
        QVariantList rows;
        for (const ProviderRecord& episode : season.episodes) {
            const auto left = m_history.constFind(QStringLiteral("episode:") + episodeId(episode));
            // A duration of zero or less counts as unknown, which also keeps the division below
            // from dividing by zero. A finished episode reports -1 as progress and true as
            // finished, so it gets the mark and no bar.
            const bool known = left != m_history.constEnd() && left->duration > 0;
            rows << QVariantMap{
                {QStringLiteral("title"), episodeRowTitle(episode)},
                {QStringLiteral("number"), episodeNumberLine(episode)},
                // The share seen, -1 when never left part-seen.
                {QStringLiteral("progress"),
                 known && !left->finished ? left->position / left->duration : -1.0},
                {QStringLiteral("finished"), known && left->finished},
            };
        }
        return rows;
    }
    }
    return {};
}

void SeasonListModel::setHistory(QHash<QString, HistoryEntry> history) {
    m_history = std::move(history);
    if (!m_seasons.empty()) // the rows change in place: an open season stays open
        emit dataChanged(index(0), index(int(m_seasons.size()) - 1), {episodesRole});
}

QHash<int, QByteArray> SeasonListModel::roleNames() const {
    return {{titleRole, "title"}, {expandedRole, "expanded"}, {episodesRole, "episodes"}};
}

SeriesDetailsScreenState::SeriesDetailsScreenState(QObject* parent)
    : ProviderPage(parent), m_seasonModel(new SeasonListModel(this)) {}

// Setting the series starts no request; loadDetails() reads m_series when the page completes, so
// it has to be set by then. Equality compares the shared pointer, so a separately made value of
// the same record still counts as a change.
void SeriesDetailsScreenState::setSeries(const RecordValue& series) {
    if (m_series == series)
        return;
    m_series = series;
    emit seriesChanged();
}

QString SeriesDetailsScreenState::title() const {
    return textFormOr(m_series.record(), {"name"}, QStringLiteral("Series"));
}

void SeriesDetailsScreenState::componentComplete() {
    if (!m_started) {
        m_started = true;
        // A store set earlier through setHistoryStore() is kept.
        if (!m_history)
            setHistoryStore(&HistoryStore::shared());
        loadDetails();
    }
}

void SeriesDetailsScreenState::setHistoryStore(HistoryStore* history) {
    // Without this, changes in the former store would go on triggering _loadHistory().
    if (m_history)
        disconnect(m_history, nullptr, this, nullptr);
    m_history = history;
    connect(history, &HistoryStore::changed, this, &SeriesDetailsScreenState::_loadHistory);
}

QCoro::Task<> SeriesDetailsScreenState::_loadHistory() {
    if (!session().isValid() || !m_history)
        co_return;
    QPointer<SeriesDetailsScreenState> self(this);
    // Numbers this read so that only the latest one is applied. If reads 1 and 2 overlap and 2
    // answers first, read 1 resumes to find m_historyLoad at 2 and drops its entries.
    const int load = ++m_historyLoad;
    QStringList items;
    for (const Season& season : m_seasonModel->seasons())
        for (const ProviderRecord& episode : season.episodes)
            items << QStringLiteral("episode:") + episodeId(episode);
    QHash<QString, HistoryEntry> entries =
        co_await m_history->entries(session().session().historyAccount(), items);
    // self is tested first, since m_historyLoad and m_seasonModel are members of a page that may
    // be gone.
    if (self && load == m_historyLoad)
        m_seasonModel->setHistory(std::move(entries));
}

QCoro::Task<> SeriesDetailsScreenState::loadDetails() {
    QPointer<SeriesDetailsScreenState> self(this);
    ProviderRecord answer;
    std::optional<QString> failure;
    try {
        // Inside the try, so a missing client or session ends as the page's error text like a
        // failed request.
        const ZelvoCredentials credentials = credentialsOrFail();
        const QString seriesId = textForm(m_series.record(), "series_id");
        answer = co_await api()->seriesInfo(credentials, seriesId);
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    if (!self)
        co_return; // the page was closed: the outcome is dropped
    if (!failure) {
        // The seasons are read out before answer is moved into m_details.
        std::optional<std::vector<Season>> seasons = seasonsOf(answer);
        m_details = std::move(answer);
        if (seasons)
            m_seasonModel->setSeasons(std::move(*seasons));
    }
    // Comes after setSeasons(), because loadStateChanged also notifies hasEpisodes, which counts
    // the model's rows.
    finishLoad(failure);
    // The history read collects its episode ids from the model, so it can only follow the seasons.
    if (hasEpisodes())
        _loadHistory();
}

// Both records are taken by value: the coroutine may still be waiting after the caller's
// references have ended.
QCoro::Task<> SeriesDetailsScreenState::_play(ProviderRecord episode, ProviderRecord details) {
    // This id also forms the "episode:" key of the play request, the same key that _loadHistory()
    // and the model look up.
    const QString id = episodeId(episode);
    if (id.isEmpty() || !navigator() || !session().isValid())
        co_return;
    QUrl uri;
    try {
        uri = session().session().credentials().seriesUri(id, episodeExtension(episode));
    } catch (const FormatFailure&) {
        co_return; // an id that makes no address cannot play
    }
    // Read before the episode is moved into sources.
    const QString title = episodePlayTitle(episode);
    // Always two entries: the episode, then the details' "info" or null in its place.
    boost::json::array sources;
    sources.emplace_back(std::move(episode));
    if (const boost::json::value* info = details.if_contains("info"))
        sources.push_back(*info);
    else
        sources.emplace_back(nullptr);
    // Made before the co_await: GCC 12 rejects a braced list inside one.
    PlayRequest request{title,
                        uri,
                        false,
                        findProviderSubtitles(boost::json::value(sources)),
                        {session().session().historyAccount(), QStringLiteral("episode:") + id,
                         QByteArray::fromStdString(boost::json::serialize(m_series.record()))}};
    co_await playOnPlayerPage(std::move(request));
}

// Both numbers are positions in the model's lists, not season or episode numbers; one outside its
// list is ignored.
void SeriesDetailsScreenState::playEpisode(int season, int episode) {
    const std::vector<Season>& seasons = m_seasonModel->seasons();
    if (season < 0 || size_t(season) >= seasons.size())
        return;
    const ProviderRecords& episodes = seasons[size_t(season)].episodes;
    if (episode < 0 || size_t(episode) >= episodes.size())
        return;
    _play(episodes[size_t(episode)], m_details);
}
