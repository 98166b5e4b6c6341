#include "await.h"
#include "engine_defaults.h"
#include "engine_property.h"
#include "fake_provider.h"
#include "media_layer.h"
#include "media_player.h"
#include "test_media.h"
#include "video_controller.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <mpv/client.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {
QStringList ids(const QList<MediaTrack>& tracks) {
    QStringList out;
    for (const auto& t : tracks)
        out << t.id;
    return out;
}
QString titledId(const QList<MediaTrack>& tracks, const QString& title) {
    for (const auto& t : tracks)
        if (t.title == title)
            return t.id;
    return {};
}
} // namespace

// Against the real engine and real media, with no picture and no sound output.
class TestMediaPlayer : public QObject {
    Q_OBJECT
    FakeProvider provider;
    std::unique_ptr<MediaPlayer> player;

    QString url(const char* path) const { return provider.baseUrl() + path; }
    QString property(const char* name) const { return engineProperty(*player, name); }

private slots:
    void initTestCase() {
        initialiseMediaLayer();
        provider.on("/media/two-audio.ts",
                    FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t"));
        provider.on("/media/movie.mkv",
                    FakeProvider::file(TestMedia::embeddedSubtitleMkv(), "video/x-matroska"));
        provider.on("/subs/provider.srt",
                    FakeProvider::file(TestMedia::providerSrt(), "text/plain"));
        provider.on("/subs/provider.vtt", FakeProvider::file(TestMedia::providerVtt(), "text/vtt"));
    }
    void init() {
        MediaPlayerOptions options;
        options.audioOutput = "null";
        options.extra.insert("vo", "null");
        player = std::make_unique<MediaPlayer>(options);
        QVERIFY(!player->disposed());
    }
    void cleanup() { player.reset(); }

    // The engine of Debian 12 (0.35) and the one of Debian 13 and current Windows builds (0.38
    // and later) read a reopen at a position differently. The engine installed here is tried by
    // aMovieCutMidPlayGoesOnWhereItDropped.
    void aReopenAtAPositionIsWrittenForTheEngine_data() {
        QTest::addColumn<unsigned long>("version");
        QTest::addColumn<double>("start");
        QTest::addColumn<QByteArrayList>("command");
        const QByteArrayList fromStart{"loadfile", "http://h/m.mkv", "replace"};
        QTest::newRow("0.35, from the start") << MPV_MAKE_VERSION(2, 1) << 0.0 << fromStart;
        QTest::newRow("0.35, at a position")
            << MPV_MAKE_VERSION(2, 1) << 12.5
            << QByteArrayList{"loadfile", "http://h/m.mkv", "replace", "start=12.500"};
        QTest::newRow("0.38, from the start") << MPV_MAKE_VERSION(2, 3) << 0.0 << fromStart;
        QTest::newRow("0.38, at a position")
            << MPV_MAKE_VERSION(2, 3) << 12.5
            << QByteArrayList{"loadfile", "http://h/m.mkv", "replace", "-1", "start=12.500"};
    }
    void aReopenAtAPositionIsWrittenForTheEngine() {
        QFETCH(unsigned long, version);
        QFETCH(double, start);
        QFETCH(QByteArrayList, command);
        QCOMPARE(loadCommand("http://h/m.mkv", start, version), command);
    }

    void listsBeginWithThePseudoTracks() {
        const QStringList pseudo{"auto", "no"};
        QCOMPARE(ids(player->audioTracks()), pseudo);
        QCOMPARE(ids(player->subtitleTracks()), pseudo);
        QSignalSpy changed(player.get(), &MediaPlayer::tracksChanged);
        await(player->open(url("/media/two-audio.ts")));
        QTRY_COMPARE(ids(player->audioTracks()), (QStringList{"auto", "no", "1", "2"}));
        // MPEG-TS carries languages, not titles.
        QCOMPARE(player->audioTracks()[2].language, QStringLiteral("eng"));
        QCOMPARE(player->audioTracks()[3].language, QStringLiteral("deu"));
        QVERIFY(player->audioTracks()[0].title.isEmpty());
        QVERIFY(changed.size() > 0);

        await(player->stop());
        QCOMPARE(ids(player->audioTracks()), pseudo);
        QCOMPARE(ids(player->subtitleTracks()), pseudo);
        // Still usable after a stop.
        await(player->open(url("/media/movie.mkv")));
        QTRY_COMPARE(titledId(player->subtitleTracks(), "English"), QStringLiteral("1"));
    }

    void externalSubtitleRightAfterOpenIsAddedAndSelected() {
        player->open(url("/media/movie.mkv"));
        await(
            player->setSubtitleTrack(SubtitleChoice::file(url("/subs/provider.srt"), "Hrvatski")));
        QTRY_VERIFY(!titledId(player->subtitleTracks(), "Hrvatski").isEmpty());
        const QString id = titledId(player->subtitleTracks(), "Hrvatski");
        QCOMPARE(property("sid"), id);
        QTRY_COMPARE(player->subtitleText(), QStringLiteral("Provider line one"));
    }

    // The engine runs asynchronous commands in no fixed order: the layer must.
    void operationsRunInCallOrder() {
        player->open(url("/media/movie.mkv"));
        player->setSubtitleTrack(SubtitleChoice::file(url("/subs/provider.vtt"), "VTT"));
        player->setSubtitleTrack(SubtitleChoice::off());
        await(player->setAudioTrack("2"));
        QTRY_VERIFY(!titledId(player->subtitleTracks(), "VTT").isEmpty());
        QCOMPARE(property("sid"), QStringLiteral("no"));
        QCOMPARE(property("aid"), QStringLiteral("2"));
        await(player->setSubtitleTrack(SubtitleChoice::track("1")));
        QCOMPARE(property("sid"), QStringLiteral("1"));
        QTRY_COMPARE(player->subtitleText(), QStringLiteral("Embedded English line"));
    }

    void anAddressThatCannotPlayEndsQuietly() {
        await(player->open(url("/media/missing.ts")));
        await(player->setSubtitleTrack(SubtitleChoice::file(url("/subs/provider.srt"), "x")));
        QCOMPARE(titledId(player->subtitleTracks(), "x"), QString());
        QCOMPARE(ids(player->subtitleTracks()), (QStringList{"auto", "no"}));
    }

    // "http" as a prefix is not enough: such texts would be opened as local files.
    void subtitleFilesOnlyFromWebAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("no slashes") << "http:provider.srt";
        QTest::newRow("a relative path") << "http/../provider.srt";
        QTest::newRow("no host") << "https:///subs/provider.srt";
        QTest::newRow("a local file") << QUrl::fromLocalFile(TestMedia::providerSrt()).toString();
        QTest::newRow("a path") << TestMedia::providerSrt();
        QTest::newRow("empty") << "";
    }
    void subtitleFilesOnlyFromWebAddresses() {
        QFETCH(QString, address);
        player->open(url("/media/movie.mkv"));
        await(player->setSubtitleTrack(SubtitleChoice::file(address, "x")));
        await(player->setSubtitleTrack(SubtitleChoice::file(url("/subs/provider.srt"), "web")));
        QTRY_VERIFY(!titledId(player->subtitleTracks(), "web").isEmpty());
        QCOMPARE(titledId(player->subtitleTracks(), "x"), QString());
    }

