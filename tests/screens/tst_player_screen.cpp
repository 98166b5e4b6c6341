#include "await.h"
#include "engine_property.h"
#include "fake_provider.h"
#include "history_store.h"
#include "media_layer.h"
#include "media_player.h"
#include "navigator.h"
#include "player_screen.h"
#include "preference_store.h"
#include "record_list_model.h"
#include "recording_file.h"
#include "test_media.h"
#include "test_tuner.h"
#include "video_controller.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <boost/json/parse.hpp>

using namespace Qt::StringLiterals;

// The page's state against the real engine; no window: the video view would say it cannot show
// pictures, as it does on a scene graph without OpenGL.
class TestPlayerScreen : public QObject {
    Q_OBJECT
    FakeProvider provider;

    std::unique_ptr<PlayerScreenState> show(const char* path, QList<ProviderSubtitle> subtitles,
                                            ZelvoSettings* settings = nullptr,
                                            HistoryStore* history = nullptr) {
        auto state = std::make_unique<PlayerScreenState>();
        state->setSettings(settings);
        PlayRequest request{u"Film"_s, QUrl(provider.baseUrl() + path), false,
                            std::move(subtitles)};
        if (history) {
            state->setHistoryStore(history);
            request.history = {u"anna@tv"_s, u"movie:1"_s, {}};
        }
        state->setRequest(std::move(request));
        state->setAudioOutput("null");
        state->componentComplete();
        state->controller()->surfaceUnavailable();
        return state;
    }
    static QString sid(PlayerScreenState& state) { return engineProperty(*state.player(), "sid"); }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true); // the run's list of recordings
        // and reminders, from nothing: a run before this one kept its own there
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        initialiseMediaLayer();
        provider.on("/movie/u/p/1.mkv",
                    FakeProvider::file(TestMedia::embeddedSubtitleMkv(), "video/x-matroska"));
        provider.on("/subs/a.srt", FakeProvider::file(TestMedia::providerSrt(), "text/plain"));
        provider.on("/subs/b.vtt", FakeProvider::file(TestMedia::providerVtt(), "text/vtt"));
    }

    void menusListTracksThenProviderFiles() {
        const QList<ProviderSubtitle> subtitles{{provider.baseUrl() + "/subs/a.srt", "Hrvatski"},
                                                {provider.baseUrl() + "/subs/b.vtt", ""}};
        auto state = show("/movie/u/p/1.mkv", subtitles);
        // Only the first provider file is switched on at the start.
        QTRY_COMPARE(state->subtitleMenu(),
                     (QStringList{"Subtitles off", "Subtitle auto", "Subtitle no", "English",
                                  "Hrvatski", "Hrvatski", ""}));
        QCOMPARE(sid(*state), QStringLiteral("2"));
        QCOMPARE(state->audioMenu(),
                 (QStringList{"Auto audio", "Audio auto", "Audio no", "English", "Deutsch"}));

        state->subtitleMenu();
        state->chooseSubtitle(0); // "Subtitles off"
        QTRY_COMPARE(sid(*state), QStringLiteral("no"));
        state->chooseSubtitle(3); // the embedded "English"
        QTRY_COMPARE(sid(*state), QStringLiteral("1"));
        state->chooseSubtitle(6); // the second provider file, with its empty label
        QTRY_COMPARE(sid(*state), QStringLiteral("3"));
        state->audioMenu();
        state->chooseAudio(4);
        QTRY_COMPARE(state->player()->property("paused").toBool(), false);
    }

    void noProviderSubtitlesNoProviderEntries() {
        auto state = show("/movie/u/p/1.mkv", {});
        QTRY_COMPARE(state->subtitleMenu(),
                     (QStringList{"Subtitles off", "Subtitle auto", "Subtitle no", "English"}));
    }

    // The two switches the player starts with: the decoder, and whether the first provider
    // subtitle is switched on by itself (it is offered in the menu either way).
    void whatThePlayerStartsWith_data() {
        QTest::addColumn<QStringList>("off");
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<int>("providerTracks"); // provider files the engine has loaded
        QTest::newRow("all on") << QStringList() << "auto-copy-safe" << 1;
        QTest::newRow("hardware decoding off") << QStringList{"hardware"} << "no" << 1;
        QTest::newRow("provider subtitles off")
            << QStringList{"subtitles"} << "auto-copy-safe" << 0;
    }
    void whatThePlayerStartsWith() {
        QFETCH(QStringList, off);
        QFETCH(QString, decoder);
        QFETCH(int, providerTracks);
        QTemporaryDir dir;
        PreferenceStore preferences(dir.filePath("prefs.ini"));
        ZelvoSettings settings(&preferences);
        for (const QString& name : off)
            settings.toggle(name);
        auto state =
            show("/movie/u/p/1.mkv", {{provider.baseUrl() + "/subs/a.srt", "Hrvatski"}}, &settings);
        // Operations run in call order: once this one is done, so is everything the page began.
        await(state->player()->setAudioTrack("auto"));
        QCOMPARE(engineProperty(*state->player(), "hwdec"), decoder);
        // The engine lists an added file a moment after the command is done.
        QTRY_COMPARE(state->subtitleMenu().count("Hrvatski"), 1 + providerTracks);
        QTRY_COMPARE(sid(*state) == u"2", providerTracks == 1);
    }

    // A preferred language switches on its track: the stream's own first, else a provider file
    // in it (with their switch on), else as without one. The film has one embedded "English".
    void thePreferredLanguagesTrackStarts_data() {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<bool>("providerOn");
        QTest::addColumn<QString>("started"); // the title of the subtitle switched on, or none
        QTest::newRow("auto: the first provider file") << "auto" << true << "Deutsch";
        QTest::newRow("English: the embedded track") << "en" << true << "English";
        QTest::newRow("BCS: the provider file in it") << "bcs" << true << "Hrvatski";
        QTest::newRow("Slovenian, none in it: as auto") << "sl" << true << "Deutsch";
        QTest::newRow("English, provider files off: embedded") << "en" << false << "English";
        QTest::newRow("BCS, provider files off: none") << "bcs" << false << "";
    }
    void thePreferredLanguagesTrackStarts() {
        QFETCH(QString, preferred);
        QFETCH(bool, providerOn);
        QFETCH(QString, started);
        QTemporaryDir dir;
        PreferenceStore preferences(dir.filePath("prefs.ini"));
        ZelvoSettings settings(&preferences);
        settings.chooseSubtitleLanguage(preferred);
        if (!providerOn)
            settings.toggle("subtitles");
        auto state = show("/movie/u/p/1.mkv",
                          {{provider.baseUrl() + "/subs/b.vtt", "Deutsch"},
                           {provider.baseUrl() + "/subs/a.srt", "Hrvatski"}},
                          &settings);
        // Once the stream's tracks are listed the choice is issued; operations run in order.
        QTRY_VERIFY(state->subtitleMenu().contains("English"));
        await(state->player()->setAudioTrack("auto"));
        QTRY_COMPARE(engineProperty(*state->player(), "current-tracks/sub/title"), started);
    }

    // The film lasts 20 s; where it was left decides where it starts, with the switch on.
    void aMovieStartsWhereItWasLeft_data() {
        QTest::addColumn<bool>("resumeOn");
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("resumedAt"); // empty: from the start
        QTest::newRow("left mid-way") << true << 12.0 << "0:12";
        QTest::newRow("switched off") << false << 12.0 << "";
        QTest::newRow("seen to the end") << true << 19.5 << "";
        QTest::newRow("left near the start") << true << 4.0 << "";
        QTest::newRow("never played") << true << -1.0 << "";
    }
    void aMovieStartsWhereItWasLeft() {
        QFETCH(bool, resumeOn);
        QFETCH(double, left);
        QFETCH(QString, resumedAt);
        QTemporaryDir dir;
        PreferenceStore preferences(dir.filePath("prefs.ini"));
        ZelvoSettings settings(&preferences);
        if (!resumeOn)
            settings.toggle("resume");
        HistoryStore history(dir.filePath("history.sqlite"));
        if (left >= 0)
            await(history.save({"anna@tv", "movie:1", "Film", left, 20, {}, false, {}}));
        auto state = show("/movie/u/p/1.mkv", {}, &settings, &history);
        QTRY_VERIFY(state->player()->playing());
        QTRY_VERIFY(state->player()->position() > 0);
        if (resumedAt.isEmpty()) {
            QVERIFY(state->player()->position() < left || left < 10);
            QCOMPARE(state->resumedAt(), QString());
            return;
        }
        QVERIFY(state->player()->position() >= left - 0.5);
        QCOMPARE(state->resumedAt(), resumedAt);
        state->_startOver();
        QCOMPARE(state->resumedAt(), QString());
        QTRY_VERIFY(state->player()->position() < 3);
    }

    // Leaving keeps the place (back stops the player first, which reads as 0:00), and a pause
    // does too.
    void leavingOrPausingKeepsThePlace() {
        QTemporaryDir dir;
        HistoryStore history(dir.filePath("history.sqlite"));
        auto state = show("/movie/u/p/1.mkv", {}, nullptr, &history);
        QTRY_VERIFY(state->player()->playing());
        state->player()->seekTo(8);
        QTRY_VERIFY(state->player()->position() >= 7.5);
        state->player()->setPaused(true); // a pause writes
        QTRY_VERIFY(await(history.find("anna@tv", "movie:1")).value_or(HistoryEntry{}).position >=
                    7.5);
        state->player()->setPaused(false);
        state->player()->seekTo(11);
        QTRY_VERIFY(state->player()->position() >= 10.5);
        await(state->player()->stop());
        state.reset();
        history.waitForWrites();
        const auto kept = await(history.find("anna@tv", "movie:1"));
        QVERIFY(kept);
        QVERIFY2(kept->position >= 10.5 && kept->position < 12,
                 qPrintable(QString::number(kept->position)));
        QCOMPARE(kept->title, QStringLiteral("Film"));
    }

    void closingThePageDisposesThePlayer() {
        auto state = show("/movie/u/p/1.mkv", {});
        QPointer<MediaPlayer> player = state->player();
        QTRY_VERIFY(player->playing());
        state.reset();
        QVERIFY(!player); // owned by the page, gone with it
    }

    // On a live channel changed over its list: the info bar reads the shown channel's guide at
    // once for every press, and the channel list shows the rows changed over, searches only
    // those, and plays a pick.
    void theInfoBarAndTheChannelListFollowTheList() {
        const boost::json::value parsed = boost::json::parse(
            R"([{"stream_id":1,"num":1,"name":"Alpha","stream_icon":"http:\/\/l\/1.png"},)"
            R"({"stream_id":2,"num":2,"name":"Beta"},{"stream_id":3,"num":3,"name":"Alpha Two"},)"
            R"({"stream_id":4,"name":"Gamma","stream_icon":"\/local\/4.png"}])");
        ProviderRecords records;
        for (const boost::json::value& v : parsed.as_array())
            records.push_back(v.as_object());
        const auto tuner = std::make_shared<TestTuner>();
        ChannelZap zap;
        zap.setTuner(tuner);
        // A search for "a" shows Alpha, Alpha Two and Gamma; Alpha Two plays.
        zap.start(
            std::make_shared<const SearchableRecords>(
                std::move(records), [](const ProviderRecord& r) { return textForm(r, "name"); }),
            {0, 2, 3}, 1);
        PlayerScreenState state;
        PlayRequest request;
        request.live = true;
        request.zap = &zap;
        state.setRequest(std::move(request));
        QCOMPARE(state.zap()->number(), QStringLiteral("3"));
        QCOMPARE(state.zap()->name(), QStringLiteral("Alpha Two"));
        QCOMPARE(state.zap()->now(), QString());
        QCOMPARE(state.zap()->progress(), -1.0);

        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const boost::json::value guide =
            boost::json::parse(u"[{\"title\":\"Up next\",\"start\":%3,\"end\":%4},"
                               u"{\"title\":\"On now\",\"start\":%1,\"end\":%2}]"_s.arg(now - 1800)
                                   .arg(now + 1800)
                                   .arg(now + 1800)
                                   .arg(now + 3600)
                                   .toStdString());
        ProviderRecords entries;
        for (const boost::json::value& v : guide.as_array())
            entries.push_back(v.as_object());
        QSignalSpy guideChanged(state.zap(), &PlayerZap::guideChanged);
        zap.setGuide(*zap.playing(), std::make_shared<const SearchableRecords>(entries));
        QCOMPARE(guideChanged.size(), 1);
        QCOMPARE(state.zap()->now(), QStringLiteral("On now"));
        QVERIFY(!state.zap()->nowTimes().isEmpty());
        QVERIFY2(state.zap()->progress() > 0.45 && state.zap()->progress() < 0.55,
                 qPrintable(QString::number(state.zap()->progress())));
        QVERIFY(state.zap()->next().endsWith(u" Up next"_s));

        state.zap()->step(1); // Gamma: no number, no guide yet, a logo that is no web address
        QCOMPARE(state.zap()->number(), QString());
        QCOMPARE(state.zap()->name(), QStringLiteral("Gamma"));
        QCOMPARE(state.zap()->now(), QString());
        QCOMPARE(state.zap()->next(), QString());
        QCOMPARE(state.zap()->logo(), QString());
        state.zap()->step(1);
        QCOMPARE(state.zap()->logo(), QStringLiteral("http://l/1.png"));

        RecordListModel* list = state.zap()->channels();
        const auto column = [list](const QByteArray& role) {
            QStringList out;
            for (int row = 0; row < list->rowCount(); ++row)
                out << list->data(list->index(row), list->roleNames().key(role)).toString();
            return out;
        };
        QCOMPARE(state.zap()->listOpened(), 1);
        QCOMPARE(column("name"), (QStringList{"Alpha", "Alpha Two", "Gamma"}));
        QCOMPARE(column("number"), (QStringList{"1", "3", ""}));
        QCOMPARE(column("playing"), (QStringList{"false", "true", "false"}));
        state.zap()->search(u"ALPHA"_s);
        QCOMPARE(column("name"), (QStringList{"Alpha", "Alpha Two"}));
        state.zap()->search(u"beta"_s); // in the list, not among its rows shown
        QCOMPARE(list->rowCount(), 0);
        state.zap()->search(u"gam"_s);
        state.zap()->choose(0);
        QCOMPARE(textForm(*zap.playing(), "name"), QStringLiteral("Gamma"));
        QCOMPARE(column("playing"), (QStringList{"true"}));
        // Opened again: the whole list, at the channel playing.
        QCOMPARE(state.zap()->listOpened(), 2);
        QCOMPARE(list->rowCount(), 3);
        QTRY_COMPARE(tuner->answered, int(tuner->asked.size())); // nothing left in flight
    }

    // A live channel settled on plays in the page's own player, from the address the tuner made
    // of it; a channel the account makes no address for leaves the one playing.
    void aChannelSettledOnPlaysInThePagesPlayer_data() {
        QTest::addColumn<bool>("makesAddresses");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("streamId"); // of the address playing after Down
        QTest::newRow("an address") << true << "Beta"
                                    << "2";
        QTest::newRow("no address") << false << "Alpha"
                                    << "1";
    }
    void aChannelSettledOnPlaysInThePagesPlayer() {
        QFETCH(bool, makesAddresses);
        QFETCH(QString, title);
        QFETCH(QString, streamId);
        provider.on("/live/1.ts", FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t"));
        provider.on("/live/2.ts", FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t"));
        const auto streamRequests = [this](const QByteArray& path) {
            int n = 0;
            for (const auto& request : provider.requests())
                n += request.path == path;
            return n;
        };
        const int twos = streamRequests("/live/2.ts");
        const boost::json::value parsed = boost::json::parse(
            R"([{"stream_id":1,"num":1,"name":"Alpha"},{"stream_id":2,"num":2,"name":"Beta"}])");
        ProviderRecords records;
        for (const boost::json::value& v : parsed.as_array())
            records.push_back(v.as_object());
        const auto tuner = std::make_shared<TestTuner>();
        tuner->server = provider.baseUrl();
        tuner->makesAddresses = makesAddresses;
        ChannelZap zap;
        zap.setTuner(tuner);
        zap.start(std::make_shared<const SearchableRecords>(std::move(records)), {0, 1}, 0);
        auto state = std::make_unique<PlayerScreenState>();
        PlayRequest request{u"Alpha"_s, tuner->addressOf(u"1"_s), true};
        request.zap = &zap;
        state->setRequest(std::move(request));
        state->setAudioOutput("null");
        state->componentComplete();
        state->controller()->surfaceUnavailable();
        QTRY_COMPARE(engineProperty(*state->player(), "path"), tuner->addressOf(u"1"_s).toString());

        state->zap()->step(1);
        QCOMPARE(state->zap()->name(), u"Beta"_s); // the bar follows the key at once
        QCOMPARE(state->title(), u"Alpha"_s);      // what plays follows once the key rests
        if (makesAddresses) {
            QTRY_COMPARE(state->title(), title);
            QTRY_VERIFY(streamRequests("/live/2.ts") > twos);
        } else {
            QTest::qWait(int(ChannelZap::settleTime.count()) * 2);
            QCOMPARE(state->title(), title);
            QCOMPARE(streamRequests("/live/2.ts"), twos);
        }
        QCOMPARE(state->uri(), tuner->addressOf(streamId));
        QTRY_COMPARE(tuner->answered, int(tuner->asked.size()));
    }

    // On a channel with an archive, the programme on now plays from its beginning, no longer
    // live; Live plays the channel's live stream again, and so does a channel changed to.
    void theProgrammeOnNowStartsOver() {
        provider.on("/live/*", FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t"));
        provider.on("/timeshift/*", FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t"));
        ProviderRecords records{
            boost::json::parse(R"({"stream_id":7,"name":"Sedam","tv_archive":1})").as_object(),
            boost::json::parse(R"({"stream_id":8,"name":"Osam"})").as_object()};
        const auto tuner = std::make_shared<TestTuner>();
        tuner->server = provider.baseUrl();
        ChannelZap zap;
        zap.setTuner(tuner);
        zap.start(std::make_shared<const SearchableRecords>(std::move(records)), {0, 1}, 0);
        const qint64 start = QDateTime::currentSecsSinceEpoch() - 1200;
        ProviderRecord entry;
        entry["title"] = "Vijesti";
        entry["start"] = start;
        entry["end"] = start + 3600;
        zap.setGuide(*zap.playing(),
                     std::make_shared<const SearchableRecords>(ProviderRecords{entry}));
        auto state = std::make_unique<PlayerScreenState>();
        PlayRequest request{u"Sedam"_s, tuner->addressOf(u"7"_s), true};
        request.zap = &zap;
        state->setRequest(std::move(request));
        state->setAudioOutput("null");
        state->componentComplete();
        state->controller()->surfaceUnavailable();
        const auto path = [&] { return engineProperty(*state->player(), "path"); };
        QTRY_COMPARE(path(), tuner->addressOf(u"7"_s).toString());
        QVERIFY(state->zap()->canStartOver());

        state->zap()->startOver();
        const QUrl catchup = *tuner->catchup(*zap.playing(), entry);
        QVERIFY(state->startedOver());
        QVERIFY(!state->live());
        QCOMPARE(state->title(), u"Vijesti"_s);
        QTRY_COMPARE(path(), catchup.toString());
        QVERIFY(!state->player()->liveBuffered()); // an item on demand now

        state->zap()->backToLive();
        QVERIFY(state->live() && !state->startedOver());
        QCOMPARE(state->title(), u"Sedam"_s);
        QTRY_COMPARE(path(), tuner->addressOf(u"7"_s).toString());

        state->zap()->startOver();
        QTRY_COMPARE(path(), catchup.toString());
        state->zap()->step(1); // another channel: live again
        QTRY_COMPARE(path(), tuner->addressOf(u"8"_s).toString());
        QVERIFY(state->live() && !state->startedOver());
        QVERIFY(!state->zap()->canStartOver()); // no archive there
    }

    // R records the channel playing into the folder of the settings, named after the programme
    // on now; R again stops. The programme started over is no live channel to record. A
    // channel changed to while recording on an account of one stream ends the recording, and
    // the page says so: the provider never sees two connections.
    void theChannelPlayingIsRecorded() {
        FakeProvider::Reply live = FakeProvider::file(TestMedia::longLiveTs(), "video/mp2t");
        live.liveSeconds = 90;
        FakeProvider channels;
        channels.on("/live/*", live);
        channels.on("/timeshift/*", live);
        ProviderRecords records{
            boost::json::parse(R"({"stream_id":7,"name":"Sedam","tv_archive":1})").as_object(),
            boost::json::parse(R"({"stream_id":8,"name":"Osam"})").as_object()};
        const auto tuner = std::make_shared<TestTuner>();
        tuner->server = channels.baseUrl();
        ChannelZap zap;
        zap.setTuner(tuner);
        zap.start(std::make_shared<const SearchableRecords>(std::move(records)), {0, 1}, 0);
        const qint64 start = QDateTime::currentSecsSinceEpoch() - 1200;
        ProviderRecord entry;
        entry["title"] = "Vijesti: 20/20";
        entry["start"] = start;
        entry["end"] = start + 3600;
        zap.setGuide(*zap.playing(),
                     std::make_shared<const SearchableRecords>(ProviderRecords{entry}));
        QTemporaryDir folder;
        PreferenceStore preferences(folder.filePath(u"prefs.ini"_s));
        ZelvoSettings settings(&preferences);
        settings.chooseRecordingsFolder(QUrl::fromLocalFile(folder.path()));
        QCOMPARE(settings.recordingsFolder(), folder.path());
        Navigator navigator;
        auto state = std::make_unique<PlayerScreenState>();
        state->setNavigator(&navigator);
        state->setSettings(&settings);
        PlayRequest request{u"Sedam"_s, tuner->addressOf(u"7"_s), true};
        request.zap = &zap;
        state->setRequest(std::move(request));
        state->setAudioOutput("null");
        state->componentComplete();
        state->controller()->surfaceUnavailable();
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->playing(), 10000);
        const auto files = [&] { return QDir(folder.path()).entryList({u"*.ts"_s}, QDir::Files); };

        QVERIFY(state->canRecord() && !state->recording());
        state->toggleRecording();
        QTRY_VERIFY(state->recording());
        QCOMPARE(files().size(), 1);
        QVERIFY2(files().first().startsWith(u"Sedam – Vijesti 20 20 – "_s),
                 qPrintable(files().first()));
        QTRY_VERIFY(QFileInfo(folder.filePath(files().first())).size() > 0);
        state->toggleRecording();
        QVERIFY(!state->recording());

        state->zap()->startOver();
        QVERIFY(!state->canRecord());
        state->zap()->backToLive();
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->playing(), 10000);
        QVERIFY(state->canRecord());
        state->toggleRecording();
        QTRY_VERIFY(state->recording());
        QCOMPARE(files().size(), 2);
        state->zap()->step(1);
        QTRY_COMPARE(state->title(), u"Osam"_s);
        QCOMPARE(state->recordingNotice(),
                 u"Recording Sedam stopped: your subscription allows 1 stream at a time."_s);
        QVERIFY(!state->recording());
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->playing(), 10000);
        QString seen; // the connections, for a failure
        for (const FakeProvider::StreamConnection& c : channels.streamConnections())
            seen += u"%1 %2–%3 ms\n"_s.arg(QString::fromUtf8(c.path))
                        .arg(c.opened / 1000)
                        .arg(c.closed / 1000);
        QVERIFY2(channels.mostStreamsAtOnce() == 1, qPrintable(seen));
        state.reset();
    }

    // "Remind me" in the info bar keeps the next programme of the channel shown, once.
    void theNextProgrammeIsRemindedOf() {
        ProviderRecords records{
            boost::json::parse(R"({"stream_id":7,"name":"Sedam"})").as_object()};
        const auto tuner = std::make_shared<TestTuner>();
        tuner->server = provider.baseUrl();
        ChannelZap zap;
        zap.setTuner(tuner);
        zap.start(std::make_shared<const SearchableRecords>(std::move(records)), {0}, 0);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        ProviderRecords guide;
        for (const auto& [title, from, to] :
             {std::tuple{"Vijesti", now - 600, now + 600}, {"Film", now + 600, now + 6000}}) {
            ProviderRecord entry;
            entry["title"] = title;
            entry["start"] = from;
            entry["end"] = to;
            guide.push_back(std::move(entry));
        }
        zap.setGuide(*zap.playing(), std::make_shared<const SearchableRecords>(std::move(guide)));
        Navigator navigator;
        PlaybackGate* gate = PlaybackGate::of(&navigator);
        await(gate->reminders()->follow(tuner->account()));
        auto state = std::make_unique<PlayerScreenState>();
        state->setNavigator(&navigator);
        PlayRequest request{u"Sedam"_s, tuner->addressOf(u"7"_s), true};
        request.zap = &zap;
        state->setRequest(std::move(request));
        QVERIFY(state->zap()->next().endsWith(u"Film"_s));
        await(state->_remindNext());
        QCOMPARE(state->recordingNotice(),
                 u"You are reminded of Film a minute before it starts."_s);
        QCOMPARE(gate->reminders()->pending().size(), 1);
        QCOMPARE(gate->reminders()->pending().first().channelId, u"7"_s);
        QCOMPARE(gate->reminders()->pending().first().start.toSecsSinceEpoch(), now + 600);
        await(state->_remindNext());
        QCOMPARE(state->recordingNotice(), u"You are reminded of it already."_s);
        QCOMPARE(gate->reminders()->pending().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPlayerScreen)
#include "tst_player_screen.moc"
