#include "await.h"
#include "engine_property.h"
#include "fake_provider.h"
#include "media_layer.h"
#include "media_player.h"
#include "test_media.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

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

    void listsBeginWithThePseudoTracks() {
        const QStringList pseudo{"auto", "no"};
        QCOMPARE(ids(player->audioTracks()), pseudo);
        QCOMPARE(ids(player->subtitleTracks()), pseudo);
        QSignalSpy changed(player.get(), &MediaPlayer::tracksChanged);
        await(player->open(url("/media/two-audio.ts")));
        QTRY_COMPARE(ids(player->audioTracks()), (QStringList{"auto", "no", "1", "2"}));
        // MPEG-TS carries languages, not titles.
        QCOMPARE(player->audioTracks()[2].language, u"eng");
        QCOMPARE(player->audioTracks()[3].language, u"deu");
        QVERIFY(player->audioTracks()[0].title.isEmpty());
        QVERIFY(changed.size() > 0);

        await(player->stop());
        QCOMPARE(ids(player->audioTracks()), pseudo);
        QCOMPARE(ids(player->subtitleTracks()), pseudo);
        // Still usable after a stop.
        await(player->open(url("/media/movie.mkv")));
        QTRY_COMPARE(titledId(player->subtitleTracks(), "English"), u"1");
    }

    void externalSubtitleRightAfterOpenIsAddedAndSelected() {
        player->open(url("/media/movie.mkv"));
        await(
            player->setSubtitleTrack(SubtitleChoice::file(url("/subs/provider.srt"), "Hrvatski")));
        QTRY_VERIFY(!titledId(player->subtitleTracks(), "Hrvatski").isEmpty());
        const QString id = titledId(player->subtitleTracks(), "Hrvatski");
        QCOMPARE(property("sid"), id);
        QTRY_COMPARE(player->subtitleText(), u"Provider line one");
    }

    // The engine runs asynchronous commands in no fixed order: the layer must.
    void operationsRunInCallOrder() {
        player->open(url("/media/movie.mkv"));
        player->setSubtitleTrack(SubtitleChoice::file(url("/subs/provider.vtt"), "VTT"));
        player->setSubtitleTrack(SubtitleChoice::off());
        await(player->setAudioTrack("2"));
        QTRY_VERIFY(!titledId(player->subtitleTracks(), "VTT").isEmpty());
        QCOMPARE(property("sid"), u"no");
        QCOMPARE(property("aid"), u"2");
        await(player->setSubtitleTrack(SubtitleChoice::track("1")));
        QCOMPARE(property("sid"), u"1");
        QTRY_COMPARE(player->subtitleText(), u"Embedded English line");
    }

    void anAddressThatCannotPlayEndsQuietly() {
        await(player->open(url("/media/missing.ts")));
        await(player->setSubtitleTrack(SubtitleChoice::file(url("/subs/provider.srt"), "x")));
        QCOMPARE(titledId(player->subtitleTracks(), "x"), QString());
        QCOMPARE(ids(player->subtitleTracks()), (QStringList{"auto", "no"}));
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