    // A playlist from the provider may pull its parts in over the network only.
    void playlistPartsComeOverTheNetworkOnly_data() {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<bool>("plays");
        QTest::newRow("web") << url("/media/two-audio.ts") << true;
        QTest::newRow("local file")
            << QUrl::fromLocalFile(TestMedia::twoAudioTs()).toString() << false;
    }
    void playlistPartsComeOverTheNetworkOnly() {
        QFETCH(QString, segment);
        QFETCH(bool, plays);
        FakeProvider::Reply playlist;
        playlist.contentType = "application/vnd.apple.mpegurl";
        playlist.body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:5\n"
                        "#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:4.0,\n" +
                        segment.toUtf8() + "\n#EXT-X-ENDLIST\n";
        provider.on("/media/list.m3u8", playlist);
        QSignalSpy started(player.get(), &MediaPlayer::playbackStarted);
        await(player->open(url("/media/list.m3u8")));
        if (plays) {
            QTRY_VERIFY(started.size() >= 1);
        } else {
            // The engine gives the playlist up and is idle again, without a picture.
            QTRY_COMPARE(property("idle-active"), QStringLiteral("yes"));
            QCOMPARE(started.size(), 0);
        }
    }

    // A stream that cannot start says why, in its class only (never the address), and "Try
    // again" plays it once the provider serves it.
    void failuresSayWhyAndTryAgainPlays_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failure");
        QTest::newRow("not found") << "404" << int(MediaPlayer::Failure::notFound);
        QTest::newRow("forbidden") << "403" << int(MediaPlayer::Failure::refused);
        QTest::newRow("closed after the headers") << "closed" << int(MediaPlayer::Failure::network);
        QTest::newRow("garbage") << "garbage" << int(MediaPlayer::Failure::format);
    }
    void failuresSayWhyAndTryAgainPlays() {
        QFETCH(QString, kind);
        QFETCH(int, failure);
        const QByteArray path = "/fail/" + kind.toLatin1() + ".ts";
        FakeProvider::Reply broken;
        broken.contentType = "video/mp2t";
        if (kind == u"403") {
            broken.status = 403;
        } else if (kind == u"closed") {
            broken.dropped = true;
        } else if (kind == u"garbage") {
            broken.body.resize(1 << 20);
            for (qsizetype i = 0; i < broken.body.size(); ++i)
                broken.body[i] = char((i * 7919) >> 3);
        }
        if (kind != u"404")
            provider.on(path, broken);
        QSignalSpy phases(player.get(), &MediaPlayer::phaseChanged);
        await(player->open(url(path.constData())));
        // A connection closed early is retried by the engine for a while.
        QTRY_COMPARE_WITH_TIMEOUT(player->phase(), MediaPlayer::Phase::failed, 20000);
        QCOMPARE(int(player->failureKind()), failure);
        QVERIFY(!player->failureText().isEmpty());
        QVERIFY(!player->failureText().contains(u"127.0.0.1"));
        QVERIFY(!player->failureText().contains(QString::fromLatin1(path)));
        QVERIFY(!player->reconnecting());

        provider.on(path, FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t"));
        player->retry();
        QTRY_VERIFY(player->playing());
        QCOMPARE(player->failureText(), QString());
    }

    // A live stream cut mid-play is opened again by itself and plays on, over one connection
    // at a time.
    void aDroppedLiveStreamComesBack() {
        FakeProvider live;
        FakeProvider::Reply channel = FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t");
        channel.liveSeconds = 4;
        channel.cutFirstAfter = 2s;
        live.on("/live/u/p/1.ts", channel);
        player->setLive(true);
        QSignalSpy started(player.get(), &MediaPlayer::playbackStarted);
        await(player->open(live.baseUrl() + QStringLiteral("/live/u/p/1.ts")));
        QTRY_VERIFY_WITH_TIMEOUT(player->reconnecting(), 10000);
        const qsizetype before = started.size();
        QTRY_VERIFY_WITH_TIMEOUT(player->playing() && started.size() > before, 10000);
        QCOMPARE(live.streamConnections().size(), 2);
        QCOMPARE(live.mostStreamsAtOnce(), 1);
        QCOMPARE(player->failureText(), QString());
    }

    // A movie cut mid-play goes on from where it dropped, not from its beginning: the engine
    // asks a server with ranges for the rest itself. One without ranges makes the engine give
    // up: the layer opens the movie again (asking for its position, which such a server cannot
    // give) and it plays on.
    void aMovieCutMidPlayGoesOnWhereItDropped_data() {
        QTest::addColumn<bool>("ranges");
        QTest::newRow("the engine asks for the rest") << true;
        QTest::newRow("the layer opens it again") << false;
    }
    void aMovieCutMidPlayGoesOnWhereItDropped() {
        QFETCH(bool, ranges);
        FakeProvider server;
        FakeProvider::Reply movie =
            FakeProvider::file(TestMedia::embeddedSubtitleMkv(), "video/x-matroska");
        movie.liveSeconds = 20;
        movie.once = true;
        movie.cutFirstAfter = 4s;
        movie.ranges = ranges;
        server.on("/movie/u/p/5.mkv", movie);
        bool reconnected = false;
        // Where the picture was when the cut came, and the lowest place shown after it: how far
        // it got by the cut depends on the machine's pace, a jump back to the start does not.
        double atCut = -1;
        double lowestAfterCut = 100;
        connect(player.get(), &MediaPlayer::phaseChanged, this,
                [&] { reconnected |= player->reconnecting(); });
        connect(player.get(), &MediaPlayer::positionChanged, this, [&] {
            if (server.streamConnections().value(0).closed < 0) {
                atCut = player->position();
                return;
            }
            if (player->position() > 0)
                lowestAfterCut = std::min(lowestAfterCut, player->position());
        });
        await(player->open(server.baseUrl() + QStringLiteral("/movie/u/p/5.mkv")));
        QTRY_VERIFY_WITH_TIMEOUT(server.streamConnections().value(0).closed >= 0, 10000);
        if (ranges) {
            QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > 7, 15000);
            const QString where =
                QStringLiteral("at the cut %1, lowest after %2").arg(atCut).arg(lowestAfterCut);
            QVERIFY2(atCut > 1, qPrintable(where));
            QVERIFY2(lowestAfterCut > atCut - 0.5, qPrintable(where));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(server.streamConnections().size() == 2 && player->playing(),
                                     15000);
        }
        QCOMPARE(reconnected, !ranges);
        QCOMPARE(server.mostStreamsAtOnce(), 1);
        QCOMPARE(player->failureText(), QString());
        player->disconnect(this);
    }

    // An item on demand that plays to its end keeps its last picture, and reports no failure.
    void theEndKeepsTheLastPicture() {
        await(player->open(url("/media/two-audio.ts")));
        QTRY_COMPARE_WITH_TIMEOUT(player->phase(), MediaPlayer::Phase::ended, 10000);
        QVERIFY(!property("path").isEmpty());
        QCOMPARE(player->failureText(), QString());
    }

    // An engine that shut down sends its shutdown on every later wait: the layer stops asking.
    void anEngineThatShutDownIsLeftAlone() {
        await(player->open(url("/media/two-audio.ts")));
        const char* quit[] = {"quit", nullptr};
        QCOMPARE(mpv_command(player->handle().get(), quit), 0);
        bool later = false;
        QTimer::singleShot(50, [&later] { later = true; });
        QTRY_VERIFY(later); // the UI thread is not held by the drain
        player.reset();
    }

    // Provider values reach the engine: whatever else the defaults become, these keep it from
    // running anything or reading local files. The engine takes the last of repeated options.
    void theSafetySettingsAreAmongTheDefaults_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("no configuration files") << "config"_ba
                                                << "no"_ba;
        QTest::newRow("no scripts") << "load-scripts"_ba
                                    << "no"_ba;
        QTest::newRow("no external downloader") << "ytdl"_ba
                                                << "no"_ba;
        QTest::newRow("no key bindings") << "input-default-bindings"_ba
                                         << "no"_ba;
        QTest::newRow("no keys from the video output") << "input-vo-keyboard"_ba
                                                       << "no"_ba;
        QTest::newRow("no terminal input") << "input-terminal"_ba
                                           << "no"_ba;
        QTest::newRow("no terminal") << "terminal"_ba
                                     << "no"_ba;
        QTest::newRow("network protocols only")
            << "demuxer-lavf-o"_ba
            << "protocol_whitelist=[http,https,tcp,tls,crypto,httpproxy]"_ba;
    }
    void theSafetySettingsAreAmongTheDefaults() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QByteArray set = "(not set)";
        for (const auto& [option, given] : engineDefaults())
            if (option == name)
                set = given;
        QCOMPARE(set, value);
    }

    // What must never happen is set explicitly, and the engine took every setting.
    void everyEngineDefaultIsTaken() {
        for (const auto& [name, value] : engineDefaults()) {
            if (name == "demuxer-lavf-o") {
                mpv_node options;
                QCOMPARE(mpv_get_property(player->handle().get(), name.constData(), MPV_FORMAT_NODE,
                                          &options),
                         0);
                const bool listed = options.format == MPV_FORMAT_NODE_MAP &&
                                    options.u.list->num == 1 &&
                                    QByteArray(options.u.list->keys[0]) == "protocol_whitelist";
                mpv_free_node_contents(&options);
                QVERIFY2(listed, name.constData());
                continue;
            }
            if (name == "config" || name == "terminal" || name == "input-terminal" ||
                name == "msg-level")
                continue; // read once when the engine starts, not kept as properties
            const QString taken = property(name.constData());
            QVERIFY2(!taken.isEmpty(), name.constData());
            if (value == "yes" || value == "no")
                QVERIFY2(taken == QString::fromLatin1(value), name.constData());
        }
    }

    // A view that never gets its first drawing (no size) must not hold the player's opens,
    // and every operation after them, for ever.
    void opensGoOnWithoutAPictureSurface() {
        VideoController video(player.get()); // holds the opens until a surface says it is ready
        await(player->open(url("/media/two-audio.ts")));
        QTRY_VERIFY(player->playing());
        await(player->setAudioTrack("2"));
        QCOMPARE(property("aid"), QStringLiteral("2"));
    }

    void openCompletesBeforeTheFirstPicture() {
        QSignalSpy started(player.get(), &MediaPlayer::playbackStarted);
        await(player->open(url("/media/two-audio.ts")));
        QTRY_VERIFY(started.size() >= 1);
        QTRY_VERIFY(player->playing());
    }

    // The next stream may only open once the previous one's connection is gone.
    void stopReturnsOnceTheFileIsClosed() {
        await(player->open(url("/media/two-audio.ts")));
        QTRY_VERIFY(player->playing());
        await(player->stop());
        QCOMPARE(property("path"), QString());
    }

    // The diagnostics page's figures: the stream playing now, and once it stopped the last one.
    void theStreamsFactsOutliveItsStop() {
        StreamFacts::latest() = {};
        await(player->open(url("/media/movie.mkv")));
        const StreamFacts& facts = StreamFacts::latest();
        QTRY_COMPARE(facts.value(StreamFacts::width), QStringLiteral("320"));
        QTRY_COMPARE(facts.value(StreamFacts::audioCodec), QStringLiteral("aac"));
        QCOMPARE(facts.value(StreamFacts::videoCodec), QStringLiteral("h264"));
        QCOMPARE(facts.value(StreamFacts::height), QStringLiteral("240"));
        QCOMPARE(facts.value(StreamFacts::container), QStringLiteral("mkv"));
        // The player's own, as the live info bar reads them.
        QTRY_COMPARE(player->facts().summary(), u"240p \u00b7 H.264 \u00b7 AAC mono"_s);
        await(player->stop());
        QTest::qWait(100); // the engine reports the facts gone after the stop
        QCOMPARE(facts.value(StreamFacts::width), QStringLiteral("320"));
        QCOMPARE(facts.value(StreamFacts::videoCodec), QStringLiteral("h264"));
    }

    void streamSummary_data() {
        QTest::addColumn<QStringList>("facts"); // height, video codec, audio codec, channels
        QTest::addColumn<QString>("summary");
        QTest::newRow("all known")
            << QStringList{"1080", "h264", "aac", "2"} << u"1080p \u00b7 H.264 \u00b7 AAC stereo"_s;
        QTest::newRow("surround, another codec")
            << QStringList{"2160", "hevc", "eac3", "6"} << u"2160p \u00b7 HEVC \u00b7 E-AC-3 5.1"_s;
        QTest::newRow("unknown names in capitals, odd layouts")
            << QStringList{"576", "wmv3", "wmapro", "3"}
            << u"576p \u00b7 WMV3 \u00b7 WMAPRO 3 ch"_s;
        QTest::newRow("audio only, channels not yet known")
            << QStringList{"", "", "mp2", ""} << u"MP2"_s;
        QTest::newRow("video only")
            << QStringList{"720", "mpeg2video", "", ""} << u"720p \u00b7 MPEG-2"_s;
        QTest::newRow("nothing yet") << QStringList{"", "", "", ""} << QString();
        QTest::newRow("a height that is no number")
            << QStringList{"x", "h264", "", ""} << u"H.264"_s;
    }
    void streamSummary() {
        QFETCH(QStringList, facts);
        StreamFacts f;
        f.set(StreamFacts::height, facts[0]);
        f.set(StreamFacts::videoCodec, facts[1]);
        f.set(StreamFacts::audioCodec, facts[2]);
        f.set(StreamFacts::audioChannels, facts[3]);
        QTEST(f.summary(), "summary");
    }

    void destroyingThePlayerEndsWaitingOperations() {
        await(player->open(url("/media/two-audio.ts")));
        auto stopping = player->stop();
        auto opening = player->open(url("/media/two-audio.ts"));
        player.reset();
        await(std::move(stopping));
        await(std::move(opening));
    }

    void disposeDuringOpen() {
        FakeProvider::Reply held = FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t");
        held.held = true;
        provider.on("/media/held.ts", held);
        auto opening = player->open(url("/media/held.ts"));
        auto subtitle =
            player->setSubtitleTrack(SubtitleChoice::file(url("/subs/provider.srt"), "s"));
        QTRY_COMPARE(provider.pending(), 1);
        player->dispose();
        QVERIFY(player->disposed());
        await(std::move(opening));
        await(std::move(subtitle));
        await(player->open(url("/media/two-audio.ts"))); // after dispose: does nothing
        player.reset();
        provider.release();
    }
};

QTEST_GUILESS_MAIN(TestMediaPlayer)
#include "tst_media_player.moc"
