/*
 * Feeds raw bytes and a content type to decodeAnswer and checks either the JSON value it returns
 * or the FormatFailure it throws. The cases follow an answer through decoding: the charset is
 * picked from the header, the text must be valid JSON, and depth, list length and total number of
 * values must stay within limits. Most tests are table-driven, and in the charset and size tables
 * an empty expectation selects which outcome is checked.
 */
#include "answer_decoding.h"
#include "failures.h"

#include <QTest>

#include <boost/json.hpp>

namespace {
QString nameOf(const boost::json::value& v) {
    const auto& s = v.as_object().at("name").as_string();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
// The bytes go in unescaped, so malformed sequences reach the decoder as they are; a quote or
// backslash among them would change the JSON itself.
QByteArray named(const QByteArray& bytes) {
    return "{\"name\":\"" + bytes + "\"}";
}
} // namespace

class TestAnswerDecoding : public QObject {
    Q_OBJECT
private slots:
    void charset_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("expected"); // empty: a format failure
        // C4 8D is the two-byte UTF-8 form of U+010D.
        QTest::newRow("json without charset is UTF-8")
            << QByteArray("application/json") << QByteArray("\xC4\x8D") << "č";
        QTest::newRow("utf-8 quoted, any case")
            << QByteArray("application/json; Charset=\"UTF-8\"") << QByteArray("\xC4\x8D") << "č";
        QTest::newRow("other type without charset is Latin-1")
            << QByteArray("text/html") << QByteArray("\xE8") << "è";
        QTest::newRow("no content type is Latin-1") << QByteArray() << QByteArray("\xE8") << "è";
        QTest::newRow("Latin-1 by a registered alias")
            << QByteArray("application/json; charset=latin1") << QByteArray("\xE8") << "è";
        // The same two bytes as in the first row, but Latin-1 turns each byte into a character of
        // its own: C4 becomes Ä and 8D the control character U+008D.
        QTest::newRow("ISO-8859-1") << QByteArray("application/json;charset=ISO-8859-1")
                                    << QByteArray("\xC4\x8D") << "Ä\u008D";
        // In windows-1250 the byte E8 would be č; the expected è pins down the fallback to Latin-1
        // for a charset that is not supported.
        QTest::newRow("unknown charset read as Latin-1")
            << QByteArray("application/json; charset=windows-1250") << QByteArray("\xE8") << "è";
        QTest::newRow("US-ASCII plain")
            << QByteArray("application/json; charset=us-ascii") << QByteArray("abc") << "abc";
        // ASCII ends at 7F, and a declared US-ASCII gets no Latin-1 fallback for higher bytes.
        QTest::newRow("US-ASCII with a high byte fails")
            << QByteArray("application/json; charset=US-ASCII") << QByteArray("\xE8") << "";
        // C3 announces a continuation byte between 80 and BF, but 28 is a plain parenthesis.
        QTest::newRow("invalid UTF-8 fails")
            << QByteArray("application/json") << QByteArray("\xC3\x28") << "";
        // C0 AF would spell a slash in two bytes, and UTF-8 allows only the shortest form.
        QTest::newRow("overlong UTF-8 fails")
            << QByteArray("application/json; charset=utf-8") << QByteArray("\xC0\xAF") << "";
        // Qt may merge the headers of a redirect and of the answer; the last one counts.
        QTest::newRow("merged header, last wins")
            << QByteArray("text/html, application/json") << QByteArray("\xC4\x8D") << "č";
    }
    void charset() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, name);
        QFETCH(QString, expected);
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(FormatFailure, decodeAnswer(named(name), contentType));
        } else {
            QCOMPARE(nameOf(decodeAnswer(named(name), contentType)), expected);
        }
    }

    void malformedJsonIsAFormatFailure_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("html error page") << QByteArray("<html>Forbidden</html>");
        // A complete value is not enough: anything but white space after it is refused.
        QTest::newRow("trailing garbage") << QByteArray("{} x");
        QFile truncated(ZELVO_FIXTURES_DIR
                        "/get_vod_streams.truncated-at-32KiB.fishit-capture.txt");
        QVERIFY(truncated.open(QIODevice::ReadOnly));
        QTest::newRow("real answer cut mid-string") << truncated.readAll();
    }
    void malformedJsonIsAFormatFailure() {
        QFETCH(QByteArray, body);
        try {
            decodeAnswer(body, "application/json");
            QFAIL("decoded");
        } catch (const FormatFailure& failure) {
            QCOMPARE(failure.text(), QStringLiteral("The server's answer is not valid JSON."));
        }
    }

    void nestingHasALimitThatRealAnswersNeverReach() {
        const auto nested = [](int depth) {
            // A depth of 3 gives [[[]]], with the innermost array counted as a level.
            return QByteArray(depth, '[') + QByteArray(depth, ']');
        };
        QVERIFY(decodeAnswer(nested(int(maxAnswerDepth)), "application/json").is_array());
        // One level past the limit shows that the limit itself is still allowed; a million levels
        // could exhaust the stack of a parser that recursed without a bound.
        for (int depth : {int(maxAnswerDepth) + 1, 1'000'000})
            QVERIFY_THROWS_EXCEPTION(FormatFailure,
                                     decodeAnswer(nested(depth), "application/json"));
    }

    // Answers small as bytes but huge once decoded are refused before they are built.
    void sizeHasALimitThatRealAnswersNeverReach_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // empty: decoded
        const auto list = [](qsizetype items, const QByteArray& item) {
            QByteArray body = "[";
            // Room for each item with a comma, plus the brackets, so lists of millions of items
            // are built without repeated copying. Three items of {} reserve 11 bytes and use 10.
            body.reserve(items * (item.size() + 1) + 2);
            for (qsizetype i = 0; i < items; ++i)
                body += i ? "," + item : item;
            return body + "]";
        };
        const QString tooMany =
            QStringLiteral("The server's answer has more than 2,000,000 items in one list.");
        QTest::newRow("empty records at the limit") << list(maxAnswerListItems, "{}") << QString();
        QTest::newRow("one empty record past it") << list(maxAnswerListItems + 1, "{}") << tooMany;
        QByteArray members = "{";
        // The loop includes the limit itself, which makes one member too many. The keys are
        // distinct numbers, so none replaces another, and the failure is worded as for a list.
        for (qsizetype i = 0; i <= qsizetype(maxAnswerListItems); ++i)
            members += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":0";
        QTest::newRow("an object of as many members") << members + "}" << tooMany;
        // Lists each under the limit, side by side.
        QTest::newRow("too many values in all")
            << list(qsizetype(maxAnswerValues / maxAnswerListItems) + 1,
                    list(maxAnswerListItems, "0"))
            << QStringLiteral("The server's answer is too large to read.");
    }
    void sizeHasALimitThatRealAnswersNeverReach() {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        try {
            const boost::json::value answer = decodeAnswer(body, "application/json");
            QVERIFY(failure.isEmpty());
            // The only row expected to decode is the one exactly at the limit, so its size is
            // known.
            QCOMPARE(answer.as_array().size(), maxAnswerListItems);
        } catch (const FormatFailure& e) {
            QCOMPARE(e.text(), failure);
        }
    }

    void numbersKeepTheirKind() {
        // A whole number written as 5.0 stays a double, and 24 digits exceed the 19 that a signed
        // 64-bit integer can hold, so that number becomes a double too and loses precision instead
        // of failing.
        const auto v = decodeAnswer(R"([5, 5.0, 123456789012345678901234])", "application/json");
        const auto& a = v.as_array();
        QVERIFY(a[0].is_int64());
        QVERIFY(a[1].is_double());
        QVERIFY(a[2].is_double());
    }
};

QTEST_GUILESS_MAIN(TestAnswerDecoding)
#include "tst_answer_decoding.moc"
