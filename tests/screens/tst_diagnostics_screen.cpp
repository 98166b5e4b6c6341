#include "diagnostics_screen.h"

#include <QTest>
#include <QTimeZone>

#include <boost/json/parse.hpp>

using namespace Qt::StringLiterals;

namespace {
ProviderRecord record(const char* text) {
    return boost::json::parse(text).as_object();
}

QString valueOf(const QList<DiagnosticsRow>& rows, const QString& label) {
    for (const DiagnosticsRow& row : rows)
        if (row.label == label)
            return row.value;
    return u"(no row)"_s;
}
} // namespace

// What the diagnostics page says, from answers as providers write them, and that its report
// carries no secret wherever the provider or the address put one.
class TestDiagnosticsScreen : public QObject {
    Q_OBJECT

private slots:
    void theReportHoldsNoSecret() {
        const QString secret = u"Pa55-word!"_s;
        // Real sign-in answers repeat the user name and password; servers put them in their URL.
        const ZelvoSession session(
            ZelvoCredentials(u"anna.user"_s, secret,
                             u"http://anna.user:Pa55-word!@tv.example.net:8080/p?password=x"_s),
            record(R"({"username":"anna.user","password":"Pa55-word!","auth":1,
                       "status":"Active","exp_date":"1798761600","is_trial":"0",
                       "active_cons":"1","max_connections":"2"})"),
            record(R"({"url":"anna.user:Pa55-word!@tv.example.net","port":"8080",
                       "timezone":"Europe/Ljubljana"})"),
            -125);
        StreamFacts stream;
        const QString report = diagnosticsReport(
            diagnosticsRows(session, stream, EngineVersions{"0.40", "7.1"}, QTimeZone::utc()));
        QVERIFY2(!report.contains(secret), qPrintable(report));
        QVERIFY2(!report.contains(u"Pa55"_s), qPrintable(report));
        QVERIFY2(!report.contains(u"anna.user"_s), qPrintable(report));
        for (const QString& line :
             {u"Account\n"_s, u"  Status: Active\n"_s, u"  Expires: 2027-01-01 00:00\n"_s,
              u"  Connections: 1 active of 2\n"_s, u"  Trial: No\n"_s,
              u"  Address: http://tv.example.net:8080\n"_s, u"  Time zone: Europe/Ljubljana\n"_s,
              u"  Clock difference: The server is 2 min 5 s behind\n"_s,
              u"  Stream: Nothing played yet\n"_s, u"  Engine: 0.40\n"_s})
            QVERIFY2(report.contains(line), qPrintable(line));
    }

    void theStreamAsTheEngineReportsIt() {
        StreamFacts stream;
        using F = StreamFacts;
        for (const auto& [fact, text] : {std::pair{F::container, "mpegts"},
                                         {F::videoCodec, "h264"},
                                         {F::width, "1920"},
                                         {F::height, "1080"},
                                         {F::frameRate, "25.000000"},
                                         {F::audioCodec, "aac"},
                                         {F::audioChannels, "2"},
                                         {F::videoBitrate, "4512000"},
                                         {F::audioBitrate, "128400"},
                                         {F::decoder, "vaapi-copy"},
                                         {F::droppedFrames, "3"}})
            stream.set(fact, QString::fromLatin1(text));
        const ZelvoSession session(ZelvoCredentials(u"u"_s, u"p"_s, u"http://h"_s), {});
        const QList<DiagnosticsRow> rows = diagnosticsRows(session, stream, {}, QTimeZone::utc());
        QCOMPARE(valueOf(rows, u"Resolution"_s), QStringLiteral("1920×1080"));
        QCOMPARE(valueOf(rows, u"Frame rate"_s), QStringLiteral("25 fps"));
        QCOMPARE(valueOf(rows, u"Audio channels"_s), QStringLiteral("2 (stereo)"));
        QCOMPARE(valueOf(rows, u"Bit rate"_s),
                 QStringLiteral("4512 kbit/s video · 128 kbit/s audio"));
        QCOMPARE(valueOf(rows, u"Decoder"_s), QStringLiteral("Hardware (vaapi-copy)"));
        QCOMPARE(valueOf(rows, u"Dropped frames"_s), QStringLiteral("3"));
        stream.set(F::decoder, u"no"_s);
        stream.set(F::videoBitrate, {});
        const QList<DiagnosticsRow> software =
            diagnosticsRows(session, stream, {}, QTimeZone::utc());
        QCOMPARE(valueOf(software, u"Decoder"_s), QStringLiteral("Software"));
        QCOMPARE(valueOf(software, u"Bit rate"_s), QStringLiteral("128 kbit/s audio"));
    }

    void accountAndServerAsProvidersWriteThem_data() {
        QTest::addColumn<QByteArray>("userInfo");
        QTest::addColumn<int>("clockAhead"); // INT_MIN: the server gave no time
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::newRow("no end date: null") << QByteArray(R"({"exp_date":null})") << 0 << "Expires"
                                           << "Never";
        QTest::newRow("no end date: 0") << QByteArray(R"({"exp_date":"0"})") << 0 << "Expires"
                                        << "Never";
        QTest::newRow("end date as a number")
            << QByteArray(R"({"exp_date":1798761600})") << 0 << "Expires"
            << "2027-01-01 00:00";
        QTest::newRow("a trial") << QByteArray(R"({"is_trial":"1"})") << 0 << "Trial"
                                 << "Yes";
        QTest::newRow("status missing") << QByteArray("{}") << 0 << "Status"
                                        << "Not given";
        QTest::newRow("status on several lines")
            << QByteArray(R"({"status":"Active\nNow"})") << 0 << "Status"
            << "Active Now";
        QTest::newRow("connections missing") << QByteArray("{}") << 0 << "Connections"
                                             << "Not given";
        QTest::newRow("most connections only")
            << QByteArray(R"({"max_connections":1})") << 0 << "Connections"
            << "? active of 1";
        // What the account allows, as providers write it; anything but a whole number of at
        // least 1 reads as 1.
        for (const auto& [given, budget] : std::initializer_list<std::pair<const char*, int>>{
                 {"{}", 1},
                 {R"({"max_connections":2})", 2},
                 {R"({"max_connections":"3"})", 3},
                 {R"({"max_connections":" 4 "})", 4},
                 {R"({"max_connections":"0"})", 1},
                 {R"({"max_connections":-2})", 1},
                 {R"({"max_connections":"two"})", 1},
                 {R"({"max_connections":2.5})", 1},
                 {R"({"max_connections":null})", 1},
                 {R"({"max_connections":"99999999999"})", 100}})
            QTest::addRow("streams allowed: %s", given)
                << QByteArray(given) << 0 << "Streams held"
                << QString(u"0 of %1 allowed"_s).arg(budget);
        QTest::newRow("clocks agree") << QByteArray("{}") << 1 << "Clock difference"
                                      << "None";
        QTest::newRow("server ahead") << QByteArray("{}") << 7260 << "Clock difference"
                                      << "The server is 2 h 1 min ahead";
        QTest::newRow("no server time") << QByteArray("{}") << INT_MIN << "Clock difference"
                                        << "Not given";
    }
    void accountAndServerAsProvidersWriteThem() {
        QFETCH(QByteArray, userInfo);
        QFETCH(int, clockAhead);
        QFETCH(QString, label);
        QFETCH(QString, value);
        const std::optional<qint64> ahead =
            clockAhead == INT_MIN ? std::nullopt : std::optional<qint64>(clockAhead);
        const ZelvoSession session(ZelvoCredentials(u"u"_s, u"p"_s, u"http://h"_s),
                                   record(userInfo.constData()), {}, ahead);
        QCOMPARE(valueOf(diagnosticsRows(session, {}, {}, QTimeZone::utc()), label), value);
    }
};

QTEST_GUILESS_MAIN(TestDiagnosticsScreen)
#include "tst_diagnostics_screen.moc"
