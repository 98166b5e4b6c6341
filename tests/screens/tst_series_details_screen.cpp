/*
 * Checks how the state of a series page turns one provider answer into seasons and episodes, and
 * an episode into a play request. init() gives every test a new provider, API object and
 * navigator; shownPage() connects a state to them, starts the request with componentComplete() and
 * returns when the load state changes. Since the request leaves there, a test that wants another
 * answer registers it beforehand. Results are read from the season model by role name and from the
 * calls the navigator recorded, so no page is really opened.
 */
#include "await.h"
#include "fake_provider.h"
#include "history_store.h"
#include "recording_navigator.h"
#include "series_details_screen.h"
#include "xtream_api.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <boost/json/parse.hpp>

using Reply = FakeProvider::Reply;
// Lets a whole reply be a column of a data-driven test, as outcomes_data() uses it.
Q_DECLARE_METATYPE(FakeProvider::Reply)

// Addresses in the JSON texts are written "http:\/\/": the meta-object compiler reads a "//"
// inside a raw string as the start of a comment.
namespace {

Reply json(const QByteArray& body, int status = 200) {
    Reply r;
    r.body = body;
    r.status = status;
    return r;
}

// Season "10" stands before "2", an order that sorting as text would keep, so only sorting by
// number puts season 2 first. The three episodes of season 2 are identified by "id", by
// "stream_id" and not at all, and the subtitles come both as objects and as bare address strings.
const QByteArray twoSeasons = R"({
    "info":{"name":"Serija","subtitles":[{"url":"http:\/\/subs\/series.vtt","label":"Deutsch"}]},
    "episodes":{
        "10":[{"id":"1001","title":"Deseta","episode_num":1}],
        "2":[{"id":"201","episode_num":1,"container_extension":"mkv",
              "info":{"subtitles":["http:\/\/subs\/201.srt"]}},
             {"stream_id":202,"name":"Po imenu","episode_num":2,"container_extension":""},
             {"episode_num":3}]
    }})";

// Finds the role number by its name. An unknown name gives 0, which is Qt::DisplayRole, so a
// misspelt role reads other data instead of raising an error.
QVariant role(const QAbstractItemModel& model, int row, const QByteArray& name) {
    return model.data(model.index(row, 0), model.roleNames().key(name));
}

} // namespace

// The series page's state against a fake provider and a recording navigator.
class TestSeriesDetailsScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeProvider> provider;
    std::unique_ptr<XtreamApi> api;
    std::unique_ptr<RecordingNavigator> navigator;
    // Is handed plain pointers to the API object and the navigator, so it has to be destroyed
    // before them; cleanup() resets it first.
    std::unique_ptr<SeriesDetailsScreenState> state;

    // The page as the catalogue pushes it, shown and its request ended.
    void shownPage(const char* series = R"({"series_id":7,"name":"Serija"})",
                   HistoryStore* history = nullptr) {
        state = std::make_unique<SeriesDetailsScreenState>();
        if (history)
            state->setHistoryStore(history);
        state->setNavigator(navigator.get());
        // User, password and server given here return in the expected stream paths
        // ("/series/u/p/...") and in the history account.
        state->setSession(SessionValue(
            ZelvoSession(ZelvoCredentials("u", "p", provider->baseUrl()), ProviderRecord())));
        state->setApi(api.get());
        state->setSeries(RecordValue(boost::json::parse(series).as_object()));
        // wait() counts only signals sent while it waits, so a change to "loading" made inside
        // componentComplete() does not end it. The answer cannot be missed either, as it arrives
        // through the event loop, which runs again only in wait().
        QSignalSpy done(state.get(), &SeriesDetailsScreenState::loadStateChanged);
        state->componentComplete();
        QVERIFY(state->loading());
        QVERIFY(done.wait());
    }
    int infoRequests() const {
        int n = 0;
        // The bool adds 1 for a matching request and 0 for any other.
        for (const auto& request : provider->requests())
            n += request.query.contains("action=get_series_info");
        return n;
    }

