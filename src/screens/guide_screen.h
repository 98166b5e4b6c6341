#pragma once

#include "guide_store.h"
#include "live_tv_screen.h"
#include "provider_page.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

class GuideKeeper;

// The full guide as a grid: the live page's channels as it shows them (its category, favourites
// or search) down, time across from a few days back (the archive's reach) to a week ahead. Only
// what is in view, and a margin around it, is read from the store. A programme opens its
// details: the current one can be watched live, a past one on a channel with an archive played
// from its start; a future one shows its details alone. The guide is searched as the user
// types, and renewed from the provider in the background.
class GuideScreenState : public ProviderPage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LiveTvScreenState* live READ live WRITE setLive NOTIFY liveChanged)
    // The grid's time axis: its first instant and its length (Unix seconds); now, every half
    // minute.
    Q_PROPERTY(double origin READ origin CONSTANT)
    Q_PROPERTY(double span READ span CONSTANT)
    Q_PROPERTY(double now READ now NOTIFY nowChanged)
    // The days to choose from: {label, start}; today's place among them.
    Q_PROPERTY(QVariantList days READ days CONSTANT)
    Q_PROPERTY(int todayIndex READ todayIndex CONSTANT)
    // The keyboard's cursor, an instant: in the current row the programme over it is focused
    // (src/models/guide_cursor.h). It stays at now until it is first moved.
    Q_PROPERTY(double focusTime READ focusTime WRITE setFocusTime NOTIFY focusTimeChanged)
    // Grows whenever the programmes read for the rows in view change.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(bool hasGuide READ hasGuide NOTIFY guideStateChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY guideStateChanged)
    Q_PROPERTY(QString refreshFailure READ refreshFailure NOTIFY guideStateChanged)
    // Of a renewal under way: 0..1, or -1 while its size is unknown; programmes stored so far.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(double programmesRead READ programmesRead NOTIFY progressChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
    // {title, channel, times, epg, start, stop, description} of what is on now or later, the
    // soonest first.
    Q_PROPERTY(QVariantList searchResults READ searchResults NOTIFY searchChanged)
    // The programme whose details are open: its texts, and what it can be played as.
    Q_PROPERTY(bool detailsOpen READ detailsOpen NOTIFY detailsChanged)
    Q_PROPERTY(QString detailsTitle READ detailsTitle NOTIFY detailsChanged)
    Q_PROPERTY(QString detailsChannel READ detailsChannel NOTIFY detailsChanged)
    Q_PROPERTY(QString detailsTimes READ detailsTimes NOTIFY detailsChanged)
    Q_PROPERTY(QString detailsDescription READ detailsDescription NOTIFY detailsChanged)
    Q_PROPERTY(bool canWatch READ canWatch NOTIFY detailsChanged)
    Q_PROPERTY(bool canCatchup READ canCatchup NOTIFY detailsChanged)
    // A programme not ended: "Record" keeps it to record (on now: from now).
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY detailsChanged)
    // A later programme: "Remind me" tells of it a minute before it starts.
    Q_PROPERTY(bool canRemind READ canRemind NOTIFY detailsChanged)
    // What came of "Record" or "Remind me": when, or why it cannot.
    Q_PROPERTY(QString recordNotice READ recordNotice NOTIFY detailsChanged)
