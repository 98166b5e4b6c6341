#pragma once

#include "provider_record.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <vector>

class CatalogScreenState;
class GuideScreenState;
class LiveTvScreenState;
class ShellScreenState;
Q_MOC_INCLUDE("catalog_screen.h")
Q_MOC_INCLUDE("guide_screen.h")
Q_MOC_INCLUDE("live_tv_screen.h")
Q_MOC_INCLUDE("shell_screen.h")

// One row of the search's answers: a kind's heading with its count, an answer of that kind, or,
// after its first few, the way to all of them on that kind's page (`more`).
// (Every member has an initializer: a row names only what it has.)
struct SearchRow {
    enum class Kind { channel, programme, movie, series };
    Kind kind = Kind::channel;
    bool heading = false;
    bool more = false;
    QString title = {};
    QString detail = {};
    ProviderRecord record = {}; // a channel, movie or series
    QVariantMap programme = {}; // a programme, as the guide page opens it
};

// The rows shown. A new set changes the rows in place, so that the view keeps its items from
// one keystroke to the next instead of making them all again.
class SearchRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { kindRole = Qt::UserRole, headingRole, moreRole, titleRole, detailRole };
    using QAbstractListModel::QAbstractListModel;
    void setRows(std::vector<SearchRow> rows);
    const std::vector<SearchRow>& rows() const { return m_rows; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<SearchRow> m_rows;
};

// The search over everything the program lists: live channels, the guide (now and later), movies
// and series, each asked of the page that already searches it, so that what the user hid or the
// parental lock hides is never found. Answers come grouped by kind, each with its count and its
// first few; opening one does what its own page does with it.
class GlobalSearchState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LiveTvScreenState* live READ live WRITE setLive NOTIFY sourcesChanged)
    Q_PROPERTY(GuideScreenState* guide READ guide WRITE setGuide NOTIFY sourcesChanged)
    Q_PROPERTY(CatalogScreenState* movies READ movies WRITE setMovies NOTIFY sourcesChanged)
    Q_PROPERTY(CatalogScreenState* series READ series WRITE setSeries NOTIFY sourcesChanged)
    // Shows the page of an answer that opens in a page of its own (a channel, a programme).
    Q_PROPERTY(ShellScreenState* shell READ shell WRITE setShell NOTIFY sourcesChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QAbstractItemModel* answers READ answers CONSTANT)
    // How many answers of all kinds (a heading is no answer); the guide's count as far as read.
    Q_PROPERTY(int answerCount READ answerCount NOTIFY answered)
    // The answers of every kind are in for the query.
    Q_PROPERTY(bool complete READ complete NOTIFY answered)
    // The counts in words, for the screen reader and the empty state.
    Q_PROPERTY(QString summary READ summary NOTIFY answered)
public:
    // Of each kind, the first this many are shown.
    static constexpr int shownPerKind = 5;
    // The guide is read this far: its count says "50+" beyond.
    static constexpr int guideLimit = 50;

    explicit GlobalSearchState(QObject* parent = nullptr);

    LiveTvScreenState* live() const;
    void setLive(LiveTvScreenState* live);
    GuideScreenState* guide() const;
    void setGuide(GuideScreenState* guide);
    CatalogScreenState* movies() const;
    void setMovies(CatalogScreenState* movies);
    CatalogScreenState* series() const;
    void setSeries(CatalogScreenState* series);
    ShellScreenState* shell() const;
    void setShell(ShellScreenState* shell);

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    QAbstractItemModel* answers() const { return m_model; }
    const std::vector<SearchRow>& rows() const { return m_model->rows(); }
    int answerCount() const;
    bool complete() const { return !m_guidePending; }
    QString summary() const;

    // The answer `step` rows from `row` (1 down, -1 up), past the headings; -1 when there is
    // none that way. From -1 down, the first.
    Q_INVOKABLE int nextAnswer(int row, int step) const;
    // Opens the answer of `row` as its page would: a channel previews on the live page, a
    // programme shows its details in the guide, a movie plays, a series shows its seasons. A
    // "Show all" row shows that kind's page searching for the same words.
    Q_INVOKABLE void open(int row) { _open(row); }
    QCoro::Task<> _open(int row);

signals:
    void sourcesChanged();
    void queryChanged();
    // The rows changed; `complete` says whether the guide's answer is among them.
    void answered();

private:
    void search();
    void showAll(SearchRow::Kind kind);
    // The lists searched changed (new ones came, something was hidden): the answers follow.
    void searchAgain();
    QCoro::Task<> searchGuide(QString query);
    void showRows();

    QPointer<LiveTvScreenState> m_live;
    QPointer<GuideScreenState> m_guide;
    QPointer<CatalogScreenState> m_movies, m_series;
    QPointer<ShellScreenState> m_shell;
    SearchRowModel* m_model;
    QString m_query;
    // Per kind, as last found: the count and the first few.
    struct Found {
        int count = 0;
        std::vector<SearchRow> first;
    };
    Found m_channels, m_programmes, m_movieItems, m_seriesItems;
    int m_guideRequest = 0;
    bool m_guidePending = false; // the guide's answer to the latest words is still to come
};
