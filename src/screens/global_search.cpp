/*
 * Searches four kinds of things for one query and lays the answers out as a flat list of rows. A
 * new query asks the live, movie and series pages directly, while the guide answers through a
 * coroutine; both paths end in showRows(), which builds the rows from the four stored results and
 * hands them to the model. A request number ties the guide's answer to the latest words, so a late
 * one is dropped. When the live, movie or series list changes, the same search runs again. Opening
 * a row hands its record or programme back to the page of its kind.
 */
#include "global_search.h"

#include "catalog_rules.h"
#include "catalog_screen.h"
#include "guide_screen.h"
#include "live_tv_screen.h"
#include "shell_screen.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace {

// Of each kind, in the order of its values: its name for the view, its heading, its "Show all"
// row, its count's words (one, many) and the shell's page it shows in.
struct KindTexts {
    const char16_t* name;
    const char16_t* heading;
    const char16_t* showAll;
    const char16_t* one;
    const char16_t* many;
    int destination;
};
// The order must match SearchRow::Kind, since textsOf() indexes with the kind's number and checks
// nothing: movie is 2, so it reads the third entry and leads to page 2.
constexpr KindTexts kindTexts[] = {
    {u"channel", u"Live TV channels", u"Show all channels found", u"channel", u"channels", 0},
    {u"programme", u"TV guide", u"Show all programmes found", u"programme", u"programmes", 1},
    {u"movie", u"Movies", u"Show all movies found", u"movie", u"movies", 2},
    {u"series", u"Series", u"Show all series found", u"series", u"series", 3},
};
const KindTexts& textsOf(SearchRow::Kind kind) {
    return kindTexts[int(kind)];
}

// "50+" where the guide was read no further.
QString countText(int count, bool more) {
    return QLocale::system().toString(count) + (more ? u"+"_s : QString());
}

} // namespace

// The list is first brought to its new length at its end, then the rows both sets have are
// compared in place. Going from 7 rows to 9 inserts rows 7 and 8; if rows 0 and 3 differ, one
// dataChanged covers 0 to 3, with the equal ones between them.
void SearchRowModel::setRows(std::vector<SearchRow> rows) {
    const size_t before = m_rows.size(), after = rows.size();
    if (after < before) {
        // Views must hear of the removal before the vector shrinks and again after it. The last
        // index is inclusive: 9 rows down to 7 removes 7 to 8.
        beginRemoveRows({}, int(after), int(before) - 1);
        m_rows.resize(after);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, int(before), int(after) - 1);
        // Just the tail goes in here; the rows before it keep their old contents until they have
        // been compared below.
        m_rows.insert(m_rows.end(), rows.begin() + qsizetype(before), rows.end());
        endInsertRows();
    }
    // Only rows that show something else: a frame is drawn for what changed, and a late answer
    // of the guide that changes nothing draws none.
    const size_t kept = std::min(before, after);
    // The record and the programme are left out because no role shows them. They can differ
    // without a signal, and the move below still stores the new ones, which _open() needs.
    const auto same = [](const SearchRow& a, const SearchRow& b) {
        return a.kind == b.kind && a.heading == b.heading && a.more == b.more &&
               a.title == b.title && a.detail == b.detail;
    };
    // Starting at kept marks "nothing differs", which the test after the move relies on.
    size_t first = kept, last = 0;
    for (size_t i = 0; i < kept; ++i)
        if (!same(m_rows[i], rows[i])) {
            first = std::min(first, i);
            last = i;
        }
    m_rows = std::move(rows);
    if (first < kept)
        emit dataChanged(index(int(first)), index(int(last)));
}

int SearchRowModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and the rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SearchRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const SearchRow& row = m_rows[size_t(index.row())];
    switch (role) {
    case kindRole:
        return QString::fromUtf16(textsOf(row.kind).name);
    case headingRole:
        return row.heading;
    case moreRole:
        return row.more;
    case titleRole:
        return row.title;
    case detailRole:
        return row.detail;
    }
    return {};
}

QHash<int, QByteArray> SearchRowModel::roleNames() const {
    return {{kindRole, "kind"},
            {headingRole, "heading"},
            {moreRole, "more"},
            {titleRole, "title"},
            {detailRole, "detail"}};
}

GlobalSearchState::GlobalSearchState(QObject* parent)
    : QObject(parent), m_model(new SearchRowModel(this)) {}

LiveTvScreenState* GlobalSearchState::live() const {
    return m_live;
}
GuideScreenState* GlobalSearchState::guide() const {
    return m_guide;
}
CatalogScreenState* GlobalSearchState::movies() const {
    return m_movies;
}
CatalogScreenState* GlobalSearchState::series() const {
    return m_series;
}
ShellScreenState* GlobalSearchState::shell() const {
    return m_shell;
}