public:
    explicit GuideScreenState(QObject* parent = nullptr);
    ~GuideScreenState() override;

    LiveTvScreenState* live() const { return m_live; }
    void setLive(LiveTvScreenState* live);
    // A keeper of the tests' own; the program uses the run's.
    void setGuideKeeper(GuideKeeper* keeper);

    qint64 origin() const { return m_origin; }
    qint64 span() const { return m_span; }
    qint64 now() const { return m_now; }
    QVariantList days() const;
    int todayIndex() const;
    qint64 focusTime() const { return m_focusTime.value_or(m_now); }
    void setFocusTime(qint64 at);
    int revision() const { return m_revision; }
    bool hasGuide() const { return m_hasGuide; }
    bool refreshing() const;
    const QString& refreshFailure() const;
    double progress() const;
    qint64 programmesRead() const;
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    const QVariantList& searchResults() const { return m_searchResults; }
    bool detailsOpen() const { return !m_details.isEmpty(); }
    QString detailsTitle() const { return detail("title").toString(); }
    QString detailsChannel() const { return detail("channel").toString(); }
    QString detailsTimes() const { return detail("times").toString(); }
    QString detailsDescription() const { return detail("description").toString(); }
    bool canWatch() const { return detail("canWatch").toBool(); }
    bool canCatchup() const { return detail("canCatchup").toBool(); }
    bool canRecord() const { return detail("canRecord").toBool(); }
    bool canRemind() const { return detail("future").toBool() && m_detailsChannel.has_value(); }
    QString recordNotice() const { return detail("recordNotice").toString(); }

    void componentComplete() override;

    // The rows and times in view: what is not read yet is read, with a margin around it.
    Q_INVOKABLE void view(int firstRow, int lastRow, qint64 from, qint64 to);
    // The programmes read for the channel at `row`: {title, start, stop, description}, by start.
    Q_INVOKABLE QVariantList programmesAt(int row) const;
    // Changes when what programmesAt(row) gives changes, and only then: a row reads its
    // programmes again at a new revision only when they are others.
    Q_INVOKABLE double versionAt(int row) const;
    // The place in programmesAt(row) of the programme at the cursor; -1 when none is.
    Q_INVOKABLE int focusedProgramme(int row) const;
    // Its title, or "no programme"; what a screen reader says of the grid.
    Q_INVOKABLE QString focusedTitle(int row) const;
    // The cursor to the next programme of `row` (`step` 1) or the one before (-1).
    Q_INVOKABLE void move(int row, int step);
    // The details of the programme at the cursor in `row`, if there is one.
    Q_INVOKABLE void openFocused(int row);
    // Opens the details of `programme` (one of programmesAt's or searchResults') on the channel
    // at `row`, or, for -1, on the first channel the live page has with its guide.
    Q_INVOKABLE void openDetails(const QVariantMap& programme, int row);
    Q_INVOKABLE void closeDetails();
    // Of the details open: the channel live, or the programme from its start.
    Q_INVOKABLE void watch();
    Q_INVOKABLE void catchup();
    Q_INVOKABLE void record() { _record(); }
    Q_INVOKABLE void remind() { _remind(); }
    QCoro::Task<> _remind();
    QCoro::Task<> _record();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void cancelRefresh();
    Q_INVOKABLE QString channelNameAt(int row) const;
    // The row of the live page's list where the channel of `epg` is; -1 when none is.
    Q_INVOKABLE int rowOfGuide(const QString& epg) const;

    // The running tasks, for tests.
    QCoro::Task<> _view(int firstRow, int lastRow, qint64 from, qint64 to);
    QCoro::Task<> _search(QString text);
    // The programmes on now or later whose words begin with `text`'s, the soonest first, of the
    // channels the live page lists (none the user hid or the lock hides), as the search's
    // answers: at most `limit`.
    QCoro::Task<QVariantList> findProgrammes(QString text, int limit);
    QCoro::Task<> _catchup();

signals:
    void liveChanged();
    void nowChanged();
    void focusTimeChanged();
    void revisionChanged();
    void guideStateChanged();
    void progressChanged();
    void searchChanged();
    void detailsChanged();
    // What was read no longer fits the rows (the live page shows another list, a new guide
    // came): the view says again what is in view.
    void viewLost();

private:
    QVariant detail(const char* key) const { return m_details.value(QLatin1StringView(key)); }
    // An instant of the store in the viewer's zone.
    QDateTime shown(qint64 seconds) const { return QDateTime::fromSecsSinceEpoch(seconds, zone()); }
    void forget();
    std::optional<ProviderRecord> channelAt(int row) const;
    // The guide id of the channel at `row`, read in place.
    QString guideAt(int row) const;
    std::optional<ProviderRecord> channelOfGuide(const QString& epg) const;
    QVariantMap programmeMap(const GuideProgramme& programme) const;
    // The programmes read for the channel at `row`, by start; none when nothing was read.
    const QList<GuideProgramme>& programmesOf(int row) const;

    QPointer<LiveTvScreenState> m_live;
    QPointer<GuideKeeper> m_keeper;
    bool m_hasGuide = false; // kept, not asked of the disk on each evaluation
    qint64 m_origin = 0;
    qint64 m_span = 0;
    qint64 m_now = 0;
    std::optional<qint64> m_focusTime; // none: at now
    QTimer m_clock;
    int m_revision = 0;

    // Where each guide id's channel is: its row in the live page's list as shown, and its place
    // in all channels (of the list they were made from); made when first needed.
    mutable QHash<QString, int> m_rowOfGuide;
    mutable QHash<QString, qsizetype> m_placeOfGuide;
    mutable SharedRecords m_placesOf;

    // What was read: the rows and times it covers, by guide id.
    QHash<QString, QList<GuideProgramme>> m_programmes;
    // When each guide id's programmes last changed, and when all were forgotten.
    QHash<QString, qint64> m_versions;
    qint64 m_lastVersion = 0;
    qint64 m_forgotAt = 0;
    int m_firstRow = 0, m_lastRow = -1;
    qint64 m_from = 0, m_to = 0;
    int m_viewRequest = 0;

    QString m_searchText;
    QVariantList m_searchResults;
    int m_searchRequest = 0;

    QVariantMap m_details;
    std::optional<ProviderRecord> m_detailsChannel;
};
