#include "channel_zap.h"
#include "test_tuner.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <boost/json/parse.hpp>

namespace {
// Six channels; the numbers come as the providers write them, one has none.
SharedRecords channels() {
    ProviderRecords list;
    const boost::json::value parsed = boost::json::parse(
        R"([{"stream_id":10,"num":1},{"stream_id":11,"num":"2"},{"stream_id":12,"num":3},)"
        R"({"stream_id":13},{"stream_id":14,"num":12},{"stream_id":15,"num":"0120"}])");
    for (const boost::json::value& v : parsed.as_array())
        list.push_back(v.as_object());
    return std::make_shared<const SearchableRecords>(std::move(list));
}

QString idOf(const ProviderRecord* channel) {
    return channel ? textForm(*channel, "stream_id") : QStringLiteral("none");
}
} // namespace

// The neighbours, the last channel and number entry over the list a channel was opened from,
// and the rule that only the channel settled on plays.
class TestChannelZap : public QObject {
    Q_OBJECT

private slots:
    void steps_data() {
        QTest::addColumn<QList<int>>("rows"); // the list as shown
        QTest::addColumn<int>("playing");
        QTest::addColumn<QList<int>>("presses"); // +1 next, -1 previous
        QTest::addColumn<QString>("shown");
        QTest::newRow("next") << QList<int>{0, 1, 2, 3, 4, 5} << 0 << QList<int>{1, 1} << "12";
        QTest::newRow("previous") << QList<int>{0, 1, 2, 3, 4, 5} << 3 << QList<int>{-1} << "12";
        QTest::newRow("wraps past the last")
            << QList<int>{0, 1, 2, 3, 4, 5} << 5 << QList<int>{1} << "10";
        QTest::newRow("wraps before the first")
            << QList<int>{0, 1, 2, 3, 4, 5} << 0 << QList<int>{-1, -1} << "14";
        QTest::newRow("a page at a time")
            << QList<int>{0, 1, 2, 3, 4, 5} << 1 << QList<int>{-5} << "12";
        // Favourites or a search: only the rows shown are neighbours.
        QTest::newRow("search results") << QList<int>{1, 3, 5} << 2 << QList<int>{1, 1} << "13";
        QTest::newRow("one channel") << QList<int>{4} << 0 << QList<int>{1, -1, 1} << "14";
        QTest::newRow("nothing playing yet") << QList<int>{0, 1, 2} << -1 << QList<int>{-1} << "12";
        QTest::newRow("rows past the list are left out")
            << QList<int>{0, 9, 1} << 0 << QList<int>{1} << "11";
        QTest::newRow("playing after a row left out")
            << QList<int>{9, 2, 3} << 1 << QList<int>{1} << "13";
    }
    void steps() {
        QFETCH(QList<int>, rows);
        QFETCH(int, playing);
        QFETCH(QList<int>, presses);
        QFETCH(QString, shown);
        ChannelZap zap;
        zap.start(channels(), std::vector<int>(rows.begin(), rows.end()), playing);
        QSignalSpy shownChanged(&zap, &ChannelZap::shownChanged);
        for (const int by : presses)
            zap.step(by);
        QCOMPARE(idOf(zap.shown()), shown);
        QCOMPARE(shownChanged.size(), presses.size() - (rows.size() == 1 ? presses.size() : 0));
    }

    // Fifty presses faster than the settle time open one channel, the last one shown.
    void aBurstTunesOnce() {
        ChannelZap zap;
        zap.setTuner(std::make_shared<TestTuner>());
        zap.start(channels(), {0, 1, 2, 3, 4, 5}, 0);
        QSignalSpy tuned(&zap, &ChannelZap::playRequested);
        for (int i = 0; i < 50; ++i) {
            zap.step(1);
            QTest::qWait(1);
        }
        QCOMPARE(idOf(zap.shown()), QStringLiteral("12")); // 50 on from 0 is row 2
        QCOMPARE(idOf(zap.playing()), QStringLiteral("10"));
        QVERIFY(tuned.isEmpty());
        QTRY_COMPARE(tuned.size(), 1);
        QCOMPARE(textForm(tuned.first().first().value<ProviderRecord>(), "stream_id"), "12");
        QCOMPARE(idOf(zap.playing()), QStringLiteral("12"));
        // Back where it was before the settle time ended: nothing new plays.
        zap.step(1);
        zap.step(-1);
        QTest::qWait(int(ChannelZap::settleTime.count()) * 2);
        QCOMPARE(tuned.size(), 1);
    }