void GlobalSearchState::setLive(LiveTvScreenState* live) {
    if (m_live == live)
        return;
    // The page and its channel model are separate senders, so each is disconnected by itself. A
    // page already destroyed has left m_live null.
    if (m_live) {
        disconnect(m_live, nullptr, this, nullptr);
        disconnect(m_live->channelModel(), nullptr, this, nullptr);
    }
    m_live = live;
    if (m_live) {
        // New lists, or a channel hidden or shown again: the answers follow.
        connect(m_live, &LiveTvScreenState::hiddenChanged, this, [this] { searchAgain(); });
        connect(m_live->channelModel(), &RecordListModel::rowsReplaced, this,
                [this] { searchAgain(); });
    }
    emit sourcesChanged();
}

void GlobalSearchState::setGuide(GuideScreenState* guide) {
    if (m_guide == guide)
        return;
    m_guide = guide;
    emit sourcesChanged();
}

void GlobalSearchState::setMovies(CatalogScreenState* movies) {
    if (m_movies == movies)
        return;
    if (m_movies)
        disconnect(m_movies->itemModel(), nullptr, this, nullptr);
    m_movies = movies;
    if (m_movies)
        connect(m_movies->itemModel(), &RecordListModel::rowsReplaced, this,
                [this] { searchAgain(); });
    emit sourcesChanged();
}

void GlobalSearchState::setSeries(CatalogScreenState* series) {
    if (m_series == series)
        return;
    if (m_series)
        disconnect(m_series->itemModel(), nullptr, this, nullptr);
    m_series = series;
    if (m_series)
        connect(m_series->itemModel(), &RecordListModel::rowsReplaced, this,
                [this] { searchAgain(); });
    emit sourcesChanged();
}

void GlobalSearchState::setShell(ShellScreenState* shell) {
    if (m_shell == shell)
        return;
    m_shell = shell;
    emit sourcesChanged();
}

// The words are compared untrimmed, so a trailing space counts as a change and searches again,
// though search() trims it away.
void GlobalSearchState::setQuery(const QString& query) {
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    search();
}

void GlobalSearchState::searchAgain() {
    if (!m_query.trimmed().isEmpty())
        search();
}

// Channels, movies and series are replaced before this returns, the programmes when the guide
// answers. A page that is not set, or an empty text, gives an empty result, which clears that
// kind's old answers.
void GlobalSearchState::search() {
    const QString text = m_query.trimmed();
    // Turns a page's finds into rows. The count is kept as the page gives it and can exceed the
    // rows: 12 channels found give a count of 12 and five rows, and showRows() reads that gap as
    // the need for a "Show all" row.
    const auto found = [&](SearchRow::Kind kind, const RecordFinds& finds) {
        Found result{finds.count, {}};
        for (const ProviderRecord& record : finds.first) {
            SearchRow row{kind};
            row.title = kind == SearchRow::Kind::channel ? channelTitle(record) : cardName(record);
            row.record = record;
            result.first.push_back(std::move(row));
        }
        return result;
    };
    m_channels =
        found(SearchRow::Kind::channel,
              m_live && !text.isEmpty() ? m_live->findChannels(text, shownPerKind) : RecordFinds{});
    m_movieItems = found(SearchRow::Kind::movie, m_movies && !text.isEmpty()
                                                     ? m_movies->findItems(text, shownPerKind)
                                                     : RecordFinds{});
    m_seriesItems = found(SearchRow::Kind::series, m_series && !text.isEmpty()
                                                       ? m_series->findItems(text, shownPerKind)
                                                       : RecordFinds{});
    // The guide's answers come from its own thread: the ones shown stay until they do, rather
    // than the rows below jumping up and back on every keystroke.
    if (text.isEmpty()) {
        // Moving the number on makes a guide answer still under way stale. Without it, programmes
        // would appear under an empty query.
        ++m_guideRequest;
        m_programmes = {};
        m_guidePending = false;
    } else {
        searchGuide(text);
    }
    showRows();
}

// The query is taken by value because the coroutine can outlive the caller's string. With no guide
// set nothing is awaited, so the empty answer is in before the call returns.
QCoro::Task<> GlobalSearchState::searchGuide(QString query) {
    QPointer<GlobalSearchState> self(this);
    const int request = ++m_guideRequest;
    m_guidePending = true;
    QVariantList programmes;
    if (m_guide)
        programmes = co_await m_guide->findProgrammes(query, guideLimit);
    // This object may be gone after the wait, so self is tested before any member is read. An
    // outdated answer leaves m_guidePending alone, as the newer request settles it.
    if (!self || request != m_guideRequest)
        co_return;
    // The count takes in all programmes read, though the loop below stops after the first
    // shownPerKind.
    Found found{int(programmes.size()), {}};
    for (const QVariant& value : std::as_const(programmes)) {
        if (found.first.size() == shownPerKind)
            break;
        const QVariantMap programme = value.toMap();
        SearchRow row{SearchRow::Kind::programme};
        row.title = programme.value(u"title"_s).toString();
        row.detail = programme.value(u"channel"_s).toString() + u" · "_s +
                     programme.value(u"times"_s).toString();
        // The whole map is kept because openDetails() takes the programme's guide id and times
        // from it.
        row.programme = programme;
        found.first.push_back(std::move(row));
    }
    m_programmes = std::move(found);
    m_guidePending = false;
    showRows();
}

