#include "guide_rules.h"

#include <QTest>

#include <boost/json/parse.hpp>

#include <ctime>

namespace {
ProviderRecord record(const char* text) {
    return boost::json::parse(text).as_object();
}
} // namespace

// Guide times as real servers write them, read in a zone that is not UTC.
class TestGuideRules : public QObject {
    Q_OBJECT
    // 2024-03-05 20:00 in Zagreb (UTC+1).
    const QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(20, 0), Qt::LocalTime);

private slots:
    void initTestCase() {
        qputenv("TZ", "Europe/Zagreb");
        tzset();
    }

    void catchup_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("start"); // empty: no catch-up
        QTest::addColumn<int>("minutes");
        QTest::newRow("local texts")
            << QByteArray(R"({"start":"2024-03-05 18:05:00","end":"2024-03-05 19:35:30"})")
            << "2024-03-05:18-05" << 90;
        QTest::newRow("T and fractions")
            << QByteArray(R"({"start":"2024-03-05T09:05:00.500","end":"2024-03-05T09:06:00"})")
            << "2024-03-05:09-05" << 1;
        QTest::newRow("zoned start gives UTC fields")
            << QByteArray(
                   R"({"start":"2024-03-05T18:00:00+02:00","end":"2024-03-05T19:00:00+02:00"})")
            << "2024-03-05:16-00" << 60;
        QTest::newRow("midnight") << QByteArray(R"({"start":"2024-03-05 00:00:00"})")
                                  << "2024-03-05:00-00" << 60;
        QTest::newRow("no usable end") << QByteArray(R"({"start":"2024-03-05 12:00:00","end":"x"})")
                                       << "2024-03-05:12-00" << 60;
        QTest::newRow("longer than a day")
            << QByteArray(R"({"start":"2024-03-01 12:00:00","end":"2024-03-05 12:00:00"})")
            << "2024-03-01:12-00" << 1440;
        QTest::newRow("ends before it starts")
            << QByteArray(R"({"start":"2024-03-05 12:00:00","end":"2024-03-05 11:00:00"})")
            << "2024-03-05:12-00" << 1;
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
        QTest::newRow("timestamps say it is still to come")
            << QByteArray(R"({"start":"2024-03-05 10:00:00","start_timestamp":1709672400})") << ""
            << 0;
        // "end" given as Unix seconds beside a date-time start.
        QTest::newRow("end in Unix seconds")
            << QByteArray(R"({"start":"2024-03-05 18:00:00","end":"1709660160"})")
            << "2024-03-05:18-00" << 36;
        QTest::newRow("start in Unix seconds (UTC fields)")
            << QByteArray(R"({"start":1709658000,"end":1709659800})") << "2024-03-05:17-00" << 30;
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
        const std::optional<Catchup> got = catchupFor(record(entry.constData()), now);
        QCOMPARE(got.has_value(), !start.isEmpty());
        if (!got)
            return;
        QCOMPARE(got->start, start);
        QCOMPARE(got->minutes, minutes);
    }

    void rowTimes_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("shown");
        QTest::newRow("as written") << QByteArray(R"({"start":"2024-03-05 20:00:00","end":"x"})")
                                    << "2024-03-05 20:00:00  –  x";
        QTest::newRow("Unix seconds are shown as local date-times")
            << QByteArray(R"({"start":"2024-03-05 18:00:00","end":"1709660160"})")
            << "2024-03-05 18:00:00  –  2024-03-05 18:36:00";
        QTest::newRow("missing") << QByteArray("{}") << "  –  ";
    }
    void rowTimes() {
        QFETCH(QByteArray, entry);
        QTEST(guideRowTimes(record(entry.constData())), "shown");
    }

    void titles_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("title");
        QTest::newRow("Base64 of UTF-8") << QByteArray(R"({"title":"xaBwb3J0"})") << "Šport";
        QTest::newRow("plain") << QByteArray(R"({"title":"Plain"})") << "Plain";
        QTest::newRow("length of four, not Base64") << QByteArray(R"({"title":"a b "})") << "a b ";
        QTest::newRow("Base64 of no UTF-8") << QByteArray(R"({"title":"\/\/79"})") << "//79";
        // Plain words that are valid Base64 of valid UTF-8 as well.
        QTest::newRow("plain Film") << QByteArray(R"({"title":"Film"})") << "Film";
        QTest::newRow("plain Show") << QByteArray(R"({"title":"Show"})") << "Show";
        QTest::newRow("plain Kids") << QByteArray(R"({"title":"Kids"})") << "Kids";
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
};

QTEST_APPLESS_MAIN(TestGuideRules)
#include "tst_guide_rules.moc"