    void lastChannelToggles() {
        ChannelZap zap;
        zap.setTuner(std::make_shared<TestTuner>());
        zap.start(channels(), {0, 1, 2, 3, 4, 5}, 0);
        QSignalSpy tuned(&zap, &ChannelZap::playRequested);
        zap.toggleLast(); // none before the first
        QCOMPARE(idOf(zap.shown()), QStringLiteral("10"));
        zap.step(1);
        zap.step(1);
        QTRY_COMPARE(tuned.size(), 1);
        zap.toggleLast();
        QCOMPARE(idOf(zap.shown()), QStringLiteral("10"));
        QTRY_COMPARE(tuned.size(), 2);
        zap.toggleLast();
        QTRY_COMPARE(tuned.size(), 3);
        QCOMPARE(idOf(zap.playing()), QStringLiteral("12"));
        // From a channel passed but not settled on, back is to the one playing.
        zap.step(1);
        zap.toggleLast();
        QCOMPARE(idOf(zap.shown()), QStringLiteral("12"));
        QTest::qWait(int(ChannelZap::settleTime.count()) * 2);
        QCOMPARE(tuned.size(), 3);
    }

    void numberEntry_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("enter");    // else the number tunes by itself
        QTest::addColumn<QString>("tuned"); // empty: none
        QTest::addColumn<QString>("notice");
        QTest::newRow("a number") << "3" << true << "12"
                                  << "";
        QTest::newRow("a number in text") << "2" << true << "11"
                                          << "";
        QTest::newRow("two digits") << "12" << true << "14"
                                    << "";
        QTest::newRow("leading zeros") << "0012" << true << "14"
                                       << "";
        QTest::newRow("a number with zeros stored") << "120" << true << "15"
                                                    << "";
        QTest::newRow("by itself") << "12" << false << "14"
                                   << "";
        QTest::newRow("unknown") << "99" << true << ""
                                 << "No channel 99.";
        QTest::newRow("unknown by itself") << "7" << false << ""
                                           << "No channel 7.";
        QTest::newRow("zero") << "0" << true << ""
                              << "No channel 0.";
        QTest::newRow("too long is cut") << "12345678" << true << ""
                                         << "No channel 123456.";
    }
    void numberEntry() {
        QFETCH(QString, digits);
        QFETCH(bool, enter);
        QFETCH(QString, tuned);
        QFETCH(QString, notice);
        ChannelZap zap;
        zap.setTuner(std::make_shared<TestTuner>());
        zap.start(channels(), {0, 1, 2, 3, 4, 5}, 0);
        QSignalSpy tunes(&zap, &ChannelZap::playRequested);
        for (const QChar d : digits)
            zap.digit(d.digitValue());
        QVERIFY(!zap.typed().isEmpty());
        QCOMPARE(idOf(zap.shown()), QStringLiteral("10")); // the number shows, not a channel
        if (enter)
            zap.enter();
        else
            QTRY_VERIFY_WITH_TIMEOUT(zap.typed().isEmpty(),
                                     int(ChannelZap::numberTime.count()) * 3);
        QVERIFY(zap.typed().isEmpty());
        QCOMPARE(zap.notice(), notice);
        if (tuned.isEmpty()) {
            QVERIFY(tunes.isEmpty());
            QCOMPARE(idOf(zap.shown()), QStringLiteral("10")); // it stays
        } else {
            QCOMPARE(tunes.size(), 1); // at once, without a settle time
            QCOMPARE(idOf(zap.playing()), tuned);
        }
        if (!notice.isEmpty() && !enter) // it goes by itself after a while
            QTRY_VERIFY_WITH_TIMEOUT(zap.notice().isEmpty(),
                                     int(ChannelZap::noticeTime.count()) * 2);
        zap.step(1);
        QVERIFY(zap.notice().isEmpty());
    }

    // A digit typed while a channel passed is settling: the number wins, the passed one never
    // plays.
    void aNumberTakesOverFromAStep() {
        ChannelZap zap;
        zap.setTuner(std::make_shared<TestTuner>());
        zap.start(channels(), {0, 1, 2, 3, 4, 5}, 0);
        QSignalSpy tuned(&zap, &ChannelZap::playRequested);
        zap.step(1);
        zap.digit(3);
        QCOMPARE(idOf(zap.shown()), QStringLiteral("10"));
        QTest::qWait(int(ChannelZap::settleTime.count()) * 2);
        QVERIFY(tuned.isEmpty());
        zap.enter();
        QCOMPARE(tuned.size(), 1);
        QCOMPARE(idOf(zap.playing()), QStringLiteral("12"));
    }

    // A pick from the channel list plays at once; a place not among the rows shown does nothing.
    void aPickTunesAtOnce() {
        ChannelZap zap;
        zap.setTuner(std::make_shared<TestTuner>());
        zap.start(channels(), {1, 3, 5}, 0);
        QSignalSpy tuned(&zap, &ChannelZap::playRequested);
        zap.choose(0); // in the list, but not shown
        zap.choose(1); // playing already
        QVERIFY(tuned.isEmpty());
        zap.digit(4);
        zap.choose(5);
        QCOMPARE(tuned.size(), 1);
        QCOMPARE(idOf(zap.playing()), QStringLiteral("15"));
        QVERIFY(zap.typed().isEmpty()); // the pick ends a number being typed
        zap.toggleLast();
        QCOMPARE(idOf(zap.shown()), QStringLiteral("11"));
    }

    // The programme on now from its beginning: on the channel playing, with an archive that
    // still keeps that beginning, and a guide that has it.
    void startOver_data() {
        QTest::addColumn<QByteArray>("channel");
        QTest::addColumn<int>("begunMinutesAgo"); // of the programme on now; -1: no guide
        QTest::addColumn<bool>("elsewhere");      // the user is on another channel than plays
        QTest::addColumn<bool>("offered");
        QTest::newRow("an archive")
            << QByteArray(R"({"stream_id":7,"tv_archive":1})") << 20 << false << true;
        QTest::newRow("an archive, as text, of two days")
            << QByteArray(R"({"stream_id":7,"tv_archive":"1","tv_archive_duration":"2"})") << 20
            << false << true;
        QTest::newRow("begun before the archive keeps")
            << QByteArray(R"({"stream_id":7,"tv_archive":1,"tv_archive_duration":1})") << 25 * 60
            << false << false;
        QTest::newRow("no archive")
            << QByteArray(R"({"stream_id":7,"tv_archive":0})") << 20 << false << false;
        QTest::newRow("no guide") << QByteArray(R"({"stream_id":7,"tv_archive":1})") << -1 << false
                                  << false;
        QTest::newRow("on another channel")
            << QByteArray(R"({"stream_id":7,"tv_archive":1})") << 20 << true << false;
    }
    void startOver() {
        QFETCH(QByteArray, channel);
        QFETCH(int, begunMinutesAgo);
        QFETCH(bool, elsewhere);
        ProviderRecords list{boost::json::parse(channel.constData()).as_object(),
                             boost::json::parse(R"({"stream_id":8})").as_object()};
        ChannelZap zap;
        zap.setTuner(std::make_shared<TestTuner>());
        zap.start(std::make_shared<const SearchableRecords>(std::move(list)), {0, 1}, 0);
        const qint64 start = QDateTime::currentSecsSinceEpoch() - begunMinutesAgo * 60;
        if (begunMinutesAgo >= 0) {
            ProviderRecord entry;
            entry["title"] = "TmV3cw=="; // "News"
            entry["start"] = start;
            entry["end"] = start + 26 * 3600;
            zap.setGuide(*zap.playing(),
                         std::make_shared<const SearchableRecords>(ProviderRecords{entry}));
        }
        if (elsewhere)
            zap.step(1);
        const std::optional<ChannelZap::StartOver> from = zap.startOver();
        QTEST(from.has_value(), "offered");
        if (!from)
            return;
        QCOMPARE(from->title, QStringLiteral("News"));
        QCOMPARE(from->address,
                 QUrl(QStringLiteral("http://tv.test/timeshift/7/%1.ts").arg(start)));
    }

    // The info bar's guide: asked for once per channel settled on, never for the channels a
    // burst passes, kept while fresh, and forgotten with the list.
    void guidesAreAskedForTheChannelsSettledOn() {
        const auto tuner = std::make_shared<TestTuner>();
        const QStringList& wanted = tuner->asked;
        ChannelZap zap;
        zap.setTuner(tuner);
        zap.start(channels(), {0, 1, 2, 3, 4, 5}, 0);
        QSignalSpy changed(&zap, &ChannelZap::guideChanged);
        const auto asked = [&wanted](int i) { return wanted.at(i); };
        zap.setGuide(*zap.playing(), std::make_shared<const SearchableRecords>(ProviderRecords{}));
        QCOMPARE(changed.size(), 1);
        zap.askGuide(); // known and fresh
        QVERIFY(wanted.isEmpty());
        for (int i = 0; i < 4; ++i)
            zap.step(1);
        QTRY_COMPARE(wanted.size(), 1);
        QCOMPARE(asked(0), "14");
        QVERIFY(!zap.guide(*zap.shown())); // asked for, not known yet
        zap.askGuide();                    // asked already
        QCOMPARE(wanted.size(), 1);
        zap.toggleLast();
        QTest::qWait(int(ChannelZap::settleTime.count()) * 2);
        QCOMPARE(wanted.size(), 1); // back to one whose guide is known
        QVERIFY(zap.guide(*zap.shown()));
        zap.start(channels(), {0, 1, 2, 3, 4, 5}, 0);
        QVERIFY(!zap.guide(*zap.shown()));
        zap.askGuide();
        QCOMPARE(wanted.size(), 2);
        QCOMPARE(asked(1), "10");
    }

    // The channel settled on is made into an address by the tuner and asked to play, and its
    // guide is fetched through it; one the account makes no address for leaves the channel
    // playing, and a guide that cannot be had is an empty one, not asked for again at once.
    void theTunerPlaysAndFetches_data() {
        QTest::addColumn<bool>("makesAddresses");
        QTest::addColumn<bool>("guidesFail");
        QTest::addColumn<QString>("playing");
        QTest::addColumn<int>("guideLines"); // -1: none asked for
        QTest::newRow("an address and a guide") << true << false << "11" << 1;
        QTest::newRow("no address") << false << false << "10" << -1;
        QTest::newRow("the guide refused") << true << true << "11" << 0;
    }
    void theTunerPlaysAndFetches() {
        QFETCH(bool, makesAddresses);
        QFETCH(bool, guidesFail);
        QFETCH(QString, playing);
        QFETCH(int, guideLines);
        const auto tuner = std::make_shared<TestTuner>();
        tuner->makesAddresses = makesAddresses;
        tuner->guidesFail = guidesFail;
        ChannelZap zap;
        zap.setTuner(tuner);
        zap.start(channels(), {0, 1, 2}, 0);
        QSignalSpy played(&zap, &ChannelZap::playRequested);
        zap.choose(1);
        QCOMPARE(idOf(zap.playing()), playing);
        if (makesAddresses) {
            QCOMPARE(played.size(), 1);
            QCOMPARE(textForm(played.first().at(0).value<ProviderRecord>(), "stream_id"), "11");
            QCOMPARE(played.first().at(1).toUrl(), tuner->addressOf(QStringLiteral("11")));
        } else {
            QVERIFY(played.isEmpty());
        }
        if (guideLines < 0) {
            QVERIFY(tuner->asked.isEmpty());
            return;
        }
        QCOMPARE(tuner->asked, QStringList{QStringLiteral("11")});
        QVERIFY(!zap.guide(*zap.playing()));
        QTRY_VERIFY(zap.guide(*zap.playing()));
        QCOMPARE(zap.guide(*zap.playing())->records.size(), size_t(guideLines));
        zap.askGuide();
        QCOMPARE(tuner->asked.size(), 1);
    }

    // A guide answered once the zap (with the page that owns it) is gone lands nowhere; the
    // tuner lives until the answer has come, and not past it.
    void aGuideAnsweredAfterTheZapIsGoneDoesNoHarm() {
        const auto tuner = std::make_shared<TestTuner>();
        auto page = std::make_unique<QObject>();
        auto* zap = new ChannelZap(page.get());
        zap->setTuner(tuner);
        zap->start(channels(), {0, 1, 2}, 0);
        zap->choose(2);
        QCOMPARE(tuner->asked.size(), 1);
        page.reset();
        QCOMPARE(tuner->answered, 0);
        QCOMPARE(tuner.use_count(), 2); // the request in flight holds it
        QTRY_COMPARE(tuner->answered, 1);
        QTRY_COMPARE(tuner.use_count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestChannelZap)
#include "tst_channel_zap.moc"
