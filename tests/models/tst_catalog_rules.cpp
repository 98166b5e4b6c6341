/*
 * Checks the plain functions that turn a provider's JSON records into what the catalogue shows:
 * poster and logo addresses, names, grid columns, season lists and episode texts. Most tests come
 * in pairs: the _data slot fills a table, then Qt runs the slot of the same name once per row,
 * which works out the results and compares them with the row's other columns. Rows that hold JSON
 * go through record() first. The order checked for seasonBefore() is also the order the keys from
 * seasonsOf() are expected in. Two tests use no table: one sorts thousands of drawn keys, the
 * other reads recorded provider answers.
 */
#include "catalog_rules.h"
#include "fake_provider.h"
#include "series_rules.h"

#include <QTest>

#include <boost/json/parse.hpp>

#include <algorithm>
#include <random>

// Addresses in the JSON texts are written "http:\/\/": the meta-object compiler reads a "//"
// inside a raw string as the start of a comment.
namespace {

// Throws when the text is not valid JSON or its top level is not an object, so a mistyped row
// stops the test instead of being compared as an empty record.
ProviderRecord record(const char* text) {
    return boost::json::parse(text).as_object();
}

// Keeps the order of the seasons, so comparing the result checks the sorting as well as the keys.
QStringList keysOf(const std::vector<Season>& seasons) {
    QStringList keys;
    for (const Season& season : seasons)
        keys << season.key;
    return keys;
}

} // namespace

