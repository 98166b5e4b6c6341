#include "await.h"
#include "engine_property.h"
#include "fake_provider.h"
#include "guide_rules.h"
#include "guide_store.h"
#include "live_tv_screen.h"
#include "media_layer.h"
#include "own_list_store.h"
#include "parental_lock.h"
#include "preference_store.h"
#include "recording_navigator.h"
#include "test_media.h"
#include "xtream_api.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <boost/json/parse.hpp>

#include <sqlite3.h>

using Reply = FakeProvider::Reply;

using namespace Qt::StringLiterals;

namespace {

// Sets the body alone; status and content type stay at the defaults of Reply, and tests of
// failures change them afterwards.
Reply json(const QByteArray& body) {
    Reply r;
    r.body = body;
    return r;
}
// The provider counts a held reply in pending() once its request has come in, and answers it after
// release(). Waiting for pending() to reach 1 therefore proves that the request is out.
Reply held(const QByteArray& body) {
    Reply r = json(body);
    r.held = true;
    return r;
}

const QByteArray categories = R"([
    {"category_id":"1","category_name":"DE ➾ Sport"},
    {"category_id":5,"category_name":"Hrvatska"},
    {"category_id":"7"}
])";
// Ids as providers mix them: numbers, digit texts, and none at all.
const QByteArray channels = R"([
    {"stream_id":1,"name":"Sport Eins","stream_icon":"http:\/\/logo\/1.png","tv_archive":1,
     "epg_channel_id":"eins.de"},
    {"stream_id":"1","name":"Sport Eins [text id]","tv_archive":"1"},
    {"stream_id":2,"name":"HRT 1 ŠPORT","tv_archive":0},
    {"stream_id":3,"name":"News Drei","epg_channel_id":"drei.de"},
    {"name":"Ohne Id"},
    {"stream_id":4}
])";
const QByteArray croatian =
    R"([{"stream_id":2,"name":"HRT 1 ŠPORT"},{"stream_id":9,"name":"RTL"}])";
// Zagreb's wall-clock time `seconds` from now, as providers write guide times.
QString wallClock(qint64 seconds) {
    return QDateTime::currentDateTimeUtc()
        .addSecs(seconds)
        .toTimeZone(QTimeZone("Europe/Zagreb"))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
// Two programmes: the one on now, and the next one, without an end.
const QString onNowStart = wallClock(-3600), nextStart = wallClock(1800);
const QByteArray guide =
    (QStringLiteral(R"({"epg_listings":[{"title":"TmFjaHJpY2h0ZW4=","start":")") + onNowStart +
     QStringLiteral(R"(","end":")") + nextStart +
     QStringLiteral(R"("},{"title":"Plain","start":")") + nextStart + QStringLiteral(R"("}]})"))
        .toUtf8();
const QByteArray otherGuide = R"({"epg_listings":[{"title":"T3RoZXI=","start":"x","end":"y"}]})";

// Expects the text of one JSON object; malformed text or another JSON type throws, which ends the
// test.
ProviderRecord record(const char* text) {
    return boost::json::parse(text).as_object();
}

// Reads the model as a view would, row by row through the role called "name", so fallback texts
// such as "Channel" are included. A role name the model lacks would give key 0, which is
// Qt::DisplayRole.
QStringList names(const RecordListModel& model) {
    QStringList out;
    const int role = model.roleNames().key("name");
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row), role).toString();
    return out;
}

// One bool per row in row order, so a comparison also checks the row count.
QList<bool> flags(const RecordListModel& model, const QByteArray& name) {
    QList<bool> out;
    const int role = model.roleNames().key(name);
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row), role).toBool();
    return out;
}

// Records in a list field; an empty field holds no list at all.
size_t count(const SharedRecords& list) {
    // A missing list and an empty one both give 0; where the difference matters, the tests check
    // the pointer itself.
    return list ? list->records.size() : 0;
}

// Counts the requests since init() made the provider, whatever their other parameters. Tests that
// care about later requests take the count first and compare the difference.
int requestsFor(const FakeProvider& provider, const QByteArray& action) {
    int n = 0;
    for (const auto& request : provider.requests())
        n += request.query.contains("action=" + action);
    return n;
}

// Runs `task` on its own and notes when it has ended.
QCoro::Task<> noteEnd(QCoro::Task<> task, bool* ended) {
    // The task is moved into this coroutine's own frame and lives as long as the wait. The flag
    // must outlive it too, and stays false if the task throws, since the next line is then
    // skipped.
    co_await std::move(task);
    *ended = true;
}

} // namespace

// The live page's state against a fake provider, the real player engine (no sound, no picture)
// and a recording navigator.
class TestLiveTvScreen : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<FakeProvider> provider;
    std::unique_ptr<XtreamApi> api;
    std::unique_ptr<RecordingNavigator> navigator;
    std::unique_ptr<LiveTvScreenState> state;
    std::unique_ptr<ParentalLock> lock;
    std::unique_ptr<GuideStore> guides; // none stored unless a test writes one
    std::unique_ptr<OwnListStore> ownLists;
    const QTimeZone zagreb = QTimeZone("Europe/Zagreb");

    ZelvoCredentials credentials() const { return ZelvoCredentials("u", "p", provider->baseUrl()); }
    QString account() const { return ZelvoSession(credentials(), {}).historyAccount(); }
    // A favourite stored by another page or run.
    void addFavorite(const QString& id) {
        await(ownLists->update(account(), [id](OwnLists& lists) {
            lists.favorites.append({{id, {}, id}, false});
            return true;
        }));
    }
    // A page as the shell makes it, before its initial load.
    void makePage(const QString& prefsFile) {
        prefs = std::make_unique<PreferenceStore>(prefsFile);
        MediaPlayerOptions options;
        options.audioOutput = "null";
        options.extra.insert("vo", "null");
        state = std::make_unique<LiveTvScreenState>(options);
        // Guide times without a zone are read in one that is not UTC, so its fields and UTC's
        // differ.
        state->setZone(zagreb);
        state->setNavigator(navigator.get());
        state->setSession(SessionValue(ZelvoSession(credentials(), {})));
        state->setApi(api.get());
        state->setFavoriteStore(FavoriteStore(prefs.get()));
        state->setLastChannelStore(LastChannelStore(prefs.get()));
        state->setOwnListStore(ownLists.get());
        state->preview()->setGuideStore(guides.get());
        lock = std::make_unique<ParentalLock>(prefs.get());
        await(lock->load());
        state->setParentalLock(lock.get());
    }
    // The page after a successful initial load.
    void loadedPage() {
        makePage(dir.filePath("prefs.ini"));
        await(state->_loadInitial());
        QVERIFY(!state->loading());
    }
    const ProviderRecord& channel(int index) const {
        return state->allChannels()->records.at(size_t(index));
    }
    QString enginePath() const { return engineProperty(*state->preview()->player(), "path"); }
    // Stores a full guide of `programmes` (channel, start and stop from now in minutes, title).
    void storeGuide(const QList<std::tuple<QString, int, int, QString>>& programmes) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        GuideWriter writer(guides->pendingPath());
        for (const auto& [epg, start, stop, title] : programmes)
            QVERIFY(writer.add({epg, now + start * 60, now + stop * 60, title, {}}));
        QVERIFY(writer.commit());
        await(guides->install());
    }
    QStringList guideTitles() const {
        QStringList titles;
        const RecordListModel* rows = state->preview()->guideModel();
        for (int row = 0; row < rows->rowCount(); ++row)
            titles << rows->data(rows->index(row), rows->roleNames().key("title")).toString();
        return titles;
    }

