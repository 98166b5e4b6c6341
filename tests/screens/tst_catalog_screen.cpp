/*
 * Drives a catalogue page's state, for movies and for series, through loading, choosing,
 * searching, hiding and opening, and checks what its models, its texts and the recorded navigation
 * show. The provider answers requests with canned JSON, which a test replaces by registering the
 * same key again. init() builds the collaborators for every run, makePage() wires them into a new
 * state, and loadedPage() also waits for its first load. To look at a moment in the middle of a
 * request, a test starts a coroutine, waits until the provider counts a pending reply, acts,
 * releases the reply and then awaits the coroutine.
 */
#include "await.h"
#include "catalog_screen.h"
#include "fake_provider.h"
#include "history_store.h"
#include "own_list_store.h"
#include "parental_lock.h"
#include "preference_store.h"
#include "record_value.h"
#include "recording_navigator.h"
#include "xtream_api.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Reply = FakeProvider::Reply;

// Addresses in the JSON texts are written "http:\/\/": the meta-object compiler reads a "//"
// inside a raw string as the start of a comment.
using namespace Qt::StringLiterals;

namespace {

// The status defaults to success; tests pass 500 or 403 to have the provider refuse while the body
// stays whatever they give.
Reply json(const QByteArray& body, int status = 200) {
    Reply r;
    r.body = body;
    r.status = status;
    return r;
}
// The reply stays with the provider, counted by pending(), until release(), so a test can act
// while the request is still open.
Reply held(const QByteArray& body) {
    Reply r = json(body);
    r.held = true;
    return r;
}

// Ids come both as text and as a number, and the last two entries lack an id or a name. Tests
// choose chips by row, so the order matters: row 2 is the one without an id.
const QByteArray categories = R"([
    {"category_id":"1","category_name":"Akcija"},
    {"category_id":2,"category_name":"Komedija"},
    {"category_name":"Bez id"},
    {"category_id":"4"}
])";
// Each row is an edge case: a numeric id with a poster, a title in place of a name with an empty
// extension, no stream id, capitals outside ASCII, and no name. Tests open records by position (0,
// 1 and 2), so new rows belong at the end.
const QByteArray movies = R"([
    {"stream_id":11,"name":"Kraj Puta","container_extension":"mkv","stream_icon":"http:\/\/p\/11.jpg"},
    {"stream_id":"12","title":"Night Train","container_extension":""},
    {"name":"Bez streama"},
    {"stream_id":14,"name":"ŠUMA i more"},
    {"stream_id":15}
])";
// One name per category's answer, different from those in the full list, so the grid's text alone
// tells which answer was applied.
const QByteArray comedies = R"([{"stream_id":21,"name":"Smijeh"}])";
const QByteArray action = R"([{"stream_id":31,"name":"Eksplozija"}])";
// It names the movie, so the movie counts as still offered, and it carries one subtitle for the
// player.
const QByteArray movieInfo = R"({"info":{"name":"Kraj Puta",
    "subtitles":[{"url":"http:\/\/subs\/en.srt","label":"English"}]},"movie_data":{}})";

// Reads one role of every row as text. The role is found by its name, so tests do not depend on
// role numbers; toString() turns a boolean into "true" or "false", which the chip checks compare
// with.
QStringList roleTexts(const RecordListModel& model, const QByteArray& role) {
    QStringList out;
    const int key = model.roleNames().key(role);
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row), key).toString();
    return out;
}

// Runs `task` on its own and notes when it has ended.
QCoro::Task<> noteEnd(QCoro::Task<> task, bool* ended) {
    // The flag is set only after the task has run to its end, so a task still waiting leaves it
    // false. The caller's bool must outlive this coroutine.
    co_await std::move(task);
    *ended = true;
}

// Lists the requests in the order the provider recorded them, without the login part, so the
// expected texts hold only the action and its parameters. The part removed matches the credentials
// "u" and "p" set in makePage().
QList<QByteArray> queries(const FakeProvider& provider) {
    QList<QByteArray> out;
    for (const auto& request : provider.requests()) {
        QByteArray query = request.query;
        out << query.replace("username=u&password=p&", "");
    }
    return out;
}

} // namespace

// A catalogue page's state against a fake provider and a recording navigator.
class TestCatalogScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeProvider> provider;
    // The page gets only the bare pointer. One test destroys the client while the page still
    // lives, to play a sign-out.
    std::unique_ptr<XtreamApi> api;
    std::unique_ptr<RecordingNavigator> navigator;
    std::unique_ptr<CatalogScreenState> state;
    // One directory serves the whole run of the class, which is why init() deletes the files the
    // test before left in it.
    QTemporaryDir lockDir;
    // The lock is built on a bare pointer to this. cleanup() leaves it in place, and init()
    // replaces it only after the old lock has gone.
    std::unique_ptr<PreferenceStore> lockPrefs;
    std::unique_ptr<ParentalLock> lock;
    std::unique_ptr<OwnListStore> ownLists;
    // The key under which history and own lists are kept: user name, "@" and the provider's
    // address. Entries saved under another key must not show on the page.
    const QString account() const { return "u@" + provider->baseUrl(); }

    // Builds a page without loading it; the state already reports loading at this point. A second
    // call within a test replaces the page but keeps the provider, client and stores, which is how
    // tests check what lasts from one page to the next.
    void makePage(CatalogScreenState::Kind type = CatalogScreenState::Movie) {
        state = std::make_unique<CatalogScreenState>();
        state->setParentalLock(lock.get());
        state->setOwnListStore(ownLists.get());
        state->setType(type);
        state->setNavigator(navigator.get());
        // These credentials reappear in the stream paths, as in /movie/u/p/11.mkv, and in the
        // login part that queries() strips.
        state->setSession(SessionValue(
            ZelvoSession(ZelvoCredentials("u", "p", provider->baseUrl()), ProviderRecord())));
        state->setApi(api.get());
    }
    // Makes a page and waits for its first load, whether it succeeds or fails. A QVERIFY that
    // fails here marks the test as failed but returns only from this helper.
    void loadedPage(CatalogScreenState::Kind type = CatalogScreenState::Movie) {
        makePage(type);
        await(state->_load());
        QVERIFY(!state->loading());
    }
    // Names as the grid's model gives them, so the search and the hidden or locked categories have
    // already been applied.
    QStringList shownNames() const { return roleTexts(*state->itemModel(), "name"); }

