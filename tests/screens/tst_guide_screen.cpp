#include "await.h"
#include "fake_provider.h"
#include "guide_keeper.h"
#include "guide_screen.h"
#include "live_tv_screen.h"
#include "media_layer.h"
#include "own_list_store.h"
#include "recorder.h"
#include "recording_navigator.h"
#include "test_media.h"
#include "xtream_api.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

FakeProvider::Reply json(const QByteArray& body) {
    FakeProvider::Reply r;
    r.body = body;
    return r;
}

// 300 channels, "c0" … "c299" in the guide; every third keeps a two-day archive; the first
// category holds the first ten.
QByteArray channelList(int count = 300) {
    QByteArray out = "[";
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + QStringLiteral(R"({"stream_id":%1,"name":"Channel %1",)"
                                               R"("epg_channel_id":"c%1","category_id":"%2",)"
                                               R"("tv_archive":%3,"tv_archive_duration":"2"})")
                                    .arg(i)
                                    .arg(i < 10 ? 1 : 2)
                                    .arg(i % 3 == 0 ? 1 : 0)
                                    .toUtf8();
    return out + "]";
}

QStringList titles(const QVariantList& programmes) {
    QStringList out;
    for (const QVariant& p : programmes)
        out << p.toMap().value(u"title"_s).toString();
    return out;
}

} // namespace

// The guide page's state over a local guide and the live page's channels from a fake provider.
class TestGuideScreen : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<FakeProvider> provider;
    std::unique_ptr<XtreamApi> api;
    std::unique_ptr<RecordingNavigator> navigator;
    std::unique_ptr<LiveTvScreenState> live;
    std::unique_ptr<OwnListStore> ownLists;
    std::unique_ptr<GuideKeeper> keeper;
    std::unique_ptr<GuideScreenState> state;
    // The hour the guide is written around: programmes an hour long, from a day back to a day
    // ahead, on every channel.
    qint64 hour = 0;

    SessionValue session() const {
        return SessionValue(ZelvoSession(ZelvoCredentials("u", "p", provider->baseUrl()), {}));
    }

    void writeGuide() {
        GuideWriter writer(keeper->store()->pendingPath());
        for (int c = 0; c < 300; ++c)
            for (int h = -24; h < 24; ++h)
                QVERIFY(writer.add({u"c%1"_s.arg(c), hour + h * 3600, hour + (h + 1) * 3600,
                                    u"C%1 at %2"_s.arg(c).arg(h),
                                    h == 2 ? u"Kviz večeri"_s : u"Opis"_s}));
        QVERIFY(writer.add({u"nobody"_s, hour, hour + 3600, u"Kviz nikoga"_s, {}}));
        QVERIFY(writer.commit());
        await(keeper->store()->install());
    }

    QVariantMap programme(int channel, int h) const {
        return {{u"title"_s, u"C%1 at %2"_s.arg(channel).arg(h)},
                {u"epg"_s, u"c%1"_s.arg(channel)},
                {u"start"_s, hour + h * 3600},
                {u"stop"_s, hour + (h + 1) * 3600},
                {u"description"_s, QString()}};
    }