// A kind with answers gives a heading, its first rows and, if more were counted than are held, a
// "Show all" row: 12 channels make 1 + 5 + 1 = 7 rows, 3 movies make 4. A kind without answers
// gets no heading.
void GlobalSearchState::showRows() {
    std::vector<SearchRow> rows;
    for (Found* kind : {&m_channels, &m_programmes, &m_movieItems, &m_seriesItems}) {
        if (kind->first.empty())
            continue;
        SearchRow head{kind->first.front().kind, true};
        // The guide is asked for guideLimit programmes at the most, so a count of 50 cannot tell
        // whether there are more.
        const bool more = kind == &m_programmes && kind->count >= guideLimit;
        head.title = QString::fromUtf16(textsOf(head.kind).heading);
        head.detail = countText(kind->count, more);
        rows.push_back(std::move(head));
        rows.insert(rows.end(), kind->first.begin(), kind->first.end());
        if (kind->count > int(kind->first.size())) {
            SearchRow all{kind->first.front().kind};
            all.more = true;
            all.title = QString::fromUtf16(textsOf(all.kind).showAll);
            rows.push_back(std::move(all));
        }
    }
    m_model->setRows(std::move(rows));
    emit answered();
}

int GlobalSearchState::answerCount() const {
    return m_channels.count + m_programmes.count + m_movieItems.count + m_seriesItems.count;
}

// One channel and 50 programmes read "1 channel, 50+ programmes". While a new guide answer is
// awaited, the count of the previous one is still part of this.
QString GlobalSearchState::summary() const {
    if (m_query.trimmed().isEmpty())
        return u"Type to search channels, the guide, movies and series"_s;
    QStringList parts;
    const std::pair<SearchRow::Kind, const Found*> kinds[] = {
        {SearchRow::Kind::channel, &m_channels},
        {SearchRow::Kind::programme, &m_programmes},
        {SearchRow::Kind::movie, &m_movieItems},
        {SearchRow::Kind::series, &m_seriesItems}};
    for (const auto& [kind, found] : kinds)
        if (found->count > 0)
            parts << countText(found->count, found == &m_programmes && found->count >= guideLimit) +
                         u' ' +
                         QString::fromUtf16(found->count == 1 ? textsOf(kind).one
                                                              : textsOf(kind).many);
    // No counts at all mean "Nothing found" only once the guide has answered too.
    if (parts.isEmpty())
        return complete() ? u"Nothing found"_s : u"Searching…"_s;
    return parts.join(u", "_s);
}

// Nothing happens when the kind's page is not set. Without a shell the page is still given the
// words, but is not brought to the front.
void GlobalSearchState::showAll(SearchRow::Kind kind) {
    const QString words = m_query.trimmed();
    const auto show = [this](SearchRow::Kind kind) {
        if (m_shell)
            m_shell->setSelectedIndex(textsOf(kind).destination);
    };
    switch (kind) {
    case SearchRow::Kind::channel:
        if (m_live) {
            show(kind);
            m_live->chooseAllChannels();
            m_live->setChannelQuery(words);
        }
        break;
    case SearchRow::Kind::programme:
        if (m_guide) {
            show(kind);
            m_guide->setSearchText(words);
        }
        break;
    case SearchRow::Kind::movie:
    case SearchRow::Kind::series:
        if (CatalogScreenState* page = kind == SearchRow::Kind::movie ? m_movies : m_series) {
            show(kind);
            page->chooseAll();
            page->setSearch(words);
        }
        break;
    }
}

// A "Show all" row counts as an answer here. With row 6 a "Show all" and row 7 a heading, a step
// of 1 from 6 gives 8; from row 1, a step of -1 meets the heading at 0 and gives -1. The step must
// not be 0, or the loop would stay on a heading.
int GlobalSearchState::nextAnswer(int row, int step) const {
    const std::vector<SearchRow>& shown = rows();
    for (int at = row + step; at >= 0 && size_t(at) < shown.size(); at += step)
        if (!shown[size_t(at)].heading)
            return at;
    return -1;
}

QCoro::Task<> GlobalSearchState::_open(int row) {
    // The -1 of nextAnswer(), a row past the end and a heading all open nothing.
    if (row < 0 || size_t(row) >= rows().size() || rows()[size_t(row)].heading)
        co_return;
    // The row is copied because the model's rows can be replaced while this runs: a page that
    // changes its list sets off searchAgain().
    const SearchRow answer = rows()[size_t(row)];
    if (answer.more) {
        showAll(answer.kind);
        co_return;
    }
    switch (answer.kind) {
    case SearchRow::Kind::channel:
        if (m_live) {
            if (m_shell)
                m_shell->setSelectedIndex(textsOf(answer.kind).destination);
            co_await m_live->_showChannel(answer.record);
        }
        break;
    case SearchRow::Kind::programme:
        if (m_guide) {
            if (m_shell)
                m_shell->setSelectedIndex(textsOf(answer.kind).destination);
            m_guide->openDetails(answer.programme, -1);
        }
        break;
    case SearchRow::Kind::movie:
        if (m_movies)
            co_await m_movies->_openItem(answer.record);
        break;
    case SearchRow::Kind::series:
        if (m_series)
            co_await m_series->_openItem(answer.record);
        break;
    }
}