private slots:
    // Qt Test calls this before each test function and again before each row of its data, so
    // answers, PINs and lists changed by one run do not reach the next.
    void init() {
        provider = std::make_unique<FakeProvider>();
        provider->on("get_vod_categories", json(categories));
        provider->on("get_vod_streams", json(movies));
        // The keys with a category answer that category's requests; the request for all items gets
        // the plain key's list.
        provider->on("get_vod_streams?category_id=2", json(comedies));
        provider->on("get_vod_streams?category_id=1", json(action));
        provider->on("get_vod_info", json(movieInfo));
        // Short limits, so that a held reply that is not released ends as a timeout within the
        // five seconds a QTRY_ check waits by default.
        api = std::make_unique<XtreamApi>(XtreamApi::TimeLimits{std::chrono::milliseconds(3000),
                                                                std::chrono::milliseconds(1500)});
        navigator = std::make_unique<RecordingNavigator>();
        // A PIN left in this file would lock the next test's page. On the first run there is no
        // file, and the failed removal does not matter.
        QFile::remove(lockDir.filePath("prefs.ini"));
        lockPrefs = std::make_unique<PreferenceStore>(lockDir.filePath("prefs.ini"));
        lock = std::make_unique<ParentalLock>(lockPrefs.get());
        // The lock has read its stored state before a page is given it.
        await(lock->load());
        QFile::remove(lockDir.filePath("lists.sqlite"));
        ownLists = std::make_unique<OwnListStore>(lockDir.filePath("lists.sqlite"));
    }
    // The page goes first, because it was given bare pointers to the lock, the list store and the
    // client. The navigator stays until init() replaces it.
    void cleanup() {
        state.reset();
        ownLists.reset();
        lock.reset();
        provider.reset(); // lets every held reply go before the client goes
        api.reset();
    }

    // Holding the categories' answer shows the order of a load: the items are not requested until
    // the categories have arrived.
    void openingLoadsCategoriesThenAllItems() {
        provider->on("get_vod_categories", held(categories));
        makePage();
        QVERIFY(state->loading());
        auto load = state->_load();
        // The coroutine only gets on while the event loop runs, so the test turns the loop until
        // the request has reached the provider.
        QTRY_COMPARE(provider->pending(), 1);
        QCOMPARE(queries(*provider), QList<QByteArray>{"action=get_vod_categories"});
        provider->release();
        await(std::move(load));
        QCOMPARE(queries(*provider),
                 (QList<QByteArray>{"action=get_vod_categories", "action=get_vod_streams"}));
        QVERIFY(!state->loading() && !state->failed() && state->allSelected());
        // A category without a name gets the label "Kategorija", and one without an id is still
        // listed.
        QCOMPARE(roleTexts(*state->categoryModel(), "name"),
                 (QStringList{"Akcija", "Komedija", "Bez id", "Kategorija"}));
        // "Night Train" comes from the title, the movie without a stream id is shown like the
        // others, and the one with neither name nor title gets the label "Bez naziva".
        QCOMPARE(shownNames(), (QStringList{"Kraj Puta", "Night Train", "Bez streama",
                                            "ŠUMA i more", "Bez naziva"}));
        QCOMPARE(roleTexts(*state->itemModel(), "poster"),
                 (QStringList{"http://p/11.jpg", "", "", "", ""}));
    }

    void chipsAndRefresh() {
        loadedPage();
        // chooseCategory() takes a row of the chips, while _selectCategory() takes an id. Row 1 is
        // "Komedija", whose id is the number 2 in the JSON.
        state->chooseCategory(1);
        // Loading is reported before the call returns, so the wait on the next line cannot pass
        // too early.
        QVERIFY(state->loading() && !state->allSelected());
        QTRY_VERIFY(!state->loading());
        QCOMPARE(shownNames(), QStringList{"Smijeh"});
        QCOMPARE(roleTexts(*state->categoryModel(), "selected"),
                 (QStringList{"false", "true", "false", "false"}));

        // Refresh keeps the chip and asks for both lists again.
        await(state->_load());
        // mid(2) leaves out the two requests of the first load. What remains is the chip's own
        // request, then the refresh: the categories and the items of the chip still chosen.
        QCOMPARE(
            queries(*provider).mid(2),
            (QList<QByteArray>{"action=get_vod_streams&category_id=2", "action=get_vod_categories",
                               "action=get_vod_streams&category_id=2"}));
        QCOMPARE(shownNames(), QStringList{"Smijeh"});

        // A category without an id asks for "null"; "Sve" asks for everything.
        state->chooseCategory(2);
        QTRY_VERIFY(!state->loading());
        QVERIFY(queries(*provider).last().endsWith("category_id=null"));
        state->chooseAll();
        QTRY_VERIFY(!state->loading());
        QVERIFY(state->allSelected() && !state->failed());
        QCOMPARE(shownNames().size(), 5);
    }

    // Covers both kinds of failure, a refusing status and a body that is not JSON, each with its
    // own text.
    void aFailureShowsItsTextUntilALoadSucceeds() {
        provider->on("get_vod_categories", json("{}", 500));
        loadedPage();
        QCOMPARE(state->error(), QStringLiteral("Učitavanje nije uspjelo (500)."));
        // With the categories refused the grid stays empty too, although the provider has an
        // answer ready for the items.
        QCOMPARE(state->categoryModel()->rowCount(), 0);
        QCOMPARE(state->itemModel()->rowCount(), 0);
        // An id can be chosen although no categories were loaded, and this success clears the
        // failure text.
        await(state->_selectCategory(QStringLiteral("2")));
        QVERIFY(!state->failed());
        QCOMPARE(shownNames(), QStringList{"Smijeh"});

        // A failed chip keeps the items it had; the failure text hides them.
        provider->on("get_vod_streams?category_id=1", json("not json"));
        await(state->_selectCategory(QStringLiteral("1")));
        QCOMPARE(state->error(), QStringLiteral("The server's answer is not valid JSON."));
        QCOMPARE(shownNames(), QStringList{"Smijeh"});
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty") << ""
                               << QStringList{"Kraj Puta", "Night Train", "Bez streama",
                                              "ŠUMA i more", "Bez naziva"};
        QTest::newRow("case") << "kraj p" << QStringList{"Kraj Puta"};
        // The match may lie inside a word and ignores case: "RAI" finds the "rai" in "Train".
        QTest::newRow("anywhere") << "RAI" << QStringList{"Night Train"};
        QTest::newRow("title when no name") << "night" << QStringList{"Night Train"};
        QTest::newRow("non-ASCII case") << "šuma" << QStringList{"ŠUMA i more"};
        // "Bez naziva" is only the label shown for a missing name; the search looks at what the
        // record itself holds.
        QTest::newRow("no name is not searched by its label") << "naziva" << QStringList{};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        loadedPage();
        state->setSearch(query);
        // The grid is compared without waiting, because the filter takes effect within
        // setSearch().
        QCOMPARE(shownNames(), shown);
        QVERIFY(!state->failed());
        // The search stays when a chip brings other items.
        await(state->_selectCategory(QStringLiteral("2")));
        QCOMPARE(state->search(), query);
    }

    // Two loads overlap in both halves of this test; the answer to the older choice must change
    // neither the items nor the loading state when it arrives.
    void onlyTheLatestChoiceIsApplied() {
        loadedPage();
        provider->on("get_vod_streams?category_id=1", held(action));
        auto slow = state->_selectCategory(QStringLiteral("1"));
        QTRY_COMPARE(provider->pending(), 1);
        // Category 2 is asked for and answered in full while the answer for category 1 is still
        // held.
        await(state->_selectCategory(QStringLiteral("2")));
        QVERIFY(!state->loading());
        QCOMPARE(shownNames(), QStringList{"Smijeh"});
        provider->release();
        await(std::move(slow));
        // Applying the late answer would have shown "Eksplozija" here.
        QCOMPARE(shownNames(), QStringList{"Smijeh"});
        QVERIFY(!state->loading());

        // Refresh pressed while a chip loads: the chip chosen last wins.
        Reply late = json(categories);
        // Long enough for the choice below to finish while the refresh is still waiting for its
        // categories.
        late.delay = std::chrono::milliseconds(500);
        provider->on("get_vod_categories", late);
        auto refresh = state->_load();
        QTRY_COMPARE(provider->pending(), 1);
        // No id means all items, the same choice as chooseAll().
        await(state->_selectCategory(std::nullopt));
        QVERIFY(!state->loading());
        QCOMPARE(shownNames().size(), 5);
        provider->release();
        await(std::move(refresh));
        QVERIFY(!state->loading());
        QVERIFY(state->allSelected());
    }

    void aMovieOpensWithItsSubtitles() {
        loadedPage();
        // The coroutine is kept, not awaited at once, so that the open page can be checked first.
        // closeTop() comes before the await, which would otherwise wait with the page still open.
        auto open = state->_openItem(state->items()->records.at(0));
        QTRY_COMPARE(navigator->calls.size(), 1);
        // The reference holds only until another call is recorded, so the second opening below
        // reads the list anew.
        const auto& call = navigator->calls.first();
        QCOMPARE(call.page, QStringLiteral("PlayerScreen"));
        QCOMPARE(call.request().title, QStringLiteral("Kraj Puta"));
        // The address is made of the base, the kind, the credentials, the stream id and the
        // container extension: stream 11 with "mkv" ends in /movie/u/p/11.mkv.
        QCOMPARE(call.request().uri.toString(),
                 provider->baseUrl() + QStringLiteral("/movie/u/p/11.mkv"));
        QCOMPARE(call.request().live, false);
        const QList<ProviderSubtitle> subtitles = call.request().subtitles;
        QCOMPARE(subtitles.size(), 1);
        QCOMPARE(subtitles.first().url, QStringLiteral("http://subs/en.srt"));
        // The subtitles come from this extra request, made for the movie being opened.
        QVERIFY(queries(*provider).last().contains("action=get_vod_info&vod_id=11"));
        navigator->closeTop();
        await(std::move(open));

        // An empty extension plays as mp4, a title stands in for a missing name.
        auto second = state->_openItem(state->items()->records.at(1));
        QTRY_COMPARE(navigator->calls.size(), 2);
        QCOMPARE(navigator->calls.last().request().uri.path(), QStringLiteral("/movie/u/p/12.mp4"));
        QCOMPARE(navigator->calls.last().request().title, QStringLiteral("Night Train"));
        navigator->closeTop();
        await(std::move(second));
    }

    // What was left part-seen comes back above the grid and on its card, and opens as a card
    // does; what was seen to the end, a live channel or an entry with nothing to open it from
    // does not. Each series shows once, as its episode left last.
    void leftItemsAreContinued_data() {
        QTest::addColumn<CatalogScreenState::Kind>("type");
        QTest::addColumn<QStringList>("continued");
        QTest::addColumn<QList<double>>("progress");
        // Movie 12 was left at 25 of 100, hence 0.25. Movie 11 at 99 counts as seen, and movie 14
        // has no readable record to open it from.
        QTest::newRow("movies") << CatalogScreenState::Movie << QStringList{"Night Train"}
                                << QList<double>{0.25};
        // Episodes 501 and 502 both belong to series 5. 501 was left later (4 against 3), so its
        // 10 of 100 gives 0.1. Series 6 was left last of all (5), so it stands first with 0.5.
        QTest::newRow("series") << CatalogScreenState::Series << QStringList{"Serija B", "Serija A"}
                                << QList<double>{0.5, 0.1};
    }
    void leftItemsAreContinued() {
        QFETCH(CatalogScreenState::Kind, type);
        QFETCH(QStringList, continued);
        QFETCH(QList<double>, progress);
        QTemporaryDir dir;
        HistoryStore history(dir.filePath("history.sqlite"));
        const QString account = "u@" + provider->baseUrl();
        // The length is fixed at 100, so the position reads as a percentage. "at" is in seconds
        // and only sets which entry was left later; "source" is the JSON record the card is named
        // and opened from.
        const auto left = [&](const char* item, double position, const char* source, int at) {
            await(history.save({account, item, "", position, 100,
                                QDateTime::fromSecsSinceEpoch(1'800'000'000 + at), false, source}));
        };
        left("movie:12", 25, R"({"stream_id":"12","title":"Night Train"})", 1);
        left("movie:11", 99, R"({"stream_id":11,"name":"Kraj Puta"})", 2); // seen
        left("movie:14", 30, "not json", 3);
        left("episode:501", 10, R"({"series_id":5,"name":"Serija A"})", 4);
        left("episode:502", 20, R"({"series_id":5,"name":"Serija A"})", 3); // left before 501
        left("episode:601", 50, R"({"series_id":6,"name":"Serija B"})", 5);
        // The same kind of entry under another account; movie 15 is in the grid, but this entry
        // must not bring it onto the row.
        await(history.save({"someone@else",
                            "movie:15",
                            "",
                            20,
                            100,
                            {},
                            false,
                            R"({"stream_id":15,"name":"Not theirs"})"}));
        provider->on("get_series_categories", json(categories));
        provider->on("get_series", json(R"([{"series_id":5,"name":"Serija A"}])"));

        makePage(type);
        state->setHistoryStore(&history);
        await(state->_load());
        // The history is awaited on its own, so the row can be compared at once without polling.
        await(state->_loadHistory());
        QCOMPARE(roleTexts(*state->continueModel(), "name"), continued);
        const RecordListModel& row = *state->continueModel();
        for (int i = 0; i < progress.size(); ++i)
            QCOMPARE(row.data(row.index(i), row.roleNames().key("progress")).toDouble(),
                     progress[i]);

        const RecordListModel& grid = *state->itemModel();
        const int progressRole = grid.roleNames().key("progress");
        // The grid row that matches a continued entry: "Night Train" is row 1 of the movies, and
        // "Serija A" is the only series.
        const double shown =
            grid.data(grid.index(type == CatalogScreenState::Movie ? 1 : 0), progressRole)
                .toDouble();
        QCOMPARE(shown, type == CatalogScreenState::Movie ? 0.25 : 0.1);
        // A progress of -1 stands for no bar. For series, row 0 is the same card as above, so 0.1
        // is expected again.
        QCOMPARE(grid.data(grid.index(0), progressRole).toDouble(),
                 type == CatalogScreenState::Movie ? -1.0 : 0.1); // seen to the end: no bar

        // The stored record of movie 12 has no extension, so it plays as mp4. A series opens its
        // details page and not the episode left.
        state->openContinueAt(0);
        QTRY_COMPARE(navigator->calls.size(), 1);
        if (type == CatalogScreenState::Movie) {
            QCOMPARE(navigator->calls.first().request().uri.path(),
                     QStringLiteral("/movie/u/p/12.mp4"));
            // The request carries the history key, so the player's progress can be tied to the
            // same entry.
            QCOMPARE(navigator->calls.first().request().history.item, QStringLiteral("movie:12"));
        } else {
            QCOMPARE(navigator->calls.first().page, QStringLiteral("SeriesDetailsScreen"));
        }
        navigator->closeTop();

        // Cleared, the row goes at once.
        await(history.clear());
        QTRY_COMPARE(state->continueModel()->rowCount(), 0);
    }

    // A "Continue watching" movie whose information names nothing is one the provider no longer
    // offers: it does not play, the page says so, and takes it off the row when asked (or keeps
    // it). Information that names it, or that cannot be had, plays as before.
    // The provider renumbered its movies: one left part-seen is found again by its name and
    // keeps its place in the history under its new id; one not found stays as it was.
    void aRenumberedMovieKeepsItsPlaceInTheHistory() {
        QTemporaryDir dir;
        HistoryStore history(dir.filePath("history.sqlite"));
        const QString account = "u@" + provider->baseUrl();
        // Neither 71 nor 72 is among the provider's ids. "Kraj Puta" is there as stream 11, while
        // "Nestali film" matches nothing.
        for (const auto& [item, source] :
             {std::pair{"movie:71", R"({"stream_id":"71","name":"Kraj Puta"})"},
              std::pair{"movie:72", R"({"stream_id":"72","name":"Nestali film"})"}})
            await(
                history.save({account, QString::fromLatin1(item), "", 25, 100, {}, false, source}));
        makePage();
        state->setHistoryStore(&history);
        await(state->_load());
        // The move may finish after the load has ended. QTRY_VERIFY evaluates its expression anew
        // on each try, so the store is read again until the new key appears.
        QTRY_VERIFY(await(history.find(account, "movie:11")));
        const std::optional<HistoryEntry> moved = await(history.find(account, "movie:11"));
        QCOMPARE(moved->position, 25.0);
        // The stored record has to change with the key, since the movie is opened from that
        // record.
        QVERIFY(moved->source.contains("\"stream_id\":11"));
        // The entry is moved, not copied: the old key is gone.
        QVERIFY(!await(history.find(account, "movie:71")));
        QVERIFY(await(history.find(account, "movie:72")));
        QTRY_COMPARE(roleTexts(*state->continueModel(), "name"),
                     (QStringList{"Nestali film", "Kraj Puta"})); // the one left last first
    }

    // Chips moved by the user keep their order, in the next page too, found again by name after
    // the provider renumbers; the first moves no further left.
    void categoriesKeepTheUsersOrder() {
        loadedPage();
        const auto chips = [&] { return roleTexts(*state->categoryModel(), "name"); };
        QCOMPARE(chips().mid(0, 2), (QStringList{"Akcija", "Komedija"}));
        QSignalSpy moved(state.get(), &CatalogScreenState::categoryMoved);
        // The arguments are the chip's row and the step: row 1 with -1 goes to row 0. The second
        // move starts at row 0 and changes nothing.
        await(state->_moveCategory(1, -1));
        QCOMPARE(chips().mid(0, 2), (QStringList{"Komedija", "Akcija"}));
        QCOMPARE(moved.value(0).value(0).toInt(), 0);
        await(state->_moveCategory(0, -1));
        QCOMPARE(chips().mid(0, 2), (QStringList{"Komedija", "Akcija"}));

        // "Komedija" comes back with id 20 and in capitals, so it can only be matched by a name
        // compared without case. "Drama" was never placed by the user and comes after the known
        // ones.
        provider->on("get_vod_categories", json(R"([{"category_id":"1","category_name":"Akcija"},
            {"category_id":"20","category_name":"KOMEDIJA"},{"category_id":"3","category_name":"Drama"}])"));
        loadedPage();
        QTRY_COMPARE(chips(), (QStringList{"KOMEDIJA", "Akcija", "Drama"}));
        const OwnLists stored = await(ownLists->read(account()));
        QCOMPARE(stored.categoryOrder.keys(), QStringList{u"movie"_s}); // each kind its own
        // The stored entry has taken over the new id, 20 in place of 2.
        QCOMPARE(stored.categoryOrder.value(u"movie"_s).value(0).item.id, u"20"_s);
    }

    void aMovieNoLongerOfferedIsSaidSo_data() {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("gone");
        // The two empty forms arrive with status 200; it is the lack of any name in them, not an
        // error, that marks the movie as gone.
        QTest::newRow("empty parts") << QByteArray(R"({"info":[],"movie_data":[]})") << 200 << true;
        QTest::newRow("an empty list") << QByteArray("[]") << 200 << true;
        QTest::newRow("the movie's own") << movieInfo << 200 << false;
        QTest::newRow("refused") << QByteArray() << 500 << false;
    }
    void aMovieNoLongerOfferedIsSaidSo() {
        QFETCH(QByteArray, info);
        QFETCH(int, status);
        QFETCH(bool, gone);
        QTemporaryDir dir;
        HistoryStore history(dir.filePath("history.sqlite"));
        const QString account = "u@" + provider->baseUrl();
        await(history.save({account,
                            "movie:12",
                            "",
                            25,
                            100,
                            {},
                            false,
                            R"({"stream_id":"12","title":"Night Train"})"}));
        provider->on("get_vod_info", json(info, status));
        makePage();
        state->setHistoryStore(&history);
        await(state->_load());
        await(state->_loadHistory());
        QSignalSpy said(state.get(), &CatalogScreenState::goneChanged);

        // The second argument says that the opening comes from the "Continue watching" row; only
        // then does an empty answer stop the movie from playing.
        auto open = state->_openItem(*state->continueModel()->recordAt(0), true);
        if (!gone) {
            QTRY_COMPARE(navigator->calls.size(), 1);
            QCOMPARE(state->goneTitle(), QString());
            navigator->closeTop();
            await(std::move(open));
            return;
        }
        // No page has to be closed here: the opening ends by itself once the movie is found to be
        // gone.
        await(std::move(open));
        QVERIFY(navigator->calls.isEmpty());
        QCOMPARE(state->goneTitle(), QStringLiteral("Night Train"));
        QCOMPARE(said.size(), 1);
        // Keeping clears the message and leaves the entry on the row, so the same movie can be
        // tried again below.
        state->keepGone();
        QCOMPARE(state->goneTitle(), QString());
        QCOMPARE(state->continueModel()->rowCount(), 1);
        // From the grid it is the player's to say.
        auto fromGrid = state->_openItem(*state->itemModel()->recordAt(1));
        QTRY_COMPARE(navigator->calls.size(), 1);
        navigator->closeTop();
        await(std::move(fromGrid));

        state->openContinueAt(0);
        QTRY_COMPARE(state->goneTitle(), QStringLiteral("Night Train"));
        // Removing deletes the entry from the store as well, and the row then follows the store.
        await(state->_removeGone());
        QCOMPARE(state->goneTitle(), QString());
        QTRY_COMPARE(state->continueModel()->rowCount(), 0);
        QVERIFY(!await(history.find(account, "movie:12")));
    }

    // With a PIN set, adult categories (by name, or by a flagged item) and what is in them are
    // in no list, search or row until the PIN is entered; setting a PIN takes them away at once.
    void aLockedCatalogueHidesAdultCategories() {
        // Category 5 is adult by its name. Category 2 looks harmless but holds a flagged movie in
        // the list below.
        provider->on("get_vod_categories", json(R"([
            {"category_id":"1","category_name":"Akcija"},
            {"category_id":"2","category_name":"Komedija"},
            {"category_id":"5","category_name":"XXX Filmovi"}])"));
        // Movie 41 goes with category 5. Movie 42 is flagged, which makes category 2 adult and
        // takes "Smijeh" along, so only "Eksplozija" is left.
        provider->on("get_vod_streams", json(R"([
            {"stream_id":31,"name":"Eksplozija","category_id":"1"},
            {"stream_id":41,"name":"Vruce noci","category_id":"5"},
            {"stream_id":42,"name":"Vruce ljeto","category_id":"2","is_adult":"1"},
            {"stream_id":21,"name":"Smijeh","category_id":"2"}])"));
        // Movie 43 appears only in this category's own list, so category 1 passes as harmless
        // until its chip is chosen. The flag comes as a number here and as text above; both must
        // count.
        provider->on(
            "get_vod_streams?category_id=1",
            json(R"([{"stream_id":31,"name":"Eksplozija","category_id":"1"},)"
                 R"({"stream_id":43,"name":"Vruce more","category_id":"1","is_adult":1}])"));
        QTemporaryDir dir;
        HistoryStore history(dir.filePath("history.sqlite"));
        const QString account = "u@" + provider->baseUrl();
        await(history.save({account,
                            "movie:41",
                            "",
                            30,
                            100,
                            {},
                            false,
                            R"({"stream_id":41,"name":"Vruce noci","category_id":"5"})"}));
        await(history.save({account,
                            "movie:31",
                            "",
                            20,
                            100,
                            {},
                            false,
                            R"({"stream_id":31,"name":"Eksplozija","category_id":"1"})"}));
        // The PIN is set before the page exists, so its very first load is already a locked one.
        QVERIFY(await(lock->setPin("1234", "1234")));

        makePage();
        state->setHistoryStore(&history);
        await(state->_load());
        await(state->_loadHistory());
        QCOMPARE(roleTexts(*state->categoryModel(), "name"), QStringList{"Akcija"});
        QCOMPARE(shownNames(), QStringList{"Eksplozija"});
        // "vruce" would match movies 41 and 42, so an empty result shows that the search cannot
        // reach what is hidden.
        state->setSearch("vruce");
        QCOMPARE(state->itemModel()->rowCount(), 0);
        state->setSearch("");
        // Movie 41 is kept off the row through the category id in its stored record.
        QCOMPARE(roleTexts(*state->continueModel(), "name"), QStringList{"Eksplozija"});
        // A flagged movie in a category that looked harmless: the category is adult, and goes
        // with all it holds.
        await(state->_selectCategory("1"));
        QCOMPARE(shownNames(), QStringList());
        QCOMPARE(state->categoryModel()->rowCount(), 0);

        // The PIN entered: everything is back.
        QVERIFY(await(lock->unlock("1234")));
        QTRY_COMPARE(state->categoryModel()->rowCount(), 3);
        // Four names are the list of all items; the answer for category 1 alone has two.
        QTRY_COMPARE(shownNames().size(), 4);
        QTRY_COMPARE(state->continueModel()->rowCount(), 2);

        // Locked again (a new PIN): nothing adult shows even before the lists are made again.
        QVERIFY(await(lock->removePin("1234")));
        QTRY_COMPARE(shownNames().size(), 4);
        // The categories are held, so the reload that follows the new PIN cannot finish before the
        // checks below.
        provider->on("get_vod_categories", held(R"([{"category_id":"5","category_name":"XXX"}])"));
        QVERIFY(await(lock->setPin("4321", "4321")));
        QCOMPARE(shownNames(), QStringList());
        QCOMPARE(state->categoryModel()->rowCount(), 0);
        QVERIFY(state->allSelected());
        provider->release();
        QTRY_VERIFY(!state->loading());
        // The list of all has no flagged movie in category 1, so "Eksplozija" is shown again,
        // while movie 42 still takes "Smijeh" with it.
        QCOMPARE(shownNames(), QStringList{"Eksplozija"});
        QCOMPARE(roleTexts(*state->continueModel(), "name"), QStringList{"Eksplozija"});
    }

    // A hidden category leaves the chips, and its items the grid of all, the search and the
    // "Continue watching" row; shown again elsewhere, it is back; the provider renumbers its
    // categories and it stays hidden.
    void aHiddenCategoryLeavesEveryList_data() {
        QTest::addColumn<CatalogScreenState::Kind>("type");
        QTest::newRow("movies") << CatalogScreenState::Movie;
        QTest::newRow("series") << CatalogScreenState::Series;
    }
    void aHiddenCategoryLeavesEveryList() {
        QFETCH(CatalogScreenState::Kind, type);
        const bool movies = type == CatalogScreenState::Movie;
        const QByteArray id = movies ? "stream_id" : "series_id";
        // "ID": the item's id key of the kind.
        const auto withIds = [&](QByteArray json) { return json.replace("ID", id); };
        const QByteArray all = withIds(R"([{"ID":11,"name":"Eksplozija","category_id":"1"},
            {"ID":21,"name":"Smijeh","category_id":"2"},
            {"ID":22,"name":"Smijeh opet","category_id":"2"}])");
        const QByteArray twoCategories = R"([{"category_id":"1","category_name":"Akcija"},
            {"category_id":"2","category_name":"Komedija"}])";
        provider->on(movies ? "get_vod_categories" : "get_series_categories", json(twoCategories));
        provider->on(movies ? "get_vod_streams" : "get_series", json(all));
        provider->on(movies ? "get_vod_streams?category_id=2" : "get_series?category_id=2",
                     json(comedies));
        QTemporaryDir dir;
        HistoryStore history(dir.filePath("history.sqlite"));
        // For a series the entry is an episode, but its record describes the series, whose
        // category decides whether it is hidden.
        await(history.save({account(),
                            movies ? "movie:21" : "episode:901",
                            "",
                            20,
                            100,
                            {},
                            false,
                            withIds(R"({"ID":21,"name":"Smijeh","category_id":"2"})")}));
        makePage(type);
        state->setHistoryStore(&history);
        await(state->_load());
        await(state->_loadHistory());
        QCOMPARE(roleTexts(*state->continueModel(), "name"), QStringList{"Smijeh"});
        // The category about to be hidden is chosen first, so hiding it must also bring the page
        // back to all items.
        state->chooseCategory(1);
        QTRY_VERIFY(!state->allSelected());

        await(state->_hideCategory(state->categories()->records[1]));
        QCOMPARE(roleTexts(*state->categoryModel(), "name"), QStringList{"Akcija"});
        QTRY_VERIFY(state->allSelected()); // the category shown went
        QTRY_COMPARE(shownNames(), QStringList{"Eksplozija"});
        state->setSearch("smijeh");
        QCOMPARE(state->itemModel()->rowCount(), 0);
        state->setSearch({});
        QTRY_COMPARE(state->continueModel()->rowCount(), 0);
        const OwnLists stored = await(ownLists->read(account()));
        // The name is stored beside the id, which is what lets the category be found again after
        // the provider renumbers.
        QCOMPARE(stored.hiddenCategories.value(movies ? "movie" : "series"),
                 (QList<OwnEntry>{{{"2", {}, "Komedija"}, false}}));
        QVERIFY(stored.hiddenCategories.value(movies ? "series" : "movie").isEmpty());

        // Shown again from the settings page: back in every list.
        await(ownLists->update(account(), [movies](OwnLists& lists) {
            lists.hiddenCategories.remove(movies ? "movie" : "series");
            return true;
        }));
        QTRY_COMPARE(roleTexts(*state->categoryModel(), "name"),
                     (QStringList{"Akcija", "Komedija"}));
        QCOMPARE(shownNames(), (QStringList{"Eksplozija", "Smijeh", "Smijeh opet"}));
        QTRY_COMPARE(state->continueModel()->rowCount(), 1);

        // Hidden again, then the provider renumbers: found by its name, it stays hidden.
        await(state->_hideCategory(state->categories()->records[1]));
        // Both ids are new and "KOMEDIJA" is in capitals, so neither the id nor the exact spelling
        // can match the stored entry.
        provider->on(movies ? "get_vod_categories" : "get_series_categories",
                     json(R"([{"category_id":"51","category_name":"Akcija"},
                        {"category_id":"52","category_name":"KOMEDIJA"}])"));
        provider->on(movies ? "get_vod_streams" : "get_series",
                     json(withIds(R"([{"ID":21,"name":"Smijeh","category_id":"52"}])")));
        makePage(type);
        await(state->_load());
        QTRY_COMPARE(roleTexts(*state->categoryModel(), "name"), QStringList{"Akcija"});
        QTRY_COMPARE(state->itemModel()->rowCount(), 0);
        // The stored entry takes over id 52. The store is read again on each try, because this may
        // happen after the load has ended.
        QTRY_COMPARE(await(ownLists->read(account()))
                         .hiddenCategories.value(movies ? "movie" : "series")
                         .value(0)
                         .item.id,
                     u"52"_s);
    }

    void aMovieWithoutAStreamIdDoesNothing() {
        loadedPage();
        const int asked = provider->requests().size();
        // Record 2 has no stream id at all, while the one below has an empty one. Both must end
        // with no page opened and no request sent.
        await(state->_openItem(state->items()->records.at(2)));
        ProviderRecord empty;
        empty["stream_id"] = "";
        await(state->_openItem(empty));
        QVERIFY(navigator->calls.isEmpty());
        QCOMPARE(provider->requests().size(), asked);
    }

    void aFailedOrSlowInfoCostsOnlyTheSubtitles_data() {
        QTest::addColumn<bool>("slow");
        QTest::newRow("refused") << false;
        QTest::newRow("timed out") << true;
    }
    void aFailedOrSlowInfoCostsOnlyTheSubtitles() {
        QFETCH(bool, slow);
        loadedPage();
        // The slow answer is held and not released by this test, so that request ends only through
        // the client's time limit.
        provider->on("get_vod_info", slow ? held(movieInfo) : json("{}", 403));
        auto open = state->_openItem(state->items()->records.at(0));
        if (slow) {
            QTRY_COMPARE(provider->pending(), 1);
            // Runs the event loop for a while, well below the time limits, to show that the page
            // is not opened early.
            QTest::qWait(300);
            QVERIFY(navigator->calls.isEmpty()); // no page until the request has ended
        }
        QTRY_COMPARE(navigator->calls.size(), 1);
        QCOMPARE(navigator->calls.first().request().title, QStringLiteral("Kraj Puta"));
        // The title comes from the record chosen, so losing the information takes away only the
        // subtitles.
        QVERIFY(navigator->calls.first().request().subtitles.isEmpty());
        navigator->closeTop();
        await(std::move(open));
    }

    // Sign-out clears the stack and closes the shell's client while the page's info request
    // runs; the page may outlive the client a moment. Neither a request cut short by the
    // closing client nor an answer that comes after the stack was cleared opens the movie.
    void nothingOpensAfterSignOut_data() {
        QTest::addColumn<bool>("clientCloses");
        QTest::newRow("the client closes") << true;
        QTest::newRow("the answer comes afterwards") << false;
    }
    void nothingOpensAfterSignOut() {
        QFETCH(bool, clientCloses);
        loadedPage();
        provider->on("get_vod_info", held(movieInfo));
        bool ended = false;
        // Awaiting the opening directly would wait on a page if one were opened by mistake; the
        // flag lets the test see how it ends without that.
        auto open = noteEnd(state->_openItem(state->items()->records.at(0)), &ended);
        QTRY_COMPARE(provider->pending(), 1);
        if (clientCloses) {
            api.reset();
        } else {
            navigator->clearAndShow(QStringLiteral("LoginScreen"), {});
        }
        provider->release();
        // Stops waiting when the opening has ended or when one call too many was recorded. The
        // number allowed is 0 if the client closes and 1 if the stack was cleared, that one being
        // the clear itself.
        QTRY_VERIFY(ended || navigator->calls.size() > int(!clientCloses));
        QVERIFY(ended);
        // With the client closed the list is empty; otherwise it may hold nothing but the clear.
        for (const auto& call : std::as_const(navigator->calls))
            QCOMPARE(call.kind, QStringLiteral("clear"));
    }

    void aSeriesOpensItsPageAtOnce() {
        provider->on("get_series_categories", json("[]"));
        provider->on("get_series", json(R"([{"series_id":7,"name":"Serija"}])"));
        loadedPage(CatalogScreenState::Series);
        QCOMPARE(shownNames(), QStringList{"Serija"});
        const int asked = provider->requests().size();
        auto open = state->_openItem(state->items()->records.at(0));
        // Checked without turning the event loop: the page is opened before _openItem() first
        // returns to its caller.
        QCOMPARE(navigator->calls.size(), 1);
        const auto& call = navigator->calls.first();
        QCOMPARE(call.page, QStringLiteral("SeriesDetailsScreen"));
        QCOMPARE(textForm(call.inputs.value("series").value<RecordValue>().record(), "series_id"),
                 QStringLiteral("7"));
        // The details page is handed the same client, not one of its own.
        QCOMPARE(call.inputs.value("api").value<XtreamApi*>(), api.get());
        QCOMPARE(provider->requests().size(), asked);
        navigator->closeTop();
        await(std::move(open));
    }

    void closingThePageDropsItsLoad() {
        // Only the items are held. The categories are answered at once, so the pending request
        // below is the load's second step.
        provider->on("get_vod_streams", held(movies));
        makePage();
        auto load = state->_load();
        QTRY_COMPARE(provider->pending(), 1);
        // The page is destroyed while its load still waits for an answer. The load must then end
        // without touching the page, so the final await has to return.
        state.reset();
        provider->release();
        await(std::move(load));
    }
};

// Supplies main() with an application object and runs the private slots as tests. The generated
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestCatalogScreen)
#include "tst_catalog_screen.moc"
