#include "await.h"
#include "catalog_screen.h"
#include "fake_provider.h"
#include "global_search.h"
#include "guide_keeper.h"
#include "guide_screen.h"
#include "live_tv_screen.h"
#include "media_layer.h"
#include "own_list_store.h"
#include "parental_lock.h"
#include "preference_store.h"
#include "recording_navigator.h"
#include "shell_screen.h"
#include "xtream_api.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

FakeProvider::Reply json(const QByteArray& body) {
    FakeProvider::Reply r;
    r.body = body;
    return r;
}

// Seven sport channels and the news in "Sport"; one more sport channel in an adult category.
QByteArray channels() {
    QByteArray out = "[";
    for (int i = 1; i <= 7; ++i)
        out += QStringLiteral(R"({"stream_id":%1,"name":"Sport %1","epg_channel_id":"s%1",)"
                              R"("category_id":"1"},)")
                   .arg(i)
                   .toUtf8();
    return out + R"({"stream_id":8,"name":"Nachrichten","epg_channel_id":"n","category_id":"1"},)"
                 R"({"stream_id":9,"name":"Sport Nacht","epg_channel_id":"x","category_id":"2"}])";
}

// "kind:title" of each row, headings as "kind=count", the way to all as "kind+".
QStringList shown(const GlobalSearchState& search) {
    QStringList out;
    const QAbstractItemModel& model = *search.answers();
    for (int i = 0; i < model.rowCount(); ++i) {
        const QString kind = model.data(model.index(i, 0), SearchRowModel::kindRole).toString();
        const SearchRow& row = search.rows()[size_t(i)];
        out << (row.heading ? kind + u'=' + row.detail
                : row.more  ? kind + u'+'
                            : kind + u':' + row.title);
    }
    return out;
}

} // namespace

// The one search over the live, guide and catalogue pages' states, against a fake provider and
// a local guide.
class TestGlobalSearch : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<FakeProvider> provider;
    std::unique_ptr<XtreamApi> api;
    std::unique_ptr<RecordingNavigator> navigator;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<ParentalLock> lock;
    std::unique_ptr<OwnListStore> ownLists;
    std::unique_ptr<GuideKeeper> keeper;
    std::unique_ptr<LiveTvScreenState> live;
    std::unique_ptr<GuideScreenState> guide;
    std::unique_ptr<CatalogScreenState> movies, series;
    std::unique_ptr<ShellScreenState> shell;
    std::unique_ptr<GlobalSearchState> search;
    qint64 hour = 0;

    SessionValue session() const {
        return SessionValue(ZelvoSession(ZelvoCredentials("u", "p", provider->baseUrl()), {}));
    }

    // An hour-long "Sportski pregled" now and one later on every channel's guide id.
    void writeGuide() {
        GuideWriter writer(keeper->store()->pendingPath());
        for (const char* channel : {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "n", "x"})
            for (int h = 0; h < 2; ++h)
                QVERIFY(writer.add(
                    {QString::fromLatin1(channel),
                     hour + h * 3600,
                     hour + (h + 1) * 3600,
                     QString::fromLatin1(channel) == u"n" ? u"Vijesti"_s : u"Sportski pregled"_s,
                     {}}));
        QVERIFY(writer.commit());
        await(keeper->store()->install());
    }

    void makeCatalog(std::unique_ptr<CatalogScreenState>& page, CatalogScreenState::Kind kind) {
        page = std::make_unique<CatalogScreenState>();
        page->setParentalLock(lock.get());
        page->setOwnListStore(ownLists.get());
        page->setType(kind);
        page->setNavigator(navigator.get());
        page->setSession(session());
        page->setApi(api.get());
        await(page->_load());
    }

    // The answers for `query` of every kind, the guide's included.
    void searchFor(const QString& query) {
        search->setQuery(query);
        QTRY_VERIFY(search->complete());
    }