// The rules of the catalogue cards, the grid and the series seasons, without a page.
class TestCatalogRules : public QObject {
    Q_OBJECT
private slots:
    // "text" is what posterText() should return, and "loaded" is whether isImageAddress() should
    // accept that text. The two are apart because posterText() hands back unusable values as they
    // are, such as /img/1.jpg, and the address check refuses them.
    void poster_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("stream_icon")
            << QByteArray(R"({"stream_icon":"http:\/\/p/1.jpg"})") << "http://p/1.jpg" << true;
        QTest::newRow("cover when no stream_icon")
            << QByteArray(R"({"cover":"https:\/\/p/c.jpg"})") << "https://p/c.jpg" << true;
        // A null stream_icon counts as missing, so the cover is used.
        QTest::newRow("cover when stream_icon is null")
            << QByteArray(R"({"stream_icon":null,"cover":"http:\/\/p/c.jpg"})") << "http://p/c.jpg"
            << true;
        // An empty stream_icon counts as present: the cover is not tried, and the empty text is
        // then refused as an address.
        QTest::newRow("empty stream_icon keeps the fallback")
            << QByteArray(R"({"stream_icon":"","cover":"http:\/\/p/c.jpg"})") << "" << false;
        QTest::newRow("neither") << QByteArray("{}") << "" << false;
        QTest::newRow("case-sensitive prefix")
            << QByteArray(R"({"stream_icon":"HTTP:\/\/p/1.jpg"})") << "HTTP://p/1.jpg" << false;
        QTest::newRow("not an address")
            << QByteArray(R"({"stream_icon":"/img/1.jpg"})") << "/img/1.jpg" << false;
        // A number is turned into its text before the address check, so 5 gives "5" and not an
        // empty text.
        QTest::newRow("a number") << QByteArray(R"({"stream_icon":5})") << "5" << false;
        // Having a scheme is not enough: a file address is handed back as text but is not to be
        // loaded.
        QTest::newRow("a local file") << QByteArray(R"({"stream_icon":"file:\/\/\/etc\/passwd"})")
                                      << "file:///etc/passwd" << false;
    }
    // A live channel's logo reads the same rule, without the movies' cover.
    void poster() {
        QFETCH(QByteArray, item);
        QFETCH(QString, text);
        QFETCH(bool, loaded);
        const ProviderRecord r = record(item.constData());
        QCOMPARE(posterText(r), text);
        QCOMPARE(isImageAddress(text), loaded);
        // && binds tighter than ?:, so a logo is expected when the record has a stream_icon and
        // its text is a usable address. In the row with a cover alone, loaded is true but the logo
        // must still be empty. A null and an empty QString compare equal here.
        QCOMPARE(channelLogo(r), recordValue(r, "stream_icon") && loaded ? text : QString());
    }

    // "searched" is expected from itemName() and "label" from cardName(). They differ in one row:
    // with neither name nor title, itemName() stays empty while the card says "Bez naziva", so the
    // placeholder does not pass for a real name.
    void names_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("searched");
        QTest::addColumn<QString>("label");
        QTest::newRow("name") << QByteArray(R"({"name":"Kraj puta","title":"T"})") << "Kraj puta"
                              << "Kraj puta";
        QTest::newRow("title when no name")
            << QByteArray(R"({"title":"Night Train"})") << "Night Train"
            << "Night Train";
        QTest::newRow("title when name is null")
            << QByteArray(R"({"name":null,"title":"Night Train"})") << "Night Train"
            << "Night Train";
        QTest::newRow("neither") << QByteArray("{}") << ""
                                 << "Bez naziva";
        QTest::newRow("a number") << QByteArray(R"({"name":1984})") << "1984"
                                  << "1984";
    }
    void names() {
        QFETCH(QByteArray, item);
        QFETCH(QString, searched);
        QFETCH(QString, label);
        QCOMPARE(itemName(record(item.constData())), searched);
        QCOMPARE(cardName(record(item.constData())), label);
    }

    // Tiles share the inner width less the spacing between them; never a negative tile.
    void columns_data() {
        // The inner width is the width less 48. In these rows the columns are that divided by 224,
        // rounded up and at least one, and a tile is the inner width less 14 for each gap, shared
        // by the columns. For 1000: 952 / 224 is 4.25, so 5 columns, and (952 - 4 * 14) / 5 =
        // 179.2.
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("tile");
        QTest::newRow("1000 wide") << 1000.0 << 5 << (1000.0 - 48 - 4 * 14) / 5;
        // 896 / 224 is exactly 4, so no fifth column is added and the tile is 224 - 42 / 4 =
        // 213.5. One unit more, in the next row, tips the count to 5 and the tile drops to 168.2.
        QTest::newRow("exactly four tiles") << 48.0 + 4 * 224 << 4 << 224.0 - 14 * 3 / 4.0;
        QTest::newRow("just over four") << 48.0 + 4 * 224 + 1 << 5 << (4 * 224 + 1 - 4 * 14) / 5.0;
        QTest::newRow("narrow") << 100.0 << 1 << 52.0;
        // 40 - 48 is negative, so the tile is held at zero. The column count stays at one, which
        // keeps it usable as a divisor.
        QTest::newRow("no inner width") << 40.0 << 1 << 0.0;
        QTest::newRow("no width") << 0.0 << 1 << 0.0;
        // Converting NaN or infinity to int is undefined in C++, so both have to be caught before
        // a column count is made from them. They fall back to one column and a zero tile.
        QTest::newRow("not a number") << std::nan("") << 1 << 0.0;
        QTest::newRow("endless") << HUGE_VAL << 1 << 0.0;
    }
    void columns() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, tile);
        QCOMPARE(catalogColumns(width), columns);
        // QCOMPARE allows doubles a small relative difference, which leaves no room around zero: a
        // zero tile has to be exactly zero.
        QCOMPARE(catalogTileWidth(width), tile);
    }

    void seasonOrder_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("ordered");
        QTest::newRow("numbers") << QStringList{"10", "2", "1"} << QStringList{"1", "2", "10"};
        QTest::newRow("texts") << QStringList{"B", "A"} << QStringList{"A", "B"};
        QTest::newRow("leading zero keeps its key, ties keep the provider's order")
            << QStringList{"2", "1", "01"} << QStringList{"1", "01", "2"};
        // White space and a leading sign are part of reading the number: " 3 " sorts as 3 and "+2"
        // as 2, while the keys themselves come out unchanged.
        QTest::newRow("signs and white space")
            << QStringList{" 3 ", "-1", "+2", "0"} << QStringList{"-1", "0", "+2", " 3 "};
        QTest::newRow("numbers before the other keys")
            << QStringList{"Specials", "2", "Extras", "1"}
            << QStringList{"1", "2", "Extras", "Specials"};
        // Neither long key fits a 64-bit integer. As text the one starting with 1 would come
        // first, so the expected order needs them compared by value without converting to such an
        // integer.
        QTest::newRow("longer than any integer")
            << QStringList{"99999999999999999999999", "100000000000000000000000", "7"}
            << QStringList{"7", "99999999999999999999999", "100000000000000000000000"};
        // By code B is 66, b is 98 and Č is 268, so capitals come before small letters, which a
        // locale's alphabet may order differently.
        QTest::newRow("texts by character code")
            << QStringList{"b", "B", "Ba", "Č"} << QStringList{"B", "Ba", "b", "Č"};
        QTest::newRow("a sign alone is text") << QStringList{"-", "1"} << QStringList{"1", "-"};
    }
    void seasonOrder() {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, ordered);
        std::vector<QString> sorted(keys.begin(), keys.end());
        // Has to be the stable sort: "1" and "01" compare as equal, and std::sort could swap them,
        // which would make the tie row fail.
        std::stable_sort(sorted.begin(), sorted.end(), seasonBefore);
        QCOMPARE(QStringList(sorted.begin(), sorted.end()), ordered);
    }

    // A sort with an inconsistent comparison may read out of bounds; this one is an ordering for
    // any mix of keys, which the sanitizer build checks.
    void seasonOrderIsAnOrdering() {
        // The fixed seed gives the same keys on each run, so a failure can be repeated. 5000 draws
        // from 12 keys also bring many duplicates, and ties such as "1" and "01".
        std::mt19937 random(7);
        const QStringList pool{"1", "01", "2", "10", "-3", "A", "a", "", " ", "S1", "+0", "x9"};
        std::vector<QString> keys;
        for (int i = 0; i < 5000; ++i)
            keys.push_back(pool[int(random() % pool.size())]);
        std::sort(keys.begin(), keys.end(), seasonBefore);
        // A later key must not sort before the one in front of it. Ties pass, as std::sort may
        // leave equal keys in either order.
        for (size_t i = 1; i < keys.size(); ++i)
            QVERIFY(!seasonBefore(keys[i], keys[i - 1]));
    }

    void seasonsOfAnswers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("keys");         // empty: "No episodes"
        QTest::addColumn<QList<int>>("episodeCounts"); // per season, in order
        // Season 2 is written first, but the result is in number order and the episodes move with
        // their season: key 1 has two, key 2 has one.
        QTest::newRow("object")
            << QByteArray(R"({"episodes":{"2":[{"id":"3"}],"1":[{"id":"1"},{"id":"2"}]}})")
            << QStringList{"1", "2"} << QList<int>{2, 1};
        QTest::newRow("non-objects in a season are skipped")
            << QByteArray(R"({"episodes":{"1":[{"id":"1"},5,null,"x",[1]]}})") << QStringList{"1"}
            << QList<int>{1};
        // A season whose value is not a list is kept with no episodes instead of being dropped, so
        // its key is still in the result.
        QTest::newRow("a season that is no list has no rows")
            << QByteArray(R"({"episodes":{"1":{"id":"1"},"2":[{"id":"2"}]}})")
            << QStringList{"1", "2"} << QList<int>{0, 1};
        // A list has no keys of its own, so the place in it becomes the season's key, counted from
        // 0.
        QTest::newRow("a list of lists is seasons 0, 1, ...")
            << QByteArray(R"({"episodes":[[{"id":"s"}],[{"id":"a"},{"id":"b"}]]})")
            << QStringList{"0", "1"} << QList<int>{1, 2};
        // The entries here are episodes and not lists, so no season can be made and the result is
        // the same as for an empty list.
        QTest::newRow("a list of episodes")
            << QByteArray(R"({"episodes":[{"id":"1"}]})") << QStringList{} << QList<int>{};
        QTest::newRow("an empty list")
            << QByteArray(R"({"episodes":[]})") << QStringList{} << QList<int>{};
        QTest::newRow("an empty object")
            << QByteArray(R"({"episodes":{}})") << QStringList{} << QList<int>{};
        QTest::newRow("null") << QByteArray(R"({"episodes":null})") << QStringList{}
                              << QList<int>{};
        QTest::newRow("missing") << QByteArray(R"({"info":{}})") << QStringList{} << QList<int>{};
        QTest::newRow("a text") << QByteArray(R"({"episodes":"1"})") << QStringList{}
                                << QList<int>{};
    }
    void seasonsOfAnswers() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, episodeCounts);
        const auto seasons = seasonsOf(record(answer.constData()));
        // No seasons is told by an empty optional, not by an empty vector, so has_value() must
        // agree with whether keys are expected.
        QCOMPARE(seasons.has_value(), !keys.isEmpty());
        // Dereferencing an empty optional is undefined, so rows without seasons end here.
        if (!seasons)
            return;
        QCOMPARE(keysOf(*seasons), keys);
        QList<int> counts;
        for (const Season& season : *seasons)
            counts << int(season.episodes.size());
        QCOMPARE(counts, episodeCounts);
    }

    // Uses recorded answers in place of hand-written rows. For the one with a single season, the
    // count and the presence of episodes are checked, not the key.
    void capturedAnswers() {
        const auto many = seasonsOf(
            boost::json::parse(FakeProvider::fixture("get_series_info.fishit-capture.json").data())
                .as_object());
        // QVERIFY returns from the test when it fails, so the dereference below is not reached
        // with an empty optional.
        QVERIFY(many);
        QCOMPARE(keysOf(*many), (QStringList{"1", "2", "3", "4", "5"}));
        const auto one = seasonsOf(
            boost::json::parse(
                FakeProvider::fixture("get_series_info.single-season.fishit-capture.json").data())
                .as_object());
        QVERIFY(one);
        QCOMPARE(one->size(), size_t(1));
        QVERIFY(!one->front().episodes.empty());
    }

    void episodes_data() {
        // The rows cover the fallbacks: title to name, id to stream_id, and a missing, null or
        // empty extension to mp4. Numbers are accepted as well as texts for the id and the episode
        // number.
        QTest::addColumn<QByteArray>("episode");
        QTest::addColumn<QString>("rowTitle");
        QTest::addColumn<QString>("numberLine");
        QTest::addColumn<QString>("playTitle");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("extension");
        QTest::newRow("whole")
            << QByteArray(
                   R"({"id":"77","title":"Pilot","episode_num":1,"container_extension":"mkv"})")
            << "Pilot"
            << "Episode 1"
            << "Pilot"
            << "77"
            << "mkv";
        QTest::newRow("name when no title")
            << QByteArray(R"({"stream_id":5,"name":"Ime","episode_num":"2"})") << "Ime"
            << "Episode 2"
            << "Ime"
            << "5"
            << "mp4";
        // Without title or name the row shows the number line, while the play title is the bare
        // word "Episode" without its number.
        QTest::newRow("number as title")
            << QByteArray(R"({"id":7,"episode_num":4,"container_extension":""})") << "Episode 4"
            << "Episode 4"
            << "Episode"
            << "7"
            << "mp4";
        // With no number the line keeps its trailing space, "Episode ", and the id is an empty
        // text.
        QTest::newRow("nothing") << QByteArray(R"({"container_extension":null})") << "Episode "
                                 << "Episode "
                                 << "Episode"
                                 << ""
                                 << "mp4";
        QTest::newRow("id wins over stream_id")
            << QByteArray(R"({"id":"a","stream_id":"b"})") << "Episode "
            << "Episode "
            << "Episode"
            << "a"
            << "mp4";
        QTest::newRow("null id falls back")
            << QByteArray(R"({"id":null,"stream_id":"b"})") << "Episode "
            << "Episode "
            << "Episode"
            << "b"
            << "mp4";
    }
    void episodes() {
        QFETCH(QByteArray, episode);
        const ProviderRecord r = record(episode.constData());
        // QTEST fetches the named column of the current row and compares with it, so the expected
        // values need no QFETCH.
        QTEST(episodeRowTitle(r), "rowTitle");
        QTEST(episodeNumberLine(r), "numberLine");
        QTEST(episodePlayTitle(r), "playTitle");
        QTEST(episodeId(r), "id");
        QTEST(episodeExtension(r), "extension");
    }
};

// Runs without an application object, which these functions do not need. The .moc file is included
// below because the Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_APPLESS_MAIN(TestCatalogRules)
#include "tst_catalog_rules.moc"