private slots:
    void initTestCase() { initialiseMediaLayer(); }
    void init() {
        QFile::remove(dir.filePath("prefs.ini"));
        provider = std::make_unique<FakeProvider>();
        provider->on("get_live_categories", json(categories));
        provider->on("get_live_streams", json(channels));
        provider->on("get_live_streams?category_id=5", json(croatian));
        provider->on("get_short_epg", json(guide));
        provider->on("/live/u/p/1.ts", FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t"));
        api = std::make_unique<XtreamApi>();
        navigator = std::make_unique<RecordingNavigator>();
        QFile::remove(dir.filePath("guide.sqlite"));
        guides = std::make_unique<GuideStore>(dir.filePath("guide.sqlite"));
        QFile::remove(dir.filePath("lists.sqlite"));
        ownLists = std::make_unique<OwnListStore>(dir.filePath("lists.sqlite"));
    }
    void cleanup() {
        state.reset();
        guides.reset();
        ownLists.reset();
        lock.reset();
        provider.reset(); // lets every held reply go before the client goes
        api.reset();
    }

    void initialLoadStartsAllThreeAndFillsThePage() {
        provider->on("get_live_categories", held(categories));
        makePage(dir.filePath("prefs.ini"));
        await(prefs->setTextList("zelvo.favorites", {"live:3", "live:gone"}));
        QVERIFY(state->loading());

        bool done = false;
        auto load = [](LiveTvScreenState* s, bool* done) -> QCoro::Task<> {
            co_await s->_loadInitial();
            *done = true;
        }(state.get(), &done);
        // The channel list is asked for while the categories are still held.
        QTRY_COMPARE(provider->pending(), 1);
        QTRY_COMPARE(requestsFor(*provider, "get_live_streams"), 1);
        QVERIFY(!done && state->loading());
        provider->release();
        QTRY_VERIFY(done);

        QVERIFY(!state->loading());
        QVERIFY(!provider->requests().last().query.contains("category_id"));
        QCOMPARE(state->channels(), state->allChannels()); // one list, shared
        QCOMPARE(count(state->allChannels()), size_t(6));
        QCOMPARE(names(*state->categoryModel()),
                 (QStringList{"DE ➾ Sport", "Hrvatska", "Country"}));
        QCOMPARE(names(*state->channelModel()).mid(3),
                 (QStringList{"News Drei", "Ohne Id", "Channel"}));
        QCOMPARE(state->favoriteKeys(), (QSet<QString>{"live:3", "live:gone"}));
        QCOMPARE(state->favoriteCount(), 2); // a key the provider no longer lists counts too
        QCOMPARE(flags(*state->channelModel(), "favorite"),
                 (QList<bool>{false, false, false, true, false, false}));
        QVERIFY(state->allChannelsSelected());
        QVERIFY(!state->failed());
        // The favourites marked before the account's own lists are taken into them, once: an
        // offered one with its name, one the provider no longer lists by its id, as missing.
        QTRY_VERIFY(await(ownLists->read(account())).favoritesAdopted);
        const OwnLists adopted = await(ownLists->read(account()));
        QCOMPARE(adopted.favorites, (QList<OwnEntry>{{{"3", "drei.de", "News Drei"}, false},
                                                     {{"gone", {}, {}}, true}}));
        // The preferences keep the old keys (another account may take them): a load after the
        // user removed one does not bring it back.
        await(state->_toggleFavorite(channel(3)));
        await(state->_loadInitial());
        QCOMPARE(state->favoriteKeys(), QSet<QString>{"live:gone"});
    }

    // Covers both ways a load can fail: an error status, and a success status with a body that
    // cannot be parsed. Each row breaks one request and leaves the others working.
    void failedInitialLoadSaysWhyUntilAChannelLoadSucceeds_data() {
        QTest::addColumn<QByteArray>("failing");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("categories: server error")
            << QByteArray("get_live_categories") << 500 << QByteArray("oops");
        QTest::newRow("channels: not JSON")
            << QByteArray("get_live_streams") << 200 << QByteArray("<html>");
    }
    void failedInitialLoadSaysWhyUntilAChannelLoadSucceeds() {
        QFETCH(QByteArray, failing);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Reply bad = json(body);
        bad.status = status;
        provider->on(failing, bad);
        makePage(dir.filePath("prefs.ini"));
        // A stored favourite makes the later check meaningful: the set is empty because the load
        // failed, not because nothing was stored.
        await(prefs->setTextList("zelvo.favorites", {"live:1"}));
        await(state->_loadInitial());

        QVERIFY(!state->loading());
        QVERIFY(state->failed());
        // The password "p" is followed by a slash in the stream paths, so this keeps such a path
        // out of the text shown to the user.
        QVERIFY(!state->error().contains(u"p/"));
        // The initial load is all or nothing: the part that did answer is not kept when another
        // part fails.
        QVERIFY(!state->categories() && !state->channels() && !state->allChannels());
        QVERIFY(state->favoriteKeys().isEmpty());
        QCOMPARE(state->categoryModel()->rowCount(), 0);

        provider->on(failing, json(failing == "get_live_streams" ? channels : categories));
        // Loading the channels through a category choice clears the failure and fills channels(),
        // while allChannels() stays null because the initial load alone sets it.
        await(state->_selectCategory(std::nullopt));
        QVERIFY(!state->loading() && !state->failed());
        QCOMPARE(count(state->channels()), size_t(6));
        QVERIFY(!state->allChannels()); // nothing reloads the initial lists
    }

    void choosingACategoryStopsThePreviewBeforeAsking() {
        loadedPage();
        // The wait ends when the guide has answered; the engine opens the stream in its own time,
        // so its path is polled.
        await(state->_preview(channel(0)));
        QTRY_VERIFY(!enginePath().isEmpty());
        QVERIFY(state->preview()->channel());
        QCOMPARE(count(state->preview()->guide()), size_t(2));

        provider->on("get_live_streams?category_id=5", held(croatian));
        // A QCoro task runs at once up to its first real wait, so the checks that follow see what
        // the call did before any answer.
        auto choice = state->_selectCategory("5");
        // At once: no channel, no guide, busy.
        QVERIFY(state->loading());
        QVERIFY(!state->preview()->channel());
        QCOMPARE(count(state->preview()->guide()), size_t(0));
        // The request has reached the provider at this point, so an engine that is already empty
        // was stopped before it. Asking first would leave two streams open for a moment, for
        // instance.
        QTRY_COMPARE(provider->pending(), 1);
        QVERIFY(enginePath().isEmpty()); // stopped before the request went out
        provider->release();
        await(std::move(choice));

        QVERIFY(!state->loading());
        QCOMPARE(names(*state->channelModel()), (QStringList{"HRT 1 ŠPORT", "RTL"}));
        // A category answer replaces channels() alone; the full list stays for the favourites and
        // for later use.
        QCOMPARE(count(state->allChannels()), size_t(6));
        // The id was a number; the click stored its text form and the entry is marked.
        QCOMPARE(state->selectedCategoryId(), std::optional<QString>("5"));
        QCOMPARE(flags(*state->categoryModel(), "selected"), (QList<bool>{false, true, false}));
        QVERIFY(!state->allChannelsSelected());

        // "All channels" asks the provider again.
        const int before = requestsFor(*provider, "get_live_streams");
        // The full list is in memory, yet the count rises by exactly one: the choice fetches it
        // anew and does not reuse the stored list.
        await(state->_selectCategory(std::nullopt));
        QCOMPARE(requestsFor(*provider, "get_live_streams"), before + 1);
        QVERIFY(state->allChannelsSelected());
        QCOMPARE(count(state->channels()), size_t(6));
    }

    // The older choice answers last. Without a check for the latest choice, its two channels would
    // replace the six of category 1 when the held reply is let go.
    void onlyTheLatestChoiceIsApplied() {
        loadedPage();
        provider->on("get_live_streams?category_id=5", held(croatian));
        auto slow = state->_selectCategory("5");
        QTRY_COMPARE(provider->pending(), 1);
        await(state->_selectCategory("1"));
        // The newer choice ends the busy state although the older request is still open.
        QVERIFY(!state->loading());
        QCOMPARE(count(state->channels()), size_t(6)); // category 1 got the full list
        provider->release();
        // The overtaken task still runs to its end; it just applies nothing.
        await(std::move(slow));
        QCOMPARE(state->selectedCategoryId(), std::optional<QString>("1"));
        QCOMPARE(count(state->channels()), size_t(6));
    }

    void favouritesChosenWhileACategoryLoads() {
        loadedPage();
        // Busy until that load ends, then the favourites stay.
        addFavorite("2");                          // by another page
        await(state->_toggleFavorite(channel(3))); // from the lists as stored: live:2 and live:3
        provider->on("get_live_streams?category_id=5", held(croatian));
        auto pending = state->_selectCategory("5");
        QTRY_COMPARE(provider->pending(), 1);
        state->_showFavorites();
        QVERIFY(state->loading());
        QCOMPARE(names(*state->channelModel()), (QStringList{"HRT 1 ŠPORT", "News Drei"}));
        provider->release();
        await(std::move(pending));
        QVERIFY(!state->loading());
        QVERIFY(state->showingFavorites());
        QCOMPARE(names(*state->channelModel()), (QStringList{"HRT 1 ŠPORT", "News Drei"}));
    }

    void favouritesFollowTheStoreAndTheFullList() {
        loadedPage();
        await(state->_toggleFavorite(channel(3)));
        await(state->_toggleFavorite(channel(0)));
        QCOMPARE(state->favoriteKeys(), (QSet<QString>{"live:3", "live:1"}));
        // Outside favourites mode only the hearts change.
        QCOMPARE(count(state->channels()), size_t(6));
        QCOMPARE(flags(*state->channelModel(), "favorite"),
                 (QList<bool>{true, true, false, true, false, false}));

        // Another run stored one meanwhile: the next toggle brings it in.
        addFavorite("77");
        await(state->_toggleFavorite(channel(4)));
        QCOMPARE(state->favoriteKeys(),
                 (QSet<QString>{"live:3", "live:1", "live:77", "live:null"}));
        QCOMPARE(state->favoriteCount(), 4);

        state->_showFavorites();
        QVERIFY(state->showingFavorites());
        QVERIFY(!state->allChannelsSelected());
        QCOMPARE(flags(*state->categoryModel(), "selected"), (QList<bool>{false, false, false}));
        // In the order of the full list, not of marking; the text id "1" shares the key.
        QCOMPARE(names(*state->channelModel()),
                 (QStringList{"Sport Eins", "Sport Eins [text id]", "News Drei", "Ohne Id"}));

        await(state->_toggleFavorite(channel(3)));
        QCOMPARE(names(*state->channelModel()),
                 (QStringList{"Sport Eins", "Sport Eins [text id]", "Ohne Id"}));
        QCOMPARE(state->favoriteCount(), 3);
    }

    // With a PIN set, adult categories and their channels are in no list, search or favourite
    // until it is entered; setting one drops an adult channel that was selected and playing.
    void aLockedPageHidesAdultChannels() {
        provider->on("get_live_categories", json(R"([
            {"category_id":"1","category_name":"Sport"},
            {"category_id":"8","category_name":"Adult"},
            {"category_id":"9","category_name":"Nocni"}])"));
        provider->on("get_live_streams", json(R"([
            {"stream_id":1,"name":"Sport Eins","category_id":"1"},
            {"stream_id":2,"name":"Nacht Eins","category_id":"8"},
            {"stream_id":3,"name":"Nacht Zwei","category_id":"9","is_adult":"1"},
            {"stream_id":4,"name":"Nacht Drei","category_id":"9"}])"));
        provider->on("/live/u/p/2.ts", FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t"));
        makePage(dir.filePath("prefs.ini"));
        await(prefs->setTextList("zelvo.favorites", {"live:1", "live:2"}));
        await(state->_loadInitial());
        QCOMPARE(names(*state->categoryModel()), (QStringList{"Sport", "Adult", "Nocni"}));
        await(state->_preview(channel(1)));
        QTRY_VERIFY(enginePath().endsWith(QStringLiteral("/live/u/p/2.ts")));

        QVERIFY(await(lock->setPin("1234", "1234")));
        // At once: nothing adult selected, playing or listed.
        QVERIFY(!state->preview()->hasChannel());
        QTRY_VERIFY(enginePath().isEmpty());
        QVERIFY(!names(*state->channelModel()).contains(QStringLiteral("Nacht Eins")));
        QTRY_VERIFY(!state->loading());
        QCOMPARE(names(*state->categoryModel()), QStringList{"Sport"});
        QCOMPARE(names(*state->channelModel()), QStringList{"Sport Eins"});
        state->setChannelQuery("nacht");
        QCOMPARE(state->channelModel()->rowCount(), 0);
        state->setChannelQuery("");
        state->_showFavorites();
        QCOMPARE(names(*state->channelModel()), QStringList{"Sport Eins"});
        // A category that shows a flagged channel only when asked for by id is adult too.
        provider->on(
            "get_live_streams?category_id=1",
            json(R"([{"stream_id":1,"name":"Sport Eins","category_id":"1"},)"
                 R"({"stream_id":5,"name":"Sport Nacht","category_id":"1","is_adult":1}])"));
        await(state->_selectCategory(QStringLiteral("1")));
        QCOMPARE(names(*state->channelModel()), QStringList());
        QCOMPARE(names(*state->categoryModel()), QStringList());

        QVERIFY(!await(lock->unlock("0000")));
        QCOMPARE(names(*state->categoryModel()), QStringList());
        QVERIFY(await(lock->unlock("1234")));
        QTRY_COMPARE(names(*state->categoryModel()), (QStringList{"Sport", "Adult", "Nocni"}));
        QTRY_COMPARE(state->channelModel()->rowCount(), 4);
        QVERIFY(state->allChannelsSelected());
    }

    // Hidden ones leave the categories, the channels, the search, the favourites and the list
    // full screen changes channels over; shown again elsewhere, they are back; and they stay
    // hidden when the provider renumbers its list.
    void hiddenOnesLeaveEveryList() {
        provider->on("get_live_streams", json(R"([
            {"stream_id":1,"name":"Sport Eins","category_id":"1","epg_channel_id":"eins.de"},
            {"stream_id":2,"name":"HRT 1 ŠPORT","category_id":"5"},
            {"stream_id":3,"name":"News Drei","category_id":"1","epg_channel_id":"drei.de"}
        ])"));
        loadedPage();
        await(state->_toggleFavorite(channel(2)));
        await(state->_preview(ownedCopy(channel(2))));
        await(state->_hideChannel(ownedCopy(channel(2))));
        QCOMPARE(names(*state->channelModel()), (QStringList{"Sport Eins", "HRT 1 ŠPORT"}));
        QVERIFY(!state->preview()->channel()); // it does not go on playing
        state->setChannelQuery("drei");
        QCOMPARE(state->channelModel()->rowCount(), 0);
        state->setChannelQuery({});
        state->_showFavorites();
        QCOMPARE(state->channelModel()->rowCount(), 0);

        await(state->_selectCategory("5"));
        await(state->_hideCategory(state->categories()->records[1]));
        QCOMPARE(names(*state->categoryModel()), (QStringList{"DE ➾ Sport", "Country"}));
        QVERIFY(state->allChannelsSelected()); // the category shown went
        QCOMPARE(names(*state->channelModel()), QStringList{"Sport Eins"});
        await(state->_preview(ownedCopy(channel(0))));
        const std::vector<int>& rows = state->channelModel()->rows();
        QCOMPARE(std::vector<int>(rows.begin(), rows.end()), std::vector<int>{0});

        // Shown again from elsewhere (the settings page).
        OwnListStore::Change showChannels = [](OwnLists& lists) {
            lists.hiddenChannels.clear();
            return true;
        };
        await(ownLists->update(account(), std::move(showChannels)));
        QTRY_COMPARE(names(*state->channelModel()), (QStringList{"Sport Eins", "News Drei"}));

        // The provider renumbers: the hidden category is found again by its name.
        provider->on("get_live_categories",
                     json(R"([{"category_id":"1","category_name":"DE ➾ Sport"},
            {"category_id":"50","category_name":"HRVATSKA"}])"));
        provider->on("get_live_streams",
                     json(R"([{"stream_id":20,"name":"HRT 1 ŠPORT","category_id":"50"}])"));
        makePage(dir.filePath("prefs.ini"));
        await(state->_loadInitial());
        QTRY_COMPARE(
            await(ownLists->read(account())).hiddenCategories.value("live").value(0).item.id,
            u"50"_s);
        QCOMPARE(names(*state->categoryModel()), QStringList{"DE ➾ Sport"});
        QTRY_COMPARE(state->channelModel()->rowCount(), 0);
    }

    void failedToggleKeepsTheHeart() {
        loadedPage();
        // Lists that cannot be read are not written over: the toggle fails.
        await(ownLists->update(account(), [](OwnLists&) { return true; }));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(dir.filePath("lists.sqlite").toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "UPDATE lists SET data = '{\"favorites\": 5}'", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        QVERIFY(failureOf<OwnListFailure>(state->_toggleFavorite(channel(0))));
        QVERIFY(state->favoriteKeys().isEmpty());
        QCOMPARE(flags(*state->channelModel(), "favorite").count(true), 0);
    }

    // A list sorted by number or by name stays so: each list its own sort, kept with the own
    // lists; the search answers in that order; the provider's order again needs no entry.
    void channelSortsAreKeptPerList() {
        provider->on("get_live_streams", json(R"([
            {"stream_id":1,"num":3,"name":"Zeta","category_id":"5"},
            {"stream_id":2,"num":1,"name":"alpha 10","category_id":"1"},
            {"stream_id":3,"name":"Alpha 9","category_id":"1"},
            {"stream_id":4,"num":"2","name":"Beta","category_id":"5"}])"));
        provider->on("get_live_streams?category_id=5", json(R"([
            {"stream_id":1,"num":3,"name":"Zeta","category_id":"5"},
            {"stream_id":4,"num":"2","name":"Beta","category_id":"5"}])"));
        loadedPage();
        QCOMPARE(state->channelSort(), u"provider"_s);
        await(state->_sortChannels(u"name"_s));
        QCOMPARE(names(*state->channelModel()),
                 (QStringList{"Alpha 9", "alpha 10", "Beta", "Zeta"}));
        await(state->_sortChannels(u"number"_s));
        QCOMPARE(state->channelSort(), u"number"_s);
        // Without a number, last.
        QCOMPARE(names(*state->channelModel()),
                 (QStringList{"alpha 10", "Beta", "Zeta", "Alpha 9"}));
        state->setChannelQuery("alpha");
        QCOMPARE(names(*state->channelModel()), (QStringList{"alpha 10", "Alpha 9"}));
        state->setChannelQuery({});

        await(state->_selectCategory("5"));
        QCOMPARE(state->channelSort(), u"provider"_s); // a list of its own
        QCOMPARE(names(*state->channelModel()), (QStringList{"Zeta", "Beta"}));
        await(state->_sortChannels(u"name"_s));
        QCOMPARE(names(*state->channelModel()), (QStringList{"Beta", "Zeta"}));
        await(state->_selectCategory(std::nullopt));
        QCOMPARE(state->channelSort(), u"number"_s);

        makePage(dir.filePath("prefs.ini"));
        await(state->_loadInitial());
        QTRY_COMPARE(names(*state->channelModel()),
                     (QStringList{"alpha 10", "Beta", "Zeta", "Alpha 9"}));
        await(state->_sortChannels(u"provider"_s));
        QCOMPARE(names(*state->channelModel()),
                 (QStringList{"Zeta", "alpha 10", "Alpha 9", "Beta"}));
        QCOMPARE(await(ownLists->read(account())).sorts,
                 (QHash<QString, QString>{{u"live:5"_s, u"name"_s}}));
    }

    // Categories moved up and down keep the user's order: kept with the own lists, read by the
    // next page, and found again when the provider renumbers them; one the provider adds comes
    // after the placed ones.
    void categoriesKeepTheUsersOrder() {
        loadedPage();
        QSignalSpy moved(state.get(), &LiveTvScreenState::categoryMoved);
        await(state->_moveCategory(2, -1));
        QCOMPARE(names(*state->categoryModel()),
                 (QStringList{"DE ➾ Sport", "Country", "Hrvatska"}));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.first().first().toInt(), 1);
        await(state->_moveCategory(0, 1));
        QCOMPARE(names(*state->categoryModel()),
                 (QStringList{"Country", "DE ➾ Sport", "Hrvatska"}));
        // Past either end, or among a search's answers: nothing moves.
        await(state->_moveCategory(0, -1));
        await(state->_moveCategory(2, 1));
        state->setCategoryQuery("s");
        await(state->_moveCategory(1, 1));
        state->setCategoryQuery({});
        QCOMPARE(names(*state->categoryModel()),
                 (QStringList{"Country", "DE ➾ Sport", "Hrvatska"}));
        QCOMPARE(moved.size(), 2);

        makePage(dir.filePath("prefs.ini"));
        await(state->_loadInitial());
        QTRY_COMPARE(names(*state->categoryModel()),
                     (QStringList{"Country", "DE ➾ Sport", "Hrvatska"}));

        provider->on("get_live_categories", json(R"([
            {"category_id":"11","category_name":"DE ➾ Sport"},
            {"category_id":"12","category_name":"Neu"},
            {"category_id":"15","category_name":"HRVATSKA"},
            {"category_id":"7"}])"));
        makePage(dir.filePath("prefs.ini"));
        await(state->_loadInitial());
        QTRY_COMPARE(names(*state->categoryModel()),
                     (QStringList{"Country", "DE ➾ Sport", "HRVATSKA", "Neu"}));
        // Hidden, a placed one leaves the list and stays in the order, after the others.
        await(state->_hideCategory(state->categories()->records[0]));
        QCOMPARE(names(*state->categoryModel()), (QStringList{"Country", "HRVATSKA", "Neu"}));
        await(state->_moveCategory(2, -1));
        QCOMPARE(names(*state->categoryModel()), (QStringList{"Country", "Neu", "HRVATSKA"}));
        const QList<OwnEntry> order = await(ownLists->read(account())).categoryOrder.value("live");
        QCOMPARE(order.size(), 4);
        QCOMPARE(order.last().item.id, u"11"_s);
    }

    // The provider renumbers its list: the favourites are found again by their guide id or
    // their name, and one it no longer offers stays counted until the user removes it.
    // "Add to group…" makes a group, or adds to the one of that name (case aside), once; the
    // groups follow Favorites with their counts, each shows its channels with a sort of its own,
    // finds them again after the provider renumbers, loses one removed from it and, deleted,
    // leaves its channels where they were.
    void groupsKeepTheirChannels() {
        loadedPage();
        QSignalSpy changed(state.get(), &LiveTvScreenState::groupsChanged);
        await(state->_addToGroup(ownedCopy(channel(3)), u"  Kids "_s));
        await(state->_addToGroup(ownedCopy(channel(0)), u"kids"_s));
        await(state->_addToGroup(ownedCopy(channel(0)), u"Kids"_s));
        await(state->_addToGroup(ownedCopy(channel(2)), u"Football"_s));
        await(state->_addToGroup(ownedCopy(channel(2)), u"   "_s));
        const auto group = [](const char* name, int count) {
            return QVariant(QVariantMap{{u"name"_s, QString::fromUtf8(name)}, {u"count"_s, count}});
        };
        QCOMPARE(state->groups(), (QVariantList{group("Kids", 2), group("Football", 1)}));
        QCOMPARE(changed.size(), 3);
        state->_showGroup(u"Kids"_s);
        QCOMPARE(state->shownGroup(), u"Kids"_s);
        QVERIFY(!state->allChannelsSelected() && !state->showingFavorites());
        QCOMPARE(names(*state->channelModel()),
                 (QStringList{"Sport Eins", "Sport Eins [text id]", "News Drei"}));
        await(state->_sortChannels(u"name"_s));
        QCOMPARE(names(*state->channelModel()),
                 (QStringList{"News Drei", "Sport Eins", "Sport Eins [text id]"}));
        QCOMPARE(await(ownLists->read(account())).sorts.value(u"live:group:Kids"_s), u"name"_s);
        state->removeFromGroupAt(0);
        QTRY_COMPARE(names(*state->channelModel()),
                     (QStringList{"Sport Eins", "Sport Eins [text id]"}));
        state->_showFavorites();
        QCOMPARE(state->shownGroup(), QString());

        provider->on("get_live_streams", json(R"([
            {"stream_id":101,"name":"Sport 1","epg_channel_id":"eins.de"},
            {"stream_id":102,"name":"HRT 1 Šport"}])"));
        makePage(dir.filePath("prefs.ini"));
        await(state->_loadInitial());
        QTRY_COMPARE(await(ownLists->read(account())).groups.value(1).channels.value(0).item.id,
                     u"102"_s);
        QTRY_COMPARE(state->groups(), (QVariantList{group("Kids", 1), group("Football", 1)}));
        state->_showGroup(u"Football"_s);
        QCOMPARE(names(*state->channelModel()), QStringList{"HRT 1 Šport"});
        await(state->_deleteGroup(u"Football"_s));
        QVERIFY(state->allChannelsSelected());
        QCOMPARE(state->groups(), QVariantList{group("Kids", 1)});
        QCOMPARE(state->channelModel()->rowCount(), 2);
    }

    // Favorites and a group show in the full list's order until a channel is moved in them: the
    // order as shown then becomes the user's own ("own", kept as the list's sort), past one the
    // provider no longer offers; not while another sort or a search shows.
    void channelsMoveInsideTheirOwnLists() {
        loadedPage();
        for (const int i : {3, 2, 0})
            await(state->_toggleFavorite(ownedCopy(channel(i))));
        await(ownLists->update(account(), [](OwnLists& lists) {
            lists.favorites.insert(1, {{u"77"_s, {}, u"Gone"_s}, true});
            return true;
        }));
        QTRY_COMPARE(state->favoriteCount(), 4);
        state->_showFavorites();
        QVERIFY(state->ownListShown());
        QCOMPARE(names(*state->channelModel()),
                 (QStringList{"Sport Eins", "Sport Eins [text id]", "HRT 1 ŠPORT", "News Drei"}));
        QVERIFY(!state->canMoveAt(0, -1));
        QVERIFY(state->canMoveAt(0, 1));
        QSignalSpy moved(state.get(), &LiveTvScreenState::channelMoved);
        await(state->_moveInOwnList(ownedCopy(*state->channelModel()->recordAt(3)), -1));
        QCOMPARE(state->channelSort(), u"own"_s);
        QCOMPARE(names(*state->channelModel()),
                 (QStringList{"Sport Eins", "Sport Eins [text id]", "News Drei", "HRT 1 ŠPORT"}));
        QCOMPARE(moved.value(0).value(0).toInt(), 2);
        QStringList stored;
        for (const OwnEntry& entry : await(ownLists->read(account())).favorites)
            stored << entry.item.id;
        QCOMPARE(stored, (QStringList{"1", "3", "2", "77"}));
        state->moveAt(2, -1); // News Drei up, over both of id 1
        QTRY_COMPARE(
            names(*state->channelModel()),
            (QStringList{"News Drei", "Sport Eins", "Sport Eins [text id]", "HRT 1 ŠPORT"}));

        await(state->_sortChannels(u"name"_s));
        QVERIFY(!state->canMoveAt(1, 1));
        await(state->_sortChannels(u"own"_s)); // the user's order comes back
        QCOMPARE(names(*state->channelModel()).first(), u"News Drei"_s);
        state->setChannelQuery(u"sport"_s);
        QVERIFY(!state->canMoveAt(0, 1));
        state->setChannelQuery({});

        await(state->_addToGroup(ownedCopy(channel(3)), u"Abends"_s));
        await(state->_addToGroup(ownedCopy(channel(0)), u"Abends"_s));
        state->_showGroup(u"Abends"_s);
        QCOMPARE(state->channelSort(), u"provider"_s); // a sort of its own
        QCOMPARE(names(*state->channelModel()),
                 (QStringList{"Sport Eins", "Sport Eins [text id]", "News Drei"}));
        state->moveAt(2, -1); // the two of id 1 are one entry
        QTRY_COMPARE(names(*state->channelModel()),
                     (QStringList{"News Drei", "Sport Eins", "Sport Eins [text id]"}));
        await(state->_selectCategory(std::nullopt));
        QVERIFY(!state->canMoveAt(0, 1)); // all channels are the provider's
        await(state->_sortChannels(u"own"_s));
        QCOMPARE(state->channelSort(), u"provider"_s);
    }

    void favouritesSurviveARenumberedList() {
        loadedPage();
        await(state->_toggleFavorite(channel(0))); // Sport Eins, eins.de
        await(state->_toggleFavorite(channel(2))); // HRT 1 ŠPORT, no guide id
        await(state->_toggleFavorite(channel(3))); // News Drei, drei.de
        provider->on("get_live_streams", json(R"([
            {"stream_id":101,"name":"Sport 1","epg_channel_id":"eins.de"},
            {"stream_id":102,"name":"HRT 1 Šport"},
            {"stream_id":104,"name":"Channel"}])"));
        makePage(dir.filePath("prefs.ini"));
        await(state->_loadInitial());
        QTRY_COMPARE(state->favoriteKeys(), (QSet<QString>{"live:101", "live:102", "live:3"}));
        QCOMPARE(state->favoriteCount(), 3);
        state->_showFavorites();
        QCOMPARE(names(*state->channelModel()), (QStringList{"Sport 1", "HRT 1 Šport"}));
        const OwnLists stored = await(ownLists->read(account()));
        QCOMPARE(stored.favorites.value(2), (OwnEntry{{"3", "drei.de", "News Drei"}, true}));
    }

    void searchFiltersEveryKeystroke_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty: all") << "" << QStringList{"Sport Eins",  "Sport Eins [text id]",
                                                         "HRT 1 ŠPORT", "News Drei",
                                                         "Ohne Id",     "Channel"};
        // Case is ignored but accents count: "SPORT" does not find "HRT 1 ŠPORT", and in the next
        // row "šport" finds that one alone.
        QTest::newRow("capitals find lower case")
            << "SPORT" << QStringList{"Sport Eins", "Sport Eins [text id]"};
        QTest::newRow("beyond ASCII") << "šport" << QStringList{"HRT 1 ŠPORT"};
        // The channel is listed as "Channel", but the search looks at the raw field, whose text is
        // "null" when it is missing.
        QTest::newRow("a missing name is searched as null") << "nul" << QStringList{"Channel"};
        QTest::newRow("nothing") << "xyz" << QStringList{};
    }
    void searchFiltersEveryKeystroke() {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        loadedPage();
        state->setChannelQuery(query);
        QCOMPARE(names(*state->channelModel()), shown);
    }

    void searchesStayAcrossModes() {
        loadedPage();
        state->setCategoryQuery("HRV");
        QCOMPARE(names(*state->categoryModel()), QStringList{"Hrvatska"});
        state->setCategoryQuery("nul"); // a category without a name is searched as "null"
        QCOMPARE(names(*state->categoryModel()), QStringList{"Country"});
        state->setChannelQuery("šport");
        // The search typed before applies to the new list as well: of HRT and RTL, one is left.
        await(state->_selectCategory("5"));
        QCOMPARE(names(*state->channelModel()), QStringList{"HRT 1 ŠPORT"});
        state->_showFavorites();
        // Nothing is marked, so favourites mode is empty, and the search text survives this change
        // of mode too.
        QCOMPARE(state->channelModel()->rowCount(), 0);
        QCOMPARE(state->channelQuery(), QStringLiteral("šport"));
    }

    void selectionAndGuideFollowTheRawId() {
        provider->on("get_short_epg?stream_id=1", held(guide));
        provider->on("get_short_epg?stream_id=2", json(otherGuide));
        loadedPage();

        // The number 1 is selected; the text "1" is another channel.
        auto first = state->_preview(channel(0));
        QCOMPARE(flags(*state->channelModel(), "selected"),
                 (QList<bool>{true, false, false, false, false, false}));
        QCOMPARE(state->preview()->title(), QStringLiteral("Sport Eins"));
        QVERIFY(state->preview()->catchupAvailable());
        QTRY_COMPARE(provider->pending(), 1);

        // Another channel while the first guide is still on its way: its guide is dropped.
        await(state->_preview(channel(2)));
        QVERIFY(!state->preview()->catchupAvailable());
        QCOMPARE(count(state->preview()->guide()), size_t(1));
        provider->release();
        await(std::move(first));
        QCOMPARE(count(state->preview()->guide()), size_t(1));
        QCOMPARE(state->preview()->guideModel()->data(
                     state->preview()->guideModel()->index(0),
                     state->preview()->guideModel()->roleNames().key("title")),
                 "Other");

        // The same channel again opens it again and asks for its guide again.
        const int asked = requestsFor(*provider, "get_short_epg");
        await(state->_preview(channel(1)));
        await(state->_preview(channel(1)));
        QCOMPARE(requestsFor(*provider, "get_short_epg"), asked + 2);
        QCOMPARE(flags(*state->channelModel(), "selected"),
                 (QList<bool>{false, true, false, false, false, false}));
        QVERIFY(state->preview()->catchupAvailable()); // "1" as text counts as archived
        const auto* rows = state->preview()->guideModel();
        QCOMPARE(rows->data(rows->index(0), rows->roleNames().key("times")).toString(),
                 onNowStart + QStringLiteral("  –  ") + nextStart);
        QCOMPARE(rows->data(rows->index(1), rows->roleNames().key("times")).toString(),
                 nextStart + QStringLiteral("  –  "));

        // A failing guide leaves it empty; a channel without a name is titled "Live preview".
        provider->on("get_short_epg", json("[]"));
        Reply broken;
        broken.status = 500;
        broken.contentType = "";
        broken.body = "";
        provider->on("get_short_epg?stream_id=2", broken);
        await(state->_preview(channel(5)));
        QCOMPARE(count(state->preview()->guide()), size_t(0));
        QCOMPARE(state->preview()->title(), QStringLiteral("Live preview"));
        await(state->_preview(channel(2)));
        QCOMPARE(count(state->preview()->guide()), size_t(0));
    }

    void fullScreenStopsPreviewAndComesBack() {
        loadedPage();
        await(state->_fullScreen()); // nothing selected: nothing happens
        QVERIFY(navigator->calls.isEmpty());

        await(state->_preview(channel(0)));
        QTRY_VERIFY(!enginePath().isEmpty());
        const int asked = requestsFor(*provider, "get_short_epg");
        // This task stays suspended for as long as the player page is open and goes on when
        // closeTop() ends that page.
        auto full = state->_fullScreen();
        QTRY_COMPARE(navigator->calls.size(), 1);
        QVERIFY(enginePath().isEmpty()); // the preview stopped first
        const auto& call = navigator->calls.first();
        QCOMPARE(call.page, QStringLiteral("PlayerScreen"));
        QCOMPARE(call.request().title, QStringLiteral("Sport Eins"));
        // The id is the number 1 in the list; the address is built from its text form.
        QCOMPARE(call.request().uri, credentials().liveStreamUri("1"));
        QCOMPARE(call.request().live, true);
        QVERIFY(call.request().subtitles.isEmpty());
        QCOMPARE(count(state->preview()->guide()), size_t(2)); // kept while the player is on top

        // Back: the guide stays in view while it is asked for again, and the same answer leaves
        // the list as it is (a key pressed on an entry right after back is not lost).
        provider->on("get_short_epg", held(guide));
        // Counts rebuilds of the guide model from here on. None may happen, as a rebuild would
        // lose the current entry in a view.
        QSignalSpy guideReset(state->preview()->guideModel(), &QAbstractItemModel::modelReset);
        navigator->closeTop();
        QTRY_COMPARE(provider->pending(), 1);
        QCOMPARE(count(state->preview()->guide()), size_t(2));
        provider->release();
        await(std::move(full));
        QTRY_VERIFY(!enginePath().isEmpty()); // previewing the same channel again
        // Coming back asks for the guide exactly once; the engine opening the stream again causes
        // no second request.
        QTRY_COMPARE(requestsFor(*provider, "get_short_epg"), asked + 1);
        QTRY_COMPARE(provider->pending(), 0);
        QCOMPARE(count(state->preview()->guide()), size_t(2));
        QCOMPARE(guideReset.size(), 0);
        QCOMPARE(textForm(*state->preview()->channel(), "stream_id"), QStringLiteral("1"));

        // A channel without a name is "Live TV" on the player page.
        await(state->_preview(channel(5)));
        auto unnamed = state->_fullScreen();
        QTRY_COMPARE(navigator->calls.size(), 2);
        QCOMPARE(navigator->calls.last().request().title, QStringLiteral("Live TV"));
        navigator->closeTop();
        await(std::move(unnamed));
    }

    // Full screen hands the player the list as shown (all, a search's results, Favorites, a
    // category) to change channels over; the channel changed to is the one previewed after
    // back, and the list is told its row.
    void fullScreenChangesChannelsOverTheListAsShown_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all") << "all" << QStringList{"Sport Eins",  "Sport Eins [text id]",
                                                     "HRT 1 ŠPORT", "News Drei",
                                                     "Ohne Id",     "?"};
        QTest::newRow("search") << "search" << QStringList{"Sport Eins", "Sport Eins [text id]"};
        QTest::newRow("favorites")
            << "favorites" << QStringList{"Sport Eins", "Sport Eins [text id]", "News Drei"};
        QTest::newRow("category") << "category" << QStringList{"HRT 1 ŠPORT", "RTL"};
        QTest::newRow("group") << "group"
                               << QStringList{"Sport Eins", "Sport Eins [text id]", "News Drei"};
    }
    void fullScreenChangesChannelsOverTheListAsShown() {
        QFETCH(QString, list);
        QFETCH(QStringList, names);
        loadedPage();
        if (list == u"search")
            state->setChannelQuery(QStringLiteral("sport"));
        if (list == u"favorites") {
            await(state->_toggleFavorite(channel(3)));
            await(state->_toggleFavorite(channel(0)));
            state->_showFavorites();
        }
        if (list == u"category")
            await(state->_selectCategory(QStringLiteral("5")));
        if (list == u"group") {
            await(state->_addToGroup(ownedCopy(channel(3)), u"Abends"_s));
            await(state->_addToGroup(ownedCopy(channel(0)), u"Abends"_s));
            state->_showGroup(u"Abends"_s);
        }
        await(state->_preview(ownedCopy(*state->channelModel()->recordAt(0))));
        auto full = state->_fullScreen();
        QTRY_COMPARE(navigator->calls.size(), 1);
        ChannelZap* zap = navigator->calls.first().request().zap;
        QVERIFY(zap);
        QStringList shown;
        for (int i = 0; i < zap->count(); ++i) {
            shown << textFormOr(*zap->shown(), {"name"}, QStringLiteral("?"));
            zap->step(1);
        }
        QCOMPARE(shown, names);

        QSignalSpy played(zap, &ChannelZap::playRequested);
        zap->step(1);
        QTRY_COMPARE(played.size(), 1);
        const ProviderRecord second = ownedCopy(*zap->shown());
        QCOMPARE(played.first().at(1).toUrl(),
                 credentials().liveStreamUri(textForm(second, "stream_id")));
        // The channel changed to is the one watched last, in the list it was changed over (of a
        // group, in all channels).
        QStringList kept{account(), textForm(second, "stream_id"),
                         list == u"favorites"  ? u"favorites"_s
                         : list == u"category" ? u"category"_s
                                               : u"all"_s};
        if (list == u"category")
            kept << u"5"_s;
        QTRY_COMPARE(prefs->textList("zelvo.lastChannelWatched").value_or(QStringList()), kept);
        QSignalSpy returned(state.get(), &LiveTvScreenState::returnedTo);
        navigator->closeTop();
        await(std::move(full));
        QCOMPARE(returned.size(), 1);
        QCOMPARE(returned.first().first().toInt(), 1);
        QCOMPARE(textFormOr(*state->preview()->channel(), {"name"}, QString()), names.at(1));
    }

    // Opened with "Start with last channel" on, the page previews the channel watched last in
    // the list it was watched from; one gone, hidden by the lock, of another account or of a
    // list no longer there starts nothing of its own.
    void opensOnTheLastChannel_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("stored"); // "ACCOUNT": this page's
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("playing"); // the stream id; empty: nothing plays
        QTest::addColumn<QString>("list");    // "all", "favorites" or a category's id
        QTest::addColumn<int>("row");         // the list shows it; -1: not told
        const QString all = u"all"_s;
        QTest::newRow("all channels")
            << true << QStringList{"ACCOUNT", "3", "all"} << false << "3" << all << 3;
        QTest::newRow("a category")
            << true << QStringList{"ACCOUNT", "9", "category", "5"} << false << "9"
            << "5" << 1;
        QTest::newRow("favorites")
            << true << QStringList{"ACCOUNT", "3", "favorites"} << false << "3"
            << "favorites" << 0;
        QTest::newRow("the switch off")
            << false << QStringList{"ACCOUNT", "3", "all"} << false << "" << all << -1;
        QTest::newRow("another account")
            << true << QStringList{"v@elsewhere", "3", "all"} << false << "" << all << -1;
        QTest::newRow("a channel gone")
            << true << QStringList{"ACCOUNT", "77", "all"} << false << "" << all << -1;
        QTest::newRow("a category gone: all channels")
            << true << QStringList{"ACCOUNT", "3", "category", "42"} << false << "3" << all << 3;
        QTest::newRow("not a favourite now")
            << true << QStringList{"ACCOUNT", "2", "favorites"} << false << "2" << all << 2;
        QTest::newRow("hidden by the lock")
            << true << QStringList{"ACCOUNT", "5", "all"} << true << "" << all << -1;
        QTest::newRow("damaged") << true << QStringList{"ACCOUNT"} << false << "" << all << -1;
    }
    void opensOnTheLastChannel() {
        QFETCH(bool, on);
        QFETCH(QStringList, stored);
        QFETCH(bool, locked);
        QFETCH(QString, playing);
        QFETCH(QString, list);
        QFETCH(int, row);
        provider->on("get_live_streams", json(channels.chopped(1) +
                                              R"(,{"stream_id":5,"name":"Nacht","is_adult":1}])"));
        for (const char* id : {"2", "3", "9"})
            provider->on("/live/u/p/" + QByteArray(id) + ".ts",
                         FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t"));
        makePage(dir.filePath("prefs.ini"));
        stored.replaceInStrings(u"ACCOUNT"_s, account());
        await(prefs->setTextList("zelvo.lastChannelWatched", stored));
        await(prefs->setTextList("zelvo.favorites", {"live:3"}));
        if (locked)
            QVERIFY(await(lock->setPin("1234", "1234")));
        state->setStartWithLastChannel(on);
        QSignalSpy shown(state.get(), &LiveTvScreenState::returnedTo);

        await(state->_loadInitial());

        if (playing.isEmpty()) {
            QTest::qWait(300); // the store is read, and nothing follows
            QVERIFY(!state->preview()->hasChannel());
            QVERIFY(enginePath().isEmpty());
            QVERIFY(shown.isEmpty());
        } else {
            QTRY_VERIFY(enginePath().endsWith(u"/live/u/p/"_s + playing + u".ts"_s));
            QCOMPARE(textForm(*state->preview()->channel(), "stream_id"), playing);
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().first().toInt(), row);
        }
        QCOMPARE(state->showingFavorites(), list == u"favorites");
        QCOMPARE(state->allChannelsSelected(), list == u"all");
        if (list != u"all" && list != u"favorites")
            QCOMPARE(state->selectedCategoryId(), std::optional<QString>(list));
    }

    // With the provider's full guide stored, a channel it has (by its guide id) shows the stored
    // programmes, local and fresher than the short guide, which is not asked for: an archive's
    // past first (a day of it without a length of the archive), the list at the one on now, and
    // no more than the short guide's twenty from there. The info bar reads the same. Channels it
    // lacks keep the short guide, unless that is long over; a guide stored meanwhile shows.
    void theStoredGuideComesFirst() {
        QList<std::tuple<QString, int, int, QString>> stored{
            {u"eins.de"_s, -26 * 60, -25 * 60, u"Beyond the archive"_s},
            {u"eins.de"_s, -120, -30, u"Earlier"_s},
            {u"eins.de"_s, -30, 30, u"On now"_s},
            {u"other.de"_s, -30, 30, u"Elsewhere"_s}};
        for (int n = 0; n < 25; ++n)
            stored.append({u"eins.de"_s, 30 + n * 30, 60 + n * 30, u"Later %1"_s.arg(n)});
        storeGuide(stored);
        loadedPage();
        const int asked = requestsFor(*provider, "get_short_epg");
        QSignalSpy guideShown(state->preview(), &LivePreview::guideChanged);
        await(state->_preview(channel(0)));
        const QStringList titles = guideTitles();
        QCOMPARE(titles.size(), 1 + 20);
        QCOMPARE(titles.mid(0, 3), (QStringList{u"Earlier"_s, u"On now"_s, u"Later 0"_s}));
        QCOMPARE(titles.last(), u"Later 18"_s);
        QCOMPARE(state->preview()->guideNowRow(), 1);
        QCOMPARE(requestsFor(*provider, "get_short_epg"), asked);
        QVERIFY(guideShown.size() >= 1);
        // Catch-up on a stored programme asks for its own start and length.
        auto catchup = state->preview()->_playCatchup(state->preview()->guide()->records.at(0));
        QTRY_COMPARE(navigator->calls.size(), 1);
        QCOMPARE(navigator->calls.first().request().title, u"Earlier"_s);
        QVERIFY(navigator->calls.first().request().uri.path().startsWith(u"/timeshift/u/p/90/"_s));
        navigator->closeTop();
        await(std::move(catchup));

        auto full = state->_fullScreen();
        QTRY_COMPARE(navigator->calls.size(), 2);
        ChannelZap* zap = navigator->calls.last().request().zap;
        const NowAndNext onNow = nowAndNext(zap->guide(*zap->playing())->records,
                                            QDateTime::currentDateTimeUtc(), zagreb);
        QCOMPARE(onNow.now ? onNow.now->title : QString(), u"On now"_s);
        QCOMPARE(onNow.next ? onNow.next->title : QString(), u"Later 0"_s);
        // Its programme on now can start over, by the channel's archive.
        const std::optional<ChannelZap::StartOver> from = zap->startOver();
        QVERIFY(from);
        QCOMPARE(from->title, u"On now"_s);
        QVERIFY(from->address.path().startsWith(u"/timeshift/u/p/60/"_s));
        navigator->closeTop();
        await(std::move(full));

        // Not in the stored guide: the short guide; a year old, none at all.
        await(state->_preview(channel(3)));
        QCOMPARE(guideTitles(), (QStringList{u"Nachrichten"_s, u"Plain"_s}));
        provider->on("get_short_epg",
                     json(R"({"epg_listings":[{"title":"T2xk","start":"2023-01-03 20:00:00",)"
                          R"("end":"2023-01-03 21:00:00"}]})"));
        await(state->_preview(channel(3)));
        QCOMPARE(guideTitles(), QStringList());
        QCOMPARE(state->preview()->guideNowRow(), -1);
        storeGuide({{u"drei.de"_s, -10, 20, u"Drei now"_s}});
        QTRY_COMPARE(guideTitles(), QStringList{u"Drei now"_s});
        QCOMPARE(state->preview()->guideNowRow(), 0);
    }

    // The info bar's guide: the preview's for the channel taken to full screen, asked for once
    // for each channel changed to, and none asked for the channels passed.
    void channelsChangedToHaveTheirGuideAskedFor() {
        loadedPage();
        await(state->_preview(ownedCopy(*state->channelModel()->recordAt(0))));
        const int asked = requestsFor(*provider, "get_short_epg");
        auto full = state->_fullScreen();
        QTRY_COMPARE(navigator->calls.size(), 1);
        ChannelZap* zap = navigator->calls.first().request().zap;
        // The channel taken to full screen already has a guide from the preview, so the player
        // page has its two entries without a request.
        QCOMPARE(count(zap->guide(*zap->playing())), size_t(2));
        provider->on("get_short_epg", json(otherGuide));
        // Three steps in a row lead from row 0 to row 3. Playing follows once the stepping has
        // settled, so the channels at rows 1 and 2 are passed and cost no request: the count grows
        // by one.
        zap->step(1);
        zap->step(1);
        zap->step(1);
        QTRY_COMPARE(textForm(*zap->playing(), "name"), u"News Drei"_s);
        QTRY_VERIFY(zap->guide(*zap->playing()));
        QCOMPARE(count(zap->guide(*zap->playing())), size_t(1));
        QCOMPARE(requestsFor(*provider, "get_short_epg"), asked + 1);
        // A guide that cannot be had is an empty one, not asked for again at once.
        Reply refused;
        refused.status = 500;
        provider->on("get_short_epg", refused);
        // From row 3 to row 5, the channel with id 4, whose guide request fails.
        zap->step(2);
        QTRY_COMPARE(textForm(*zap->playing(), "stream_id"), u"4"_s);
        QTRY_VERIFY(zap->guide(*zap->playing()));
        // The failed guide is a list with nothing in it and not a missing one; the check before
        // this one relies on that difference.
        QCOMPARE(count(zap->guide(*zap->playing())), size_t(0));
        // There and back before anything settles, so the channel playing stays the same.
        zap->toggleLast();
        zap->toggleLast();
        // Three settle times leave room for a request that should not come. The count stays at
        // two, one for each channel changed to.
        QTest::qWait(int(ChannelZap::settleTime.count()) * 3);
        QCOMPARE(requestsFor(*provider, "get_short_epg"), asked + 2);
        navigator->closeTop();
        await(std::move(full));
    }

    // Without autoplay a selection selects and loads the guide, but nothing plays until asked:
    // the play button, the same channel again (a second click, Enter), or full screen.
    void withoutAutoplayASelectionWaitsForAPlay() {
        loadedPage();
        state->setAutoplay(false);
        // Counts what the provider was asked to stream, which also catches a stream that was
        // opened and closed again between two looks at the engine.
        const auto streamRequests = [this] {
            int n = 0;
            for (const auto& request : provider->requests())
                n += request.path.startsWith("/live/");
            return n;
        };
        await(state->_preview(channel(1)));
        QVERIFY(state->preview()->waiting());
        QCOMPARE(count(state->preview()->guide()), size_t(2));
        // Channel 0 has the number 1 and channel 1 the text "1", so this is a new selection and
        // not the second click that would start playback.
        await(state->_preview(channel(0)));
        QVERIFY(state->preview()->waiting());
        QCOMPARE(state->preview()->title(), QStringLiteral("Sport Eins"));
        QVERIFY(enginePath().isEmpty());
        QCOMPARE(streamRequests(), 0);

        // Playing on request ends the waiting without selecting again, so the guide already loaded
        // stays.
        await(state->preview()->_play());
        QVERIFY(!state->preview()->waiting());
        QTRY_VERIFY(enginePath().endsWith(QStringLiteral("/live/u/p/1.ts")));
        QTRY_VERIFY(streamRequests() > 0); // the engine may ask in ranges

        // Another channel: the one playing stops, the new one waits.
        await(state->_preview(channel(1)));
        QVERIFY(state->preview()->waiting());
        QVERIFY(enginePath().isEmpty());
        // The same channel again plays it.
        await(state->_preview(channel(1)));
        QVERIFY(!state->preview()->waiting());
        QTRY_VERIFY(!enginePath().isEmpty());

        // Full screen from a waiting channel plays on the player page only; back, it waits.
        await(state->_preview(channel(0)));
        QVERIFY(state->preview()->waiting());
        auto full = state->_fullScreen();
        QTRY_COMPARE(navigator->calls.size(), 1);
        QCOMPARE(navigator->calls.first().request().uri, credentials().liveStreamUri("1"));
        navigator->closeTop();
        await(std::move(full));
        // The player page did the playing, so coming back must not start a preview that was never
        // asked for.
        QVERIFY(state->preview()->waiting());
        QVERIFY(enginePath().isEmpty());

        // Applies to the selections that follow: the next one plays at once.
        state->setAutoplay(true);
        await(state->_preview(channel(1)));
        QVERIFY(!state->preview()->waiting());
        QTRY_VERIFY(!enginePath().isEmpty());
    }

    void longPressWaitsForTheWholePreview() {
        provider->on("get_short_epg", held(guide));
        loadedPage();
        // One call does both steps, and full screen begins when the preview has finished, guide
        // included.
        auto press = state->_previewThenFullScreen(channel(3));
        QTRY_COMPARE(provider->pending(), 1);
        // Gives a page that opens too early the time to appear; without the pause, the empty list
        // would prove nothing.
        QTest::qWait(100);
        QVERIFY(navigator->calls.isEmpty()); // not before the guide answered
        provider->release();
        QTRY_COMPARE(navigator->calls.size(), 1);
        QCOMPARE(navigator->calls.first().request().title, QStringLiteral("News Drei"));
        navigator->closeTop();
        await(std::move(press));
    }

    // A long press (or the menu's full screen) waits for the guide; sign-out meanwhile clears
    // the stack, and the client may close before the page goes. No player page follows.
    void aLongPressEndsWithSignOut_data() {
        // The two rows differ in whether the client is gone when the held guide is released; the
        // long press has to end in both.
        QTest::addColumn<bool>("clientCloses");
        QTest::newRow("the client closes") << true;
        QTest::newRow("the guide comes afterwards") << false;
    }
    void aLongPressEndsWithSignOut() {
        QFETCH(bool, clientCloses);
        provider->on("get_short_epg", held(guide));
        loadedPage();
        bool ended = false;
        auto press = noteEnd(state->_previewThenFullScreen(channel(3)), &ended);
        QTRY_COMPARE(provider->pending(), 1);
        // The navigator records this as a call too, so one call is the expected total from here
        // on.
        navigator->clearAndShow(QStringLiteral("LoginScreen"), {});
        if (clientCloses)
            api.reset();
        provider->release();
        // Waits for either outcome, so a player page that opens after all fails the test at once
        // instead of running into the time limit. The next check tells which of the two happened.
        QTRY_VERIFY(ended || navigator->calls.size() > 1);
        QVERIFY(ended);
        QCOMPARE(navigator->calls.size(), 1); // the sign-in page alone
    }

    // A channel clicked while a player page is on its way (the preview is being stopped under
    // it) is not opened beneath the page: it becomes the channel the preview plays once the
    // page has closed.
    void aClickWhileAPlayerPageOpensWaitsForItsClose() {
        provider->on("/live/u/p/3.ts", FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t"));
        loadedPage();
        await(state->_preview(channel(0)));
        QTRY_VERIFY(!enginePath().isEmpty());
        auto full = state->_fullScreen();
        // The click comes while the full-screen task is under way. The preview takes the new title
        // at once, but the player page still opens with the channel it was asked for.
        state->clickChannel(3);
        QCOMPARE(state->preview()->title(), QStringLiteral("News Drei"));
        QTRY_COMPARE(navigator->calls.size(), 1);
        QCOMPARE(navigator->calls.first().request().title, QStringLiteral("Sport Eins"));
        navigator->closeTop();
        await(std::move(full));
        QCOMPARE(textForm(*state->preview()->channel(), "stream_id"), QStringLiteral("3"));
        // The engine opens the clicked channel only after the page has closed, since two players
        // would otherwise run at once.
        QTRY_VERIFY(enginePath().endsWith(QStringLiteral("/live/u/p/3.ts")));
    }

    // Each row is a guide entry with the length in minutes and the start text that the catch-up
    // address must contain.
    void catchup_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<int>("minutes"); // 0: no player page
        QTest::addColumn<QString>("start");
        // Local times are Zagreb's (UTC+1 in March); zoned ones keep their UTC fields.
        QTest::newRow("90 minutes")
            << QByteArray(
                   R"({"title":"TmV3cw==","start":"2024-03-05 20:00:00","end":"2024-03-05 21:30:00"})")
            << 90 << "2024-03-05:20-00";
        // Whole minutes would give 0 here, so the length is raised to the minimum of 1. The next
        // row, at minus 60 minutes, ends at the same minimum.
        QTest::newRow("59 seconds")
            << QByteArray(R"({"start":"2024-03-05 20:00:00","end":"2024-03-05 20:00:59"})") << 1
            << "2024-03-05:20-00";
        QTest::newRow("end before start")
            << QByteArray(R"({"start":"2024-03-05 20:00:00","end":"2024-03-05 19:00:00"})") << 1
            << "2024-03-05:20-00";
        // 30 hours are 1800 minutes and are cut to 1440, one day.
        QTest::newRow("30 hours")
            << QByteArray(R"({"start":"2024-03-05 20:00:00","end":"2024-03-07 02:00:00"})") << 1440
            << "2024-03-05:20-00";
        // Without a usable end the length is taken as 60 minutes, and an end that cannot be read
        // counts as none.
        QTest::newRow("no end") << QByteArray(R"({"start":"2024-03-05 09:05:00"})") << 60
                                << "2024-03-05:09-05";
        QTest::newRow("unreadable end")
            << QByteArray(R"({"start":"2024-03-05 09:05:00","end":"soon"})") << 60
            << "2024-03-05:09-05";
        // From 00:00:00.250 to 00:45:00 is 44 minutes and 59.75 seconds. Part minutes are dropped,
        // which gives 44.
        QTest::newRow("midnight, T and fractions")
            << QByteArray(R"({"start":"2024-03-06T00:00:00.250","end":"2024-03-06T00:45:00"})")
            << 44 << "2024-03-06:00-00";
        QTest::newRow("UTC designator")
            << QByteArray(R"({"start":"2024-03-05T09:05:00Z","end":"2024-03-05T10:05:00Z"})") << 60
            << "2024-03-05:09-05";
        // 01:30 at +02:00 is 23:30 UTC on the day before, so the date in the address changes as
        // well; to 00:00 UTC it is 30 minutes.
        QTest::newRow("offset gives UTC fields")
            << QByteArray(R"({"start":"2024-03-05 01:30:00+02:00","end":"2024-03-05 00:00:00Z"})")
            << 30 << "2024-03-04:23-30";
        // 10:00 in Zagreb is 09:00 UTC, an hour before the end. Comparing the written hours would
        // give 0, so the length must come from instants, while the address keeps the local 10-00.
        QTest::newRow("local start, zoned end: instants")
            << QByteArray(R"({"start":"2024-03-05 10:00:00","end":"2024-03-05T10:00:00Z"})") << 60
            << "2024-03-05:10-00";
        QTest::newRow("future start")
            << QByteArray(R"({"start":"2999-01-01 00:00:00"})") << 0 << "";
        QTest::newRow("missing start") << QByteArray(R"({"end":"2024-03-05 10:00:00"})") << 0 << "";
        // A date written day first is not read, and without a start there is nothing to open.
        QTest::newRow("unreadable start")
            << QByteArray(R"({"start":"05.03.2024 10:00"})") << 0 << "";
    }
    void catchup() {
        QFETCH(QByteArray, entry);
        QFETCH(int, minutes);
        QFETCH(QString, start);
        loadedPage();
        await(state->_preview(channel(0)));
        const ProviderRecord guideEntry = record(entry.constData());
        auto play = state->preview()->_playCatchup(guideEntry);
        if (minutes == 0) {
            // With no page to wait for, the task ends by itself; an await that hung here would
            // mean that a page had opened.
            await(std::move(play));
            QVERIFY(navigator->calls.isEmpty());
            return;
        }
        QTRY_COMPARE(navigator->calls.size(), 1);
        const auto& call = navigator->calls.first();
        QCOMPARE(call.request().uri, credentials().catchupUri("1", minutes, start));
        QCOMPARE(call.request().live, false);
        // The title goes through the same decoding as the guide list, so an entry without one is
        // titled "null".
        QCOMPARE(call.request().title, decodeGuideTitle(recordValue(guideEntry, "title")));
        navigator->closeTop();
        await(std::move(play));
        // Catch-up leaves the selection alone: the preview has the same channel after the page has
        // closed.
        QCOMPARE(textForm(*state->preview()->channel(), "stream_id"), QStringLiteral("1"));
    }

    void catchupTitlesAndAddress() {
        loadedPage();
        await(state->_preview(channel(0)));
        auto play = state->preview()->_playCatchup(record(R"({"start":"2024-03-05 09:05:00"})"));
        QTRY_COMPARE(navigator->calls.size(), 1);
        QCOMPARE(navigator->calls.first().request().title, QStringLiteral("null"));
        QCOMPARE(navigator->calls.first().request().uri.path(),
                 QStringLiteral("/timeshift/u/p/60/2024-03-05:09-05/1.ts"));
        navigator->closeTop();
        await(std::move(play));

        // A programme that has just begun plays; the comparison is strict.
        const QString now =
            QDateTime::currentDateTimeUtc().toTimeZone(zagreb).toString("yyyy-MM-dd HH:mm:ss");
        auto justBegun =
            state->preview()->_playCatchup(record(("{\"start\":\"" + now + "\"}").toUtf8()));
        QTRY_COMPARE(navigator->calls.size(), 2);
        navigator->closeTop();
        await(std::move(justBegun));
    }

    void decode_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Base64 of UTF-8")
            << QByteArray(R"("xb1pdm90IGplIGxpamVw")") << u"Život je lijep"_qs;
        QTest::newRow("emoji") << QByteArray(R"("8J+Ygw==")") << u"😃"_qs;
        // Four letters of the right alphabet do decode, but the bytes are no UTF-8 text, so the
        // original is shown.
        QTest::newRow("Base64 but not UTF-8") << QByteArray(R"("News")") << u"News"_qs;
        QTest::newRow("not Base64") << QByteArray(R"("Sport!")") << u"Sport!"_qs;
        // Six characters are not a multiple of four. Padding is required, so this stays as it is.
        QTest::newRow("unpadded") << QByteArray(R"("TmV3cw")") << u"TmV3cw"_qs;
        // Text that happens to be valid Base64 of valid UTF-8 cannot be told from an encoded title
        // and is decoded.
        QTest::newRow("plain text that decodes") << QByteArray(R"("Zm9v")") << u"foo"_qs;
        QTest::newRow("number") << QByteArray("1234") << u"1234"_qs;
        QTest::newRow("empty") << QByteArray(R"("")") << u""_qs;
        QTest::newRow("missing") << QByteArray("null") << u"null"_qs;
    }
    void decode() {
        QFETCH(QByteArray, value);
        QFETCH(QString, shown);
        const boost::json::value parsed = boost::json::parse(value.toStdString());
        // A null pointer stands for a field that is not there, so the JSON null of the last row
        // tests the missing title.
        QCOMPARE(decodeGuideTitle(parsed.is_null() ? nullptr : &parsed), shown);
    }

    void disposingThePageEndsItsWork() {
        provider->on("get_short_epg", held(guide));
        loadedPage();
        // The pointer clears itself when the player is destroyed, which shows that the page takes
        // its player with it.
        QPointer<MediaPlayer> player = state->preview()->player();
        auto preview = state->_preview(channel(0));
        QTRY_COMPARE(provider->pending(), 1);
        provider->on("get_live_streams", held(channels));
        auto choice = state->_selectCategory(std::nullopt);
        // Both tasks are suspended inside the page at this moment. The answers come after it is
        // gone, and each task must still end without touching it, or the awaits below would not
        // return.
        state.reset();
        QVERIFY(!player);
        provider->release();
        await(std::move(preview));
        await(std::move(choice));
    }
};

// Supplies main() with the application object that the event loop, the signals and the network
// need. The moc output is included below because the Q_OBJECT class is defined in this source file
// and must be known before it.
QTEST_MAIN(TestLiveTvScreen)
#include "tst_live_tv_screen.moc"
