#include "adult_rule.h"

#include <QTest>

#include <boost/json/parse.hpp>

namespace {
ProviderRecords records(std::string_view json) {
    ProviderRecords out;
    const boost::json::value parsed = boost::json::parse(json);
    for (const boost::json::value& v : parsed.as_array())
        out.push_back(v.as_object());
    return out;
}

QStringList ids(const ProviderRecords& list, std::string_view key) {
    QStringList out;
    for (const ProviderRecord& r : list)
        out << textForm(r, key);
    return out;
}
} // namespace

// Which categories and items a locked parental control leaves out.
class TestAdultRule : public QObject {
    Q_OBJECT

private slots:
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("adult");
        QTest::newRow("adult") << "Adult" << true;
        QTest::newRow("any case") << "ADULT MOVIES" << true;
        QTest::newRow("plural") << "For adults" << true;
        QTest::newRow("xxx") << "xXx" << true;
        QTest::newRow("xxx with a country") << "DE| XXX" << true;
        QTest::newRow("18+ alone") << "18+" << true;
        QTest::newRow("18+ run on") << "Filmovi 18+HD" << true;
        QTest::newRow("18 + spaced") << "Kanali 18 +" << true;
        QTest::newRow("inside a word") << "Adulting" << false;
        QTest::newRow("xxxl") << "XXXL Shop" << false;
        QTest::newRow("118+") << "118+ Info" << false;
        QTest::newRow("18 alone") << "Top 18" << false;
        QTest::newRow("ordinary") << "Sport" << false;
        QTest::newRow("empty") << "" << false;
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(bool, adult);
        QCOMPARE(AdultRule::isAdultName(name), adult);
    }

    // A category is adult by its name or by a flagged item in it; what lies in one goes with it,
    // and so does a flagged item wherever it lies.
    void listsLoseTheAdultCategoriesAndWhatIsInThem() {
        ProviderRecords categories = records(R"([
            {"category_id":"1","category_name":"Sport"},
            {"category_id":"2","category_name":"XXX"},
            {"category_id":3,"category_name":"Nocni program"},
            {"category_id":"4","category_name":"Film"}])");
        ProviderRecords items = records(R"([
            {"stream_id":1,"category_id":"1","is_adult":"0"},
            {"stream_id":2,"category_id":"2"},
            {"stream_id":3,"category_id":"3","is_adult":1},
            {"stream_id":4,"category_id":"3"},
            {"stream_id":5,"category_id":"4","is_adult":true},
            {"stream_id":6,"category_ids":[1,4]},
            {"stream_id":7,"category_id":"1","category_ids":[2]},
            {"stream_id":8,"category_id":null,"is_adult":null}])");
        AdultRule rule;
        rule.addCategories(categories);
        QVERIFY(rule.addItems(items));
        QVERIFY(!rule.addItems(items)); // nothing new the second time
        rule.dropHiddenCategories(categories);
        rule.dropHiddenItems(items);
        // Film holds a flagged movie: the whole category goes, and its other items with it.
        QCOMPARE(ids(categories, "category_id"), QStringList{QStringLiteral("1")});
        QCOMPARE(ids(items, "stream_id"), (QStringList{QStringLiteral("1"), QStringLiteral("8")}));
    }

    // Nothing is learnt from categories or items of no adult kind: nothing goes.
    void anOrdinaryCatalogueKeepsEverything() {
        ProviderRecords categories = records(R"([{"category_id":"1","category_name":"Sport"}])");
        ProviderRecords items = records(R"([{"stream_id":1,"category_id":"1","is_adult":"0"},
                                            {"stream_id":2,"is_adult":"false"}])");
        AdultRule rule;
        rule.addCategories(categories);
        QVERIFY(!rule.addItems(items));
        rule.dropHiddenCategories(categories);
        rule.dropHiddenItems(items);
        QCOMPARE(categories.size(), size_t(1));
        QCOMPARE(items.size(), size_t(2));
    }
};

QTEST_GUILESS_MAIN(TestAdultRule)
#include "tst_adult_rule.moc"