private slots:
    void init() {
        provider = std::make_unique<FakeProvider>();
        // The default answer; a later on() for the same action replaces it, as
        // oneSeasonStartsExpanded() does.
        provider->on("get_series_info", json(twoSeasons));
        api = std::make_unique<XtreamApi>();
        navigator = std::make_unique<RecordingNavigator>();
    }
    void cleanup() {
        state.reset();
        provider.reset();
        api.reset();
    }

    void seasonsInOrderAllCollapsed() {
        shownPage();
        QCOMPARE(state->title(), QStringLiteral("Serija"));
        QVERIFY(!state->loading() && !state->failed() && state->hasEpisodes());
        QVERIFY(provider->requests().first().query.endsWith("action=get_series_info&series_id=7"));
        const SeasonListModel& seasons = *state->seasonModel();
        QCOMPARE(seasons.rowCount(), 2);
        QCOMPARE(role(seasons, 0, "title").toString(), QStringLiteral("Season 2"));
        QCOMPARE(role(seasons, 1, "title").toString(), QStringLiteral("Season 10"));
        QCOMPARE(role(seasons, 0, "expanded").toBool(), false);
        const QVariantList rows = role(seasons, 0, "episodes").toList();
        // The episode without any id is still listed, though it cannot be played.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].toMap().value("title").toString(), QStringLiteral("Po imenu"));
        // With neither "title" nor "name" the row falls back to its number, episode_num 3.
        QCOMPARE(rows[2].toMap().value("title").toString(), QStringLiteral("Episode 3"));
        QCOMPARE(rows[2].toMap().value("number").toString(), QStringLiteral("Episode 3"));

        // Shown again (a redraw): the request is never repeated.
        state->componentComplete();
        // A repeated request would reach the provider only through the event loop, so it gets time
        // to show up before the count.
        QTest::qWait(50);
        QCOMPARE(infoRequests(), 1);
    }

    void oneSeasonStartsExpanded() {
        // Covers the loose forms as well: the key "01" keeps its zero in the season title,
        // series_id is a string, and a series without a name is titled "Series".
        provider->on("get_series_info", json(R"({"episodes":{"01":[{"id":"1"}]}})"));
        shownPage(R"({"series_id":"8"})");
        QCOMPARE(state->title(), QStringLiteral("Series"));
        QCOMPARE(role(*state->seasonModel(), 0, "title").toString(), QStringLiteral("Season 01"));
        QCOMPARE(role(*state->seasonModel(), 0, "expanded").toBool(), true);
    }

    void anEpisodePlaysWithItsSubtitlesAndTheSeries() {
        shownPage();
        // Both indexes are rows of the sorted model, not places in the JSON: (0, 0) is the first
        // episode of season 2, id 201.
        state->playEpisode(0, 0);
        QCOMPARE(navigator->calls.size(), 1);
        const PlayRequest request = navigator->calls.first().request();
        QCOMPARE(navigator->calls.first().page, QStringLiteral("PlayerScreen"));
        QCOMPARE(request.uri.toString(),
                 provider->baseUrl() + QStringLiteral("/series/u/p/201.mkv"));
        // Unlike the row title, the play title takes no number: this episode has only episode_num
        // 1 and becomes plain "Episode".
        QCOMPARE(request.title, QStringLiteral("Episode"));
        QCOMPARE(request.live, false);
        QStringList urls;
        for (const ProviderSubtitle& subtitle : request.subtitles)
            urls << subtitle.url;
        // The episode's own subtitles come before those of the whole series.
        QCOMPARE(urls, (QStringList{"http://subs/201.srt", "http://subs/series.vtt"}));
        navigator->closeTop();
        QTRY_VERIFY(!gateOf(navigator.get())->playerPageOpen()); // one player page at a time

        // By "stream_id" when there is no "id", and as mp4 for an empty extension; no request.
        state->playEpisode(0, 1);
        QCOMPARE(navigator->calls.last().request().uri.path(),
                 QStringLiteral("/series/u/p/202.mp4"));
        QCOMPARE(navigator->calls.last().request().title, QStringLiteral("Po imenu"));
        navigator->closeTop();
        QTRY_VERIFY(!gateOf(navigator.get())->playerPageOpen());

        // Without an id nothing happens.
        state->playEpisode(0, 2);
        // Season row 5 does not exist, as there are only two; it is ignored just like the episode
        // without an id, and the count stays at two calls.
        state->playEpisode(5, 0);
        QCOMPARE(navigator->calls.size(), 2);
        QCOMPARE(infoRequests(), 1);
    }

    void outcomes_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("failure"); // empty: loaded
        QTest::addColumn<bool>("episodes");
        // The status decides before the body: "{}" would be valid JSON, yet the page reports the
        // 500.
        QTest::newRow("refused") << json("{}", 500) << "Loading failed (500)." << false;
        QTest::newRow("not JSON") << json("<html>") << "The server's answer is not valid JSON."
                                  << false;
        // A flat list of episodes is no failure but yields no episodes, whereas the last row's
        // list of lists is read as one season per inner list.
        QTest::newRow("episodes a list") << json(R"({"episodes":[{"id":"1"}]})") << "" << false;
        QTest::newRow("no episodes") << json(R"({"info":{}})") << "" << false;
        QTest::newRow("not an object") << json("[]") << "" << false;
        QTest::newRow("seasons as a list of lists")
            << json(R"({"episodes":[[{"id":"0"}],[{"id":"1"}]]})") << "" << true;
    }
    void outcomes() {
        QFETCH(Reply, reply);
        QFETCH(QString, failure);
        QFETCH(bool, episodes);
        provider->on("get_series_info", reply);
        shownPage(R"({"name":"Bez id"})");
        // A series record without an id still sends its request, with the word null in place of
        // the number.
        QVERIFY(provider->requests().first().query.endsWith("series_id=null"));
        QVERIFY(!state->loading());
        QCOMPARE(state->error(), failure);
        QCOMPARE(state->hasEpisodes(), episodes);
    }

    void closingThePageDropsTheOutcome() {
        Reply slow = json(twoSeasons);
        // The provider keeps this answer back until release(), so the request is sure to be under
        // way when the state is destroyed.
        slow.held = true;
        provider->on("get_series_info", slow);
        state = std::make_unique<SeriesDetailsScreenState>();
        state->setSession(SessionValue(
            ZelvoSession(ZelvoCredentials("u", "p", provider->baseUrl()), ProviderRecord())));
        state->setApi(api.get());
        state->componentComplete();
        QTRY_COMPARE(provider->pending(), 1);
        state.reset();
        provider->release();
        QTRY_COMPARE(provider->pending(), 0);
        // Nothing is compared afterwards: the test passes if the late answer, given time to arrive
        // here, does not touch the destroyed state.
        QTest::qWait(50);
    }

    // Episodes left part-seen show how far, those seen to the end a mark; a later play shows
    // at once. What is kept names the series to open it from again.
    void episodesShowWhereTheyWereLeft() {
        // Declared before the store, so it is destroyed after it and the folder is removed only
        // once the database is closed.
        QTemporaryDir dir;
        HistoryStore history(dir.filePath("history.sqlite"));
        // Must match what the page derives from its session, user name, "@" and server; otherwise
        // no saved position would be found.
        const QString account = "u@" + provider->baseUrl();
        // Position 30 of 100 shows as progress 0.3, while 98 of 100 in the next record already
        // counts as seen to the end.
        await(history.save({account, "episode:201", "", 30, 100, {}, false, {}}));
        await(history.save({account, "episode:202", "", 98, 100, {}, false, {}}));
        shownPage(R"({"series_id":7,"name":"Serija"})", &history);
        const auto rows = [this](int season) {
            QStringList out;
            for (const QVariant& row : role(*state->seasonModel(), season, "episodes").toList()) {
                const QVariantMap map = row.toMap();
                out << (map.value("finished").toBool()
                            ? QStringLiteral("seen")
                            : QString::number(map.value("progress").toDouble()));
            }
            return out;
        };
        // The -1 belongs to the third episode, which has no id and so no record. Polled, because
        // the positions may arrive after the page has loaded.
        QTRY_COMPARE(rows(0), (QStringList{"0.3", "seen", "-1"}));
        QCOMPARE(rows(1), (QStringList{"-1"}));

        // Saved while the page is open: season row 1, which is season 10, must change from -1 to
        // 0.5 without loading the series again.
        await(history.save({account, "episode:1001", "", 50, 100, {}, false, {}}));
        QTRY_COMPARE(rows(1), (QStringList{"0.5"}));

        state->playEpisode(0, 0);
        QTRY_COMPARE(navigator->calls.size(), 1);
        const PlayRequest::History kept = navigator->calls.first().request().history;
        QCOMPARE(kept.item, QStringLiteral("episode:201"));
        QCOMPARE(kept.account, account);
        // The kept source is JSON text of the series record, so parsing it must give back the
        // series_id 7 that the page was opened with.
        QCOMPARE(
            boost::json::parse(kept.source.toStdString()).as_object().at("series_id").as_int64(),
            7);
        navigator->closeTop();
    }
};

QTEST_MAIN(TestSeriesDetailsScreen)
#include "tst_series_details_screen.moc"
