/*
 * Builds records from plain names, searches them through RecordSearch and compares the row numbers
 * found. The search sees a record only through the text function handed to it, here byName. Each
 * query runs twice, on five names and on the same five behind 5000 filler records, and both runs
 * must agree once the rows are shifted.
 */
#include "record_search.h"

#include <QTest>

namespace {
ProviderRecords named(const QStringList& names) {
    ProviderRecords records;
    for (const QString& name : names) {
        ProviderRecord record;
        record["name"] = name.toStdString();
        records.push_back(record);
    }
    return records;
}
QString byName(const ProviderRecord& record) {
    return textForm(record, "name");
}

// Copied into a QList to match the column type of the table. Lists compare element by element, so
// the rows must also come in ascending order.
QList<int> matches(const RecordSearch& search, const QString& query) {
    const std::vector<int> rows = search.matching(query);
    return QList<int>(rows.begin(), rows.end());
}
} // namespace

class TestRecordSearch : public QObject {
    Q_OBJECT
private slots:
    // Short lists scan without the character counts, long ones pick the rarest character: both
    // ways must find the same records.
    void findsRecordsContainingTheQuery_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("empty: all") << "" << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("any case") << "SPORT" << QList<int>{0, 2};
        QTest::newRow("beyond ASCII, any case") << "ŠPORT" << QList<int>{1};
        // "Sport Eins" is followed by "HRT 1 Šport": if the names were joined without a break,
        // "ins" and "H" would form a false match.
        QTest::newRow("not across two names") << "insh" << QList<int>{};
        QTest::newRow("at the very end") << "ende" << QList<int>{4};
        QTest::newRow("twice in one name counts once") << "ab" << QList<int>{3};
        // The five names hold four a's but a single q. A search that looks for q first has to step
        // back one character to find where the match would start.
        QTest::newRow("rare letter after a common one") << "aq" << QList<int>{3};
        QTest::newRow("longer than any name") << "sport eins und mehr" << QList<int>{};
    }
    void findsRecordsContainingTheQuery() {
        QFETCH(QString, query);
        QFETCH(QList<int>, rows);
        const QStringList names{"Sport Eins", "HRT 1 Šport", "Sport 2 HD", "abab aq", "Das Ende"};
        QCOMPARE(matches(RecordSearch(named(names), byName), query), rows);

        // The same names behind enough filler that the long-text path is taken.
        QStringList padded(5000, QStringLiteral("filler text %1"));
        // The filler contains none of the queries, so a match in row 1 must turn up in row 5001
        // and nowhere else.
        padded += names;
        QList<int> shifted;
        for (int row : rows)
            shifted << row + 5000;
        // An empty query matches all 5005 records, which the five shifted rows do not describe.
        if (query.isEmpty())
            return;
        QCOMPARE(matches(RecordSearch(named(padded), byName), query), shifted);
    }

    void aMissingTextIsSearchedAsNull() {
        ProviderRecords records = named({"News"});
        // This record has no name field, so byName yields the text "null", which "nul" finds.
        records.push_back(ProviderRecord{});
        const RecordSearch search(records, byName);
        QCOMPARE(search.size(), 2);
        QCOMPARE(matches(search, "nul"), QList<int>{1});
    }
};

QTEST_APPLESS_MAIN(TestRecordSearch)
#include "tst_record_search.moc"