private slots:
    void initTestCase() { initialiseMediaLayer(); }
    void init() {
        hour = QDateTime::currentSecsSinceEpoch() / 3600 * 3600;
        provider = std::make_unique<FakeProvider>();
        provider->on("get_live_categories",
                     json(R"([{"category_id":"1","category_name":"Sport"},)"
                          R"({"category_id":"2","category_name":"Adult"}])"));
        provider->on("get_live_streams", json(channels()));
        provider->on("get_short_epg", json(R"({"epg_listings":[]})"));
        provider->on("get_vod_categories", json(R"([{"category_id":"1","category_name":"Akcija"},)"
                                                R"({"category_id":"2","category_name":"Komedija"},)"
                                                R"({"category_id":"3","category_name":"XXX"}])"));
        provider->on("get_vod_streams",
                     json(R"([{"stream_id":11,"name":"Sportski film","category_id":"1"},)"
                          R"({"stream_id":12,"name":"Sportska komedija","category_id":"2"},)"
                          R"({"stream_id":13,"name":"Sport noću","category_id":"3"}])"));
        provider->on("get_vod_streams?category_id=2",
                     json(R"([{"stream_id":12,"name":"Sportska komedija","category_id":"2"}])"));
        provider->on("get_vod_info", json(R"({"info":{},"movie_data":{"stream_id":11}})"));
        provider->on("get_series_categories",
                     json(R"([{"category_id":"1","category_name":"Drama"}])"));
        provider->on("get_series",
                     json(R"([{"series_id":21,"name":"Sportski klub","category_id":"1"}])"));
        api = std::make_unique<XtreamApi>();
        navigator = std::make_unique<RecordingNavigator>();
        QFile::remove(dir.filePath(u"prefs.ini"_s));
        prefs = std::make_unique<PreferenceStore>(dir.filePath(u"prefs.ini"_s));
        lock = std::make_unique<ParentalLock>(prefs.get());
        await(lock->load());
        QFile::remove(dir.filePath(u"lists.sqlite"_s));
        ownLists = std::make_unique<OwnListStore>(dir.filePath(u"lists.sqlite"_s));

        MediaPlayerOptions options;
        options.audioOutput = "null";
        options.extra.insert("vo", "null");
        live = std::make_unique<LiveTvScreenState>(options);
        live->setParentalLock(lock.get());
        live->setOwnListStore(ownLists.get());
        live->setNavigator(navigator.get());
        live->setSession(session());
        live->setApi(api.get());
        await(live->_loadInitial());
        keeper = std::make_unique<GuideKeeper>(dir.filePath(u"guide.sqlite"_s));
        writeGuide();
        guide = std::make_unique<GuideScreenState>();
        guide->setGuideKeeper(keeper.get());
        guide->setNavigator(navigator.get());
        guide->setSession(session());
        guide->setApi(api.get());
        guide->setLive(live.get());
        makeCatalog(movies, CatalogScreenState::Movie);
        makeCatalog(series, CatalogScreenState::Series);
        shell = std::make_unique<ShellScreenState>();
        search = std::make_unique<GlobalSearchState>();
        search->setLive(live.get());
        search->setGuide(guide.get());
        search->setMovies(movies.get());
        search->setSeries(series.get());
        search->setShell(shell.get());
    }
    void cleanup() {
        search.reset();
        shell.reset();
        movies.reset();
        series.reset();
        guide.reset();
        keeper.reset();
        live.reset();
        ownLists.reset();
        lock.reset();
        provider.reset();
        api.reset();
    }

    // Each kind under its heading with its count and its first five, in a fixed order; the
    // guide's (from its own thread) follow, and a query of spaces alone finds nothing.
    void answersComeGroupedWithCounts() {
        search->setQuery(u"sport"_s);
        QCOMPARE(shown(*search).first(), u"channel=8"_s); // at once, before the guide answers
        QTRY_VERIFY(search->complete());
        QCOMPARE(shown(*search), QStringList({u"channel=8"_s,
                                              u"channel:Sport 1"_s,
                                              u"channel:Sport 2"_s,
                                              u"channel:Sport 3"_s,
                                              u"channel:Sport 4"_s,
                                              u"channel:Sport 5"_s,
                                              u"channel+"_s,
                                              u"programme=16"_s,
                                              u"programme:Sportski pregled"_s,
                                              u"programme:Sportski pregled"_s,
                                              u"programme:Sportski pregled"_s,
                                              u"programme:Sportski pregled"_s,
                                              u"programme:Sportski pregled"_s,
                                              u"programme+"_s,
                                              u"movie=3"_s,
                                              u"movie:Sportski film"_s,
                                              u"movie:Sportska komedija"_s,
                                              u"movie:Sport noću"_s,
                                              u"series=1"_s,
                                              u"series:Sportski klub"_s}));
        QCOMPARE(search->answerCount(), 28);
        QCOMPARE(search->summary(), u"8 channels, 16 programmes, 3 movies, 1 series"_s);
        QVERIFY(search->rows()[8].detail.startsWith(u"Sport "_s)); // with its channel
        QCOMPARE(search->nextAnswer(-1, 1), 1);
        QCOMPARE(search->nextAnswer(6, 1), 8); // past the guide's heading
        QCOMPARE(search->nextAnswer(8, -1), 6);
        QCOMPARE(search->nextAnswer(1, -1), -1);

        searchFor(u"vijesti"_s);
        QCOMPARE(shown(*search),
                 QStringList({u"programme=2"_s, u"programme:Vijesti"_s, u"programme:Vijesti"_s}));
        searchFor(u"   "_s);
        QVERIFY(search->rows().empty());
        QCOMPARE(search->summary(), u"Type to search channels, the guide, movies and series"_s);
        searchFor(u"zzz"_s);
        QCOMPARE(search->summary(), u"Nothing found"_s);
    }

    // Whatever the category a catalogue page shows, the search is over all its items; what
    // the user hid or the closed lock hides is not found, and the answers shown follow at once.
    void hiddenAndLockedAreNotFound() {
        await(movies->_selectCategory(u"2"_s));
        searchFor(u"sport"_s);
        QCOMPARE(search->rows()[0].detail, u"8"_s);
        QVERIFY(shown(*search).contains(u"movie=3"_s));

        await(live->_hideChannel(live->allChannels()->records[0]));     // "Sport 1"
        await(movies->_hideCategory(movies->categories()->records[1])); // "Komedija"
        QTRY_VERIFY(shown(*search).contains(u"movie=2"_s));
        QTRY_VERIFY(search->complete());
        QStringList answers = shown(*search);
        QVERIFY(answers.contains(u"channel=7"_s));
        QVERIFY(!answers.contains(u"channel:Sport 1"_s));
        QVERIFY(answers.contains(u"programme=14"_s)); // Sport 1's two went with it
        QVERIFY(!answers.contains(u"movie:Sportska komedija"_s));

        // The lock closes: the adult channel, its programmes and the adult movie go too.
        QVERIFY(await(lock->setPin(u"1234"_s, u"1234"_s)));
        QTRY_VERIFY(!live->loading() && !movies->loading());
        QTRY_VERIFY(live->allChannels() && live->allChannels()->records.size() == 8);
        QTRY_VERIFY(movies->categories() && movies->categories()->records.size() == 2);
        searchFor(u"sport"_s + u' '); // the same words: searched again
        answers = shown(*search);
        QVERIFY2(answers.contains(u"channel=6"_s), qPrintable(answers.join(u", ")));
        QVERIFY(!answers.contains(u"channel:Sport Nacht"_s));
        QVERIFY(answers.contains(u"programme=12"_s));
        QVERIFY(answers.contains(u"movie=1"_s));
        QVERIFY(answers.contains(u"series=1"_s));
    }

    // An answer opens as its own page would open it.
    void anAnswerOpensAsItsPageWould() {
        searchFor(u"sport 2"_s);
        QCOMPARE(shown(*search), QStringList({u"channel=1"_s, u"channel:Sport 2"_s}));
        await(search->_open(1));
        QCOMPARE(shell->selectedIndex(), 0);
        QVERIFY(live->preview()->channel());
        QCOMPARE(textForm(*live->preview()->channel(), "name"), u"Sport 2"_s);

        // From a category and a search of the live page's own that leave it out.
        live->setChannelQuery(u"nachr"_s);
        searchFor(u"sport 3"_s);
        await(search->_open(1));
        QCOMPARE(live->channelQuery(), QString());
        QCOMPARE(textForm(*live->preview()->channel(), "name"), u"Sport 3"_s);

        searchFor(u"vijesti"_s);
        shell->setSelectedIndex(3);
        await(search->_open(1));
        QCOMPARE(shell->selectedIndex(), 1);
        QVERIFY(guide->detailsOpen());
        QCOMPARE(guide->detailsTitle(), u"Vijesti"_s);
        QCOMPARE(guide->detailsChannel(), u"Nachrichten"_s);

        searchFor(u"sportski film"_s);
        search->open(search->nextAnswer(-1, 1));
        QTRY_VERIFY(!navigator->calls.isEmpty() && navigator->calls.last().page == u"PlayerScreen");
        QCOMPARE(navigator->calls.last().request().title, u"Sportski film"_s);
        navigator->closeTop();

        // Past the first few, each kind's own page searches for the same words.
        searchFor(u" sport"_s);
        await(search->_open(6));
        QCOMPARE(shell->selectedIndex(), 0);
        QTRY_VERIFY(live->allChannelsSelected() && !live->loading());
        QCOMPARE(live->channelQuery(), u"sport"_s);
        QCOMPARE(live->channelModel()->rowCount(), 8);
        await(search->_open(13));
        QCOMPARE(shell->selectedIndex(), 1);
        QCOMPARE(guide->searchText(), u"sport"_s);

        searchFor(u"klub"_s);
        search->open(1);
        QTRY_COMPARE(navigator->calls.last().page, u"SeriesDetailsScreen"_s);
        navigator->closeTop();
        search->open(0); // a heading opens nothing
        QCOMPARE(navigator->calls.last().page, u"SeriesDetailsScreen"_s);
    }
};

QTEST_MAIN(TestGlobalSearch)
#include "tst_global_search.moc"
