/*
 * Checks how JSON values become text and how fields of a record are looked up. The textForm rows
 * are JSON source that the slot parses first, so a row's spelling decides which kind of value is
 * formatted. The last slot covers the lookups on one record: a null field and an absent one give
 * the same answers, and textFormOr takes the first key that has a value before it turns to its
 * fallback.
 */
#include "provider_record.h"

#include <QTest>

#include <boost/json/parse.hpp>

class TestProviderRecord : public QObject {
    Q_OBJECT
private slots:
    void textForm_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text unchanged") << R"("  Kanal 1 ")"
                                        << "  Kanal 1 ";
        QTest::newRow("number and text of 5 read alike") << "5"
                                                         << "5";
        QTest::newRow("text 5") << R"("5")"
                                << "5";
        QTest::newRow("negative whole") << "-42"
                                        << "-42";
        // This is 2^64 - 1, the largest uint64. Int64 ends at 9223372036854775807, so the parser
        // stores the number as unsigned and the digits stay exact.
        QTest::newRow("beyond int64 fits uint64") << "18446744073709551615"
                                                  << "18446744073709551615";
        QTest::newRow("whole double keeps .0") << "5.0"
                                               << "5.0";
        QTest::newRow("shortest decimal") << "0.1"
                                          << "0.1";
        QTest::newRow("rating") << "5.792"
                                << "5.792";
        // An exponent makes the parser produce a double even for a whole number, hence the .0 that
        // a plain 1000 would not get.
        QTest::newRow("exponent read as double") << "1e3"
                                                 << "1000.0";
        QTest::newRow("small") << "0.000001"
                               << "0.000001";
        QTest::newRow("smaller uses exponent") << "1.5e-7"
                                               << "1.5e-7";
        QTest::newRow("beyond 64 bits is a double") << "100000000000000000000000"
                                                    << "1e+23";
        QTest::newRow("large double in plain form") << "123456789012.5"
                                                    << "123456789012.5";
        // The largest double is about 1.8e308, so the parsed value is infinite, which JSON itself
        // cannot write.
        QTest::newRow("huge is infinity") << "1e400"
                                          << "Infinity";
        QTest::newRow("negative zero") << "-0.0"
                                       << "-0.0";
        QTest::newRow("true") << "true"
                              << "true";
        QTest::newRow("false") << "false"
                               << "false";
        QTest::newRow("null") << "null"
                              << "null";
        // Texts inside a list lose their quotes, so the result is for reading and cannot be parsed
        // back as the same JSON.
        QTest::newRow("list") << R"([1,"a",null])"
                              << "[1, a, null]";
        QTest::newRow("object") << R"({"k":2.5})"
                                << "{k: 2.5}";
    }
    void textForm() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        const auto value = boost::json::parse(json.toStdString());
        // The leading :: is needed: inside the class the plain name finds this slot, which hides
        // the free function.
        QCOMPARE(::textForm(value), expected);
    }

    void missingAndNullCountAlike() {
        const auto record =
            boost::json::parse(R"({"a":null,"b":0,"name":"","title":"T"})").as_object();
        QVERIFY(!recordValue(record, "a"));
        QVERIFY(!recordValue(record, "absent"));
        // Zero is a value, so the result must tell whether the field is there, not whether its
        // content is true.
        QVERIFY(recordValue(record, "b"));
        QCOMPARE(::textForm(record, "a"), QStringLiteral("null"));
        QCOMPARE(::textForm(record, "absent"), QStringLiteral("null"));
        // An empty text is present: "name" wins over "title".
        QCOMPARE(textFormOr(record, {"name", "title"}, QStringLiteral("Bez naziva")),
                 QStringLiteral(""));
        // "a" is null and is passed over, so the next key, "title", supplies T.
        QCOMPARE(textFormOr(record, {"a", "title"}, QStringLiteral("Bez naziva")),
                 QStringLiteral("T"));
        QCOMPARE(textFormOr(record, {"a", "absent"}, QStringLiteral("Bez naziva")),
                 QStringLiteral("Bez naziva"));
    }
};

QTEST_GUILESS_MAIN(TestProviderRecord)
#include "tst_provider_record.moc"
