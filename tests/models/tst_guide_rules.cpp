/*
 * Checks how guide entries, JSON objects with loosely written times and titles, become catch-up
 * starts and lengths, row texts, decoded titles, the programme on now with the next one, and the
 * row a list opens at. The tests parse raw entries and, where time matters, pass a fixed instant,
 * a zone or both, so no result depends on the clock. The recurring rules are that readable server
 * timestamps decide when a programme runs, that texts without an offset are read in the given
 * zone, and that the instant a programme ends no longer belongs to it.
 */
#include "guide_rules.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

#include <boost/json/parse.hpp>

using namespace Qt::StringLiterals;

namespace {
ProviderRecord record(const char* text) {
    return boost::json::parse(text).as_object();
}
ProviderRecords records(const QByteArray& list) {
    ProviderRecords found;
    // The parsed value is kept in a named variable because the loop walks an array inside it;
    // looping over a temporary's array would leave references to freed memory before C++23.
    const boost::json::value parsed = boost::json::parse(list.constData());
    for (const boost::json::value& entry : parsed.as_array())
        found.push_back(entry.as_object());
    return found;
}
} // namespace

// Guide times as real servers write them, read in a zone that is not UTC (given, not the
// process's: Qt on Windows takes no zone from the environment).
class TestGuideRules : public QObject {
    Q_OBJECT
    const QTimeZone zagreb = QTimeZone("Europe/Zagreb");
    // 2024-03-05 20:00 in Zagreb (UTC+1).
    const QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(20, 0), zagreb);