private slots:
    void initTestCase() { initialiseMediaLayer(); }
    void init() {
        hour = QDateTime::currentSecsSinceEpoch() / 3600 * 3600;
        provider = std::make_unique<FakeProvider>();
        provider->on("get_live_categories", json(R"([{"category_id":"1","category_name":"A"}])"));
        provider->on("get_live_streams", json(channelList()));
        provider->on("get_live_streams?category_id=1", json(channelList(10)));
        provider->on("get_short_epg", json(R"({"epg_listings":[]})"));
        provider->on("/live/u/p/3.ts", FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t"));
        api = std::make_unique<XtreamApi>();
        navigator = std::make_unique<RecordingNavigator>();
        MediaPlayerOptions options;
        options.audioOutput = "null";
        options.extra.insert("vo", "null");
        live = std::make_unique<LiveTvScreenState>(options);
        live->setNavigator(navigator.get());
        live->setSession(session());
        live->setApi(api.get());
        QFile::remove(dir.filePath(u"lists.sqlite"_s));
        ownLists = std::make_unique<OwnListStore>(dir.filePath(u"lists.sqlite"_s));
        live->setOwnListStore(ownLists.get());
        await(live->_loadInitial());
        keeper = std::make_unique<GuideKeeper>(dir.filePath(u"guide.sqlite"_s));
        writeGuide();
        state = std::make_unique<GuideScreenState>();
        // Catch-up times go out in UTC fields: a zone that is not UTC shows they do.
        state->setZone(QTimeZone("Europe/Zagreb"));
        state->setGuideKeeper(keeper.get());
        state->setNavigator(navigator.get());
        state->setSession(session());
        state->setApi(api.get());
        state->setLive(live.get());
    }
    void cleanup() {
        state.reset();
        keeper.reset();
        live.reset();
        ownLists.reset();
        provider.reset();
        api.reset();
    }

    // Only the rows and hours in view, and a margin around them, are read; a view within what
    // was read reads nothing; another list on the live page drops what was read.
    void theGridReadsWhatIsInView() {
        QVERIFY(state->hasGuide());
        await(state->_view(0, 10, hour, hour + 3 * 3600));
        QCOMPARE(titles(state->programmesAt(0)).first(), u"C0 at -4"_s); // within the margin
        QCOMPARE(titles(state->programmesAt(0)).last(), u"C0 at 6"_s);
        QVERIFY(!state->programmesAt(30).isEmpty());
        QVERIFY(state->programmesAt(31).isEmpty());
        QVERIFY(state->programmesAt(250).isEmpty());

        const int revision = state->revision();
        await(state->_view(5, 20, hour + 3600, hour + 2 * 3600));
        QCOMPARE(state->revision(), revision);

        await(state->_view(240, 250, hour - 12 * 3600, hour - 10 * 3600));
        QCOMPARE(titles(state->programmesAt(250)).first(), u"C250 at -16"_s);
        QVERIFY(state->programmesAt(0).isEmpty());

        QSignalSpy lost(state.get(), &GuideScreenState::viewLost);
        live->chooseCategory(0);
        QTRY_COMPARE(live->channelModel()->rowCount(), 10);
        QVERIFY(!lost.isEmpty());
        QVERIFY(state->programmesAt(0).isEmpty());
        await(state->_view(0, 9, hour, hour + 3600));
        QCOMPARE(state->channelNameAt(9), u"Channel 9"_s);
        QVERIFY(!state->programmesAt(9).isEmpty());
    }

    // The keyboard's cursor starts at now, walks a row's programmes by their starts and opens
    // the one it is on; a row with nothing read has no programme at the cursor.
    void theCursorWalksTheRow() {
        await(state->_view(0, 10, hour, hour + 3 * 3600));
        QSignalSpy moved(state.get(), &GuideScreenState::focusTimeChanged);
        QCOMPARE(state->focusTime(), state->now());
        QCOMPARE(state->focusedTitle(2), u"C2 at 0"_s);
        state->move(2, 1);
        QCOMPARE(state->focusTime(), hour + 3600);
        QCOMPARE(moved.size(), 1);
        state->move(2, -1);
        state->move(2, -1);
        QCOMPARE(state->focusedTitle(2), u"C2 at -1"_s);
        state->openFocused(2);
        QVERIFY(state->detailsOpen());
        QCOMPARE(state->detailsTitle(), u"C2 at -1"_s);
        QCOMPARE(state->detailsChannel(), u"Channel 2"_s);
        state->closeDetails();
        QCOMPARE(state->focusedTitle(250), u"no programme"_s);
        state->openFocused(250);
        QVERIFY(!state->detailsOpen());
    }

    // Past programmes play from their start where the channel's archive still keeps them, the
    // current one also live, a future one neither.
    void detailsSayWhatCanBePlayed_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("hourFromNow");
        QTest::addColumn<bool>("canWatch");
        QTest::addColumn<bool>("canCatchup");
        QTest::addColumn<bool>("canRecord");
        QTest::addColumn<bool>("canRemind");
        QTest::newRow("past, archive") << 3 << -3 << false << true << false << false;
        QTest::newRow("now, archive") << 3 << 0 << true << true << true << false;
        QTest::newRow("now, no archive") << 4 << 0 << true << false << true << false;
        QTest::newRow("past, no archive") << 4 << -3 << false << false << false << false;
        QTest::newRow("future, archive") << 3 << 2 << false << false << true << true;
        QTest::newRow("older than the archive") << 3 << -49 << false << false << false << false;
    }
    void detailsSayWhatCanBePlayed() {
        QFETCH(int, channel);
        QFETCH(int, hourFromNow);
        QFETCH(bool, canWatch);
        QFETCH(bool, canCatchup);
        state->openDetails(programme(channel, hourFromNow), channel);
        QVERIFY(state->detailsOpen());
        QCOMPARE(state->detailsChannel(), u"Channel %1"_s.arg(channel));
        QCOMPARE(state->canWatch(), canWatch);
        QCOMPARE(state->canCatchup(), canCatchup);
        QTEST(state->canRecord(), "canRecord");
        QTEST(state->canRemind(), "canRemind");
        state->closeDetails();
        QVERIFY(!state->detailsOpen());
    }

    // Catch-up opens the player on the archive's address for the programme's start (UTC fields)
    // and length.
    void catchupPlaysFromTheStart() {
        state->openDetails(programme(3, -3), 3);
        auto play = state->_catchup();
        QTRY_COMPARE(navigator->calls.size(), 1);
        const PlayRequest request = navigator->calls.first().request();
        QCOMPARE(request.title, u"C3 at -3"_s);
        const QDateTime start = QDateTime::fromSecsSinceEpoch(hour - 3 * 3600, Qt::UTC);
        QCOMPARE(request.uri.path(),
                 u"/timeshift/u/p/60/%1/3.ts"_s.arg(start.toString(u"yyyy-MM-dd:HH-mm"_s)));
        QVERIFY(!state->detailsOpen());
        navigator->closeTop();
        await(std::move(play));
    }

    // Watching plays the channel on the live page and opens it full screen.
    void watchPlaysTheChannelLive() {
        state->openDetails(programme(3, 0), 3);
        state->watch();
        QTRY_COMPARE(navigator->calls.size(), 1);
        QCOMPARE(navigator->calls.first().request().uri.path(), u"/live/u/p/3.ts"_s);
        QVERIFY(live->preview()->channel());
        navigator->closeTop();
    }

    // Record keeps a later programme to record, once; Remind me keeps it to be told of. Both
    // say what came of it in the details.
    void aLaterProgrammeIsRecordedAndRemindedOf() {
        PlaybackGate* gate = PlaybackGate::of(navigator.get());
        const QString account = session().session().historyAccount();
        state->openDetails(programme(5, 2), 5);
        await(state->_record());
        QVERIFY2(state->recordNotice().startsWith(u"It records from "_s),
                 qPrintable(state->recordNotice()));
        const auto kept = [&] {
            for (const RecordingEntry& entry : gate->recorder()->scheduled())
                if (entry.account == account && entry.channelId == u"5"_s &&
                    entry.start.toSecsSinceEpoch() == hour + 2 * 3600)
                    return true;
            return false;
        };
        QVERIFY(kept());
        await(state->_record());
        QCOMPARE(state->recordNotice(), u"This programme is to be recorded already."_s);
        await(state->_remind());
        QCOMPARE(state->recordNotice(), u"You are reminded a minute before it starts."_s);
        QCOMPARE(gate->reminders()->pending().last().title, u"C5 at 2"_s);
        await(gate->recorder()->cancel(gate->recorder()->scheduled().last().id));
        QVERIFY(!kept());
    }

    // The search answers with what is on now or later on the channels there are, the soonest
    // first.
    void searchFindsProgrammesOfKnownChannels() {
        await(state->_search(u"kviz"_s));
        QCOMPARE(state->searchResults().size(), 50); // its limit, of 300 channels' quiz
        const QVariantMap first = state->searchResults().first().toMap();
        QVERIFY(first.value(u"title"_s).toString().endsWith(u" at 2"_s));
        QVERIFY(first.value(u"channel"_s).toString().startsWith(u"Channel "_s));
        await(state->_search(u"nikoga"_s));
        QVERIFY(state->searchResults().isEmpty());
        // Every word, each by its beginning, accents aside.
        await(state->_search(u"c299 vecer"_s));
        QCOMPARE(titles(state->searchResults()), QStringList{u"C299 at 2"_s});
        await(state->_search(u"c299 opis"_s));
        QCOMPARE(titles(state->searchResults()).first(), u"C299 at 0"_s);
        QCOMPARE(state->searchResults().size(), 23);
        QCOMPARE(state->rowOfGuide(u"c299"_s), 299);

        // A channel the user hid is not found, nor its programmes; shown again, they are.
        state->setSearchText(u"c299 opis"_s); // as typed: searched again when that changes
        QTRY_COMPARE(state->searchResults().size(), 23);
        await(live->_hideChannel(ownedCopy(live->allChannels()->records[299])));
        QTRY_VERIFY(state->searchResults().isEmpty());
        await(ownLists->update(live->session().session().historyAccount(), [](OwnLists& lists) {
            lists.hiddenChannels.clear();
            return true;
        }));
        QTRY_COMPARE(state->searchResults().size(), 23);
    }
};

QTEST_MAIN(TestGuideScreen)
#include "tst_guide_screen.moc"