private slots:
    void catchup_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("start"); // empty: no catch-up
        QTest::addColumn<int>("minutes");
        // 18:05:00 to 19:35:30 is 90.5 minutes; the odd half minute is dropped.
        QTest::newRow("local texts")
            << QByteArray(R"({"start":"2024-03-05 18:05:00","end":"2024-03-05 19:35:30"})")
            << "2024-03-05:18-05" << 90;
        QTest::newRow("T and fractions")
            << QByteArray(R"({"start":"2024-03-05T09:05:00.500","end":"2024-03-05T09:06:00"})")
            << "2024-03-05:09-05" << 1;
        // 18:00 at +02:00 is 16:00 UTC, and with an offset in the text the UTC hour is what goes
        // into the start.
        QTest::newRow("zoned start gives UTC fields")
            << QByteArray(
                   R"({"start":"2024-03-05T18:00:00+02:00","end":"2024-03-05T19:00:00+02:00"})")
            << "2024-03-05:16-00" << 60;
        // No end at all gives the default length of 60 minutes, as does an unreadable one in the
        // next case.
        QTest::newRow("midnight") << QByteArray(R"({"start":"2024-03-05 00:00:00"})")
                                  << "2024-03-05:00-00" << 60;
        QTest::newRow("no usable end") << QByteArray(R"({"start":"2024-03-05 12:00:00","end":"x"})")
                                       << "2024-03-05:12-00" << 60;
        // Four days would be 5760 minutes; the length is capped at one day, 1440.
        QTest::newRow("longer than a day")
            << QByteArray(R"({"start":"2024-03-01 12:00:00","end":"2024-03-05 12:00:00"})")
            << "2024-03-01:12-00" << 1440;
        // An end an hour before the start is not treated like a missing end: the length becomes
        // the minimum, 1, rather than 60.
        QTest::newRow("ends before it starts")
            << QByteArray(R"({"start":"2024-03-05 12:00:00","end":"2024-03-05 11:00:00"})")
            << "2024-03-05:12-00" << 1;
        // The start equals now and still counts as begun; one second later, in the next case,
        // there is no catch-up.
        QTest::newRow("starting now")
            << QByteArray(R"({"start":"2024-03-05 20:00:00"})") << "2024-03-05:20-00" << 60;
        QTest::newRow("in the future")
            << QByteArray(R"({"start":"2024-03-05 20:00:01"})") << "" << 0;
        QTest::newRow("missing start") << QByteArray(R"({"end":"2024-03-05 12:00:00"})") << "" << 0;
        QTest::newRow("unreadable start") << QByteArray(R"({"start":"soon"})") << "" << 0;
        // A server three hours ahead of the viewer: its wall-clock text lies "in the future"
        // for the viewer, its timestamps say the programme is over. The address keeps the
        // server's fields; the length comes from the timestamps.
        QTest::newRow("server in another zone")
            << QByteArray(R"({"start":"2024-03-05 21:00:00","end":"2024-03-05 21:36:00",)"
                          R"("start_timestamp":"1709660400","stop_timestamp":"1709662560"})")
            << "2024-03-05:21-00" << 36;
        // 1709672400 is 22:00 in Zagreb, two hours past now, and that rules the entry out although
        // its text says 10:00.
        QTest::newRow("timestamps say it is still to come")
            << QByteArray(R"({"start":"2024-03-05 10:00:00","start_timestamp":1709672400})") << ""
            << 0;
        // "end" given as Unix seconds beside a date-time start.
        QTest::newRow("end in Unix seconds")
            << QByteArray(R"({"start":"2024-03-05 18:00:00","end":"1709660160"})")
            << "2024-03-05:18-00" << 36;
        QTest::newRow("start in Unix seconds (UTC fields)")
            << QByteArray(R"({"start":1709658000,"end":1709659800})") << "2024-03-05:17-00" << 30;
        // Neither x nor -5 is accepted as a time, so both fall back to the texts: 18:00 to 18:10
        // is 10 minutes.
        QTest::newRow("timestamps that are no numbers are ignored")
            << QByteArray(R"({"start":"2024-03-05 18:00:00","end":"2024-03-05 18:10:00",)"
                          R"("start_timestamp":"x","stop_timestamp":"-5"})")
            << "2024-03-05:18-00" << 10;
        QTest::newRow("a number beyond the calendar")
            << QByteArray(R"({"start":"99999999999999999"})") << "" << 0;
    }
    void catchup() {
        QFETCH(QByteArray, entry);
        QFETCH(QString, start);
        QFETCH(int, minutes);
        const std::optional<Catchup> got = catchupFor(record(entry.constData()), now, zagreb);
        // An empty expected start stands for no result; the 0 minutes beside it are not compared,
        // because the test returns first.
        QCOMPARE(got.has_value(), !start.isEmpty());
        if (!got)
            return;
        QCOMPARE(got->start, start);
        QCOMPARE(got->minutes, minutes);
    }

    void rowTimes_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("as written") << QByteArray(R"({"start":"2024-03-05 20:00:00","end":"x"})")
                                    << zagreb << "2024-03-05 20:00:00  –  x";
        // 1709660160 is 17:36 UTC, so Zagreb shows 18:36, while the text start is not converted.
        // The next case keeps the same start but shows the end as 17:36.
        QTest::newRow("Unix seconds are shown in the viewer's zone")
            << QByteArray(R"({"start":"2024-03-05 18:00:00","end":"1709660160"})") << zagreb
            << "2024-03-05 18:00:00  –  2024-03-05 18:36:00";
        QTest::newRow("the same seconds for a viewer in UTC")
            << QByteArray(R"({"start":"2024-03-05 18:00:00","end":"1709660160"})")
            << QTimeZone::utc() << "2024-03-05 18:00:00  –  2024-03-05 17:36:00";
        QTest::newRow("missing") << QByteArray("{}") << zagreb << "  –  ";
    }
    void rowTimes() {
        QFETCH(QByteArray, entry);
        QFETCH(QTimeZone, zone);
        QTEST(guideRowTimes(record(entry.constData()), zone), "shown");
    }

    void titles_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("title");
        QTest::newRow("Base64 of UTF-8") << QByteArray(R"({"title":"xaBwb3J0"})") << "Šport";
        QTest::newRow("plain") << QByteArray(R"({"title":"Plain"})") << "Plain";
        // Four characters is a length Base64 allows, but a space is outside its alphabet, so the
        // title is kept, with its trailing space.
        QTest::newRow("length of four, not Base64") << QByteArray(R"({"title":"a b "})") << "a b ";
        // JSON turns the escaped slashes into //79, which fits the Base64 alphabet but decodes to
        // bytes that are not UTF-8; the text then stays as sent.
        QTest::newRow("Base64 of no UTF-8") << QByteArray(R"({"title":"\/\/79"})") << "//79";
        // Plain words that are valid Base64 of valid UTF-8 as well.
        QTest::newRow("plain Film") << QByteArray(R"({"title":"Film"})") << "Film";
        QTest::newRow("plain Show") << QByteArray(R"({"title":"Show"})") << "Show";
        QTest::newRow("plain Kids") << QByteArray(R"({"title":"Kids"})") << "Kids";
        // The same word as above, encoded: being valid Base64 cannot settle the matter alone,
        // since plain Kids has to stay and this has to be decoded.
        QTest::newRow("Base64 of Kids") << QByteArray(R"({"title":"S2lkcw=="})") << "Kids";
        QTest::newRow("Base64 of a short title with dots")
            << QByteArray(R"({"title":"Qy5TLkku"})") << "C.S.I.";
        QTest::newRow("Base64 of an emoji") << QByteArray(R"({"title":"8J+Ygw=="})") << "😃";
        QTest::newRow("Base64 of Cyrillic")
            << QByteArray(R"({"title":"0J3QvtCy0L7RgdGC0Lg="})") << "Новости";
        QTest::newRow("missing") << QByteArray("{}") << "null";
    }
    void titles() {
        QFETCH(QByteArray, entry);
        const ProviderRecord r = record(entry.constData());
        QTEST(decodeGuideTitle(recordValue(r, "title")), "title");
    }

    // The info bar's lines: what plays now, how far in, and what is next.
    void nowAndNext_data() {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QString>("onNow");    // empty: nothing now
        QTest::addColumn<QString>("nowTimes"); // local "HH:mm-HH:mm"
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("onNext"); // empty: nothing next
        // Now is 20:00, halfway through 19:30 to 20:30, hence 0.5. Of the two later entries the
        // one starting first is next, whatever their places in the list.
        QTest::newRow("in any order")
            << QByteArray(
                   R"([{"title":"Later","start":"2024-03-05 20:30:00","end":"2024-03-05 21:00:00"},
                {"title":"Much later","start":"2024-03-05 22:00:00","end":"2024-03-05 23:00:00"},
                {"title":"On","start":"2024-03-05 19:30:00","end":"2024-03-05 20:30:00"},
                {"title":"Over","start":"2024-03-05 18:00:00","end":"2024-03-05 19:30:00"}])")
            << "On"
            << "19:30-20:30" << 0.5 << "Later";
        QTest::newRow("starting at the instant")
            << QByteArray(
                   R"([{"title":"On","start":"2024-03-05 20:00:00","end":"2024-03-05 21:00:00"}])")
            << "On"
            << "20:00-21:00" << 0.0 << "";
        // The first entry stops at exactly 20:00 and the second starts then; counting the stop as
        // inside would make both of them current.
        QTest::newRow("one ending at the instant is over")
            << QByteArray(
                   R"([{"title":"Over","start":"2024-03-05 19:00:00","end":"2024-03-05 20:00:00"},
                {"title":"On","start":"2024-03-05 20:00:00","end":"2024-03-05 20:30:00"}])")
            << "On"
            << "20:00-20:30" << 0.0 << "";
        // With nothing on now the test returns before it looks at times or progress, so -1.0 is
        // only a filler.
        QTest::newRow("a gap: only what is next")
            << QByteArray(
                   R"([{"title":"Soon","start":"2024-03-05 21:00:00","end":"2024-03-05 22:00:00"}])")
            << ""
            << "" << -1.0 << "Soon";
        // A server two and a half hours ahead writes its own wall clock; its timestamps say
        // when, as for catch-up.
        QTest::newRow("the server's timestamps decide")
            << QByteArray(
                   R"([{"title":"On","start":"2024-03-05 22:30:00","end":"2024-03-05 23:30:00",
                "start_timestamp":"1709663400","stop_timestamp":1709667000}])")
            << "On"
            << "19:30-20:30" << 0.5 << "";
        QTest::newRow("Unix seconds and Base64 titles")
            << QByteArray(R"([{"title":"xaBwb3J0","start":1709663400,"end":1709667000}])")
            << "Šport"
            << "19:30-20:30" << 0.5 << "";
        // Entries c and d start after now, so either could be taken as next if a stop at or before
        // the start were let through. Entry b began an hour ago but has no end, so it cannot be
        // called on now.
        QTest::newRow("unreadable, endless and backwards entries are passed over")
            << QByteArray(R"([{"title":"a","start":"soon","end":"later"},
                {"title":"b","start":"2024-03-05 19:00:00"},
                {"title":"c","start":"2024-03-05 21:00:00","end":"2024-03-05 20:00:00"},
                {"title":"d","start":"2024-03-05 21:00:00","end":"2024-03-05 21:00:00"}])")
            << ""
            << "" << -1.0 << "";
        QTest::newRow("none") << QByteArray("[]") << ""
                              << "" << -1.0 << "";
    }
    void nowAndNext() {
        QFETCH(QByteArray, entries);
        QFETCH(QString, nowTimes);
        QFETCH(double, progress);
        QFETCH(QString, onNow);
        QFETCH(QString, onNext);
        // The leading :: picks the function under test; without it the name would mean this test
        // method.
        const NowAndNext found = ::nowAndNext(records(entries), now, zagreb);
        QCOMPARE(found.now ? found.now->title : QString(), onNow);
        QCOMPARE(found.next ? found.next->title : QString(), onNext);
        if (!found.now)
            return;
        // The times as the system writes hours and minutes, in the viewer's zone.
        const QStringList hm = nowTimes.split(u'-');
        // The table's times go through the system locale with clockForm too, so the test does not
        // assume how the machine writes hours and minutes.
        const auto shown = [](const QString& text) {
            return QLocale::system().toString(QTime::fromString(text, u"HH:mm"), clockForm());
        };
        QCOMPARE(found.now->times(zagreb), shown(hm[0]) + QString(u" \u2013 "_s) + shown(hm[1]));
        QCOMPARE(found.now->progress(now), progress);
    }

    // Whether a guide is what is on at all (a server may send a list of a year ago as if it
    // were current), and the row a list opens at.
    void whatIsOn_data() {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<bool>("longOver");
        QTest::addColumn<int>("rowOnNow"); // -1: none on now or later
        QTest::newRow("a year ago")
            << QByteArray(R"([{"start":"2023-03-05 20:00:00","end":"2023-03-05 21:00:00"},
                {"start":"2023-03-05 21:00:00","end":"2023-03-05 22:00:00"}])")
            << true << -1;
        QTest::newRow("over this afternoon, kept for catch-up")
            << QByteArray(R"([{"start":"2024-03-05 15:00:00","end":"2024-03-05 16:00:00"}])")
            << false << -1;
        // The entry without an end starts 23 hours before now and is enough to keep the guide,
        // though the other ended 57 hours ago: the latest time decides, not the first entry.
        QTest::newRow("a start without an end counts as its end")
            << QByteArray(R"([{"start":"2024-03-03 10:00:00","end":"2024-03-03 11:00:00"},
                {"start":"2024-03-04 21:00:00"}])")
            << false << -1;
        QTest::newRow("days ago, and one unreadable")
            << QByteArray(R"([{"start":"2024-03-03 10:00:00","end":"2024-03-03 11:00:00"},
                {"start":"soon","end":"later"}])")
            << true << -1;
        // No readable time gives no ground for calling the guide old, so the answer is false, as
        // for an empty list.
        QTest::newRow("only unreadable times are not judged")
            << QByteArray(R"([{"start":"soon","end":"later"}])") << false << -1;
        QTest::newRow("none") << QByteArray("[]") << false << -1;
        // The result is an index into the list as sent: 19:30 to 20:30 is row 1 although the 21:00
        // entry stands before it.
        QTest::newRow("on now, in any order")
            << QByteArray(R"([{"start":"2024-03-05 21:00:00","end":"2024-03-05 22:00:00"},
                {"start":"2024-03-05 19:30:00","end":"2024-03-05 20:30:00"},
                {"start":"2024-03-05 18:00:00","end":"2024-03-05 19:30:00"}])")
            << false << 1;
        // Both entries are still to come; the one at 21:00 starts first, so row 1 is chosen over
        // row 0.
        QTest::newRow("nothing on now: the first after")
            << QByteArray(R"([{"start":"2024-03-05 22:00:00","end":"2024-03-05 23:00:00"},
                {"start":"2024-03-05 21:00:00","end":"2024-03-05 22:00:00"}])")
            << false << 1;
        QTest::newRow("the server's timestamps decide over old texts")
            << QByteArray(R"([{"start":"2020-01-01 00:00:00","end":"2020-01-01 01:00:00",
                "start_timestamp":1709663400,"stop_timestamp":1709667000}])")
            << false << 0;
    }
    void whatIsOn() {
        QFETCH(QByteArray, entries);
        QTEST(guideLongOver(records(entries), now, zagreb), "longOver");
        QTEST(::rowOnNow(records(entries), now, zagreb), "rowOnNow");
    }
};

QTEST_APPLESS_MAIN(TestGuideRules)
#include "tst_guide_rules.moc"
