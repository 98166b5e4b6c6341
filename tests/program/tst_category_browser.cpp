#include "await.h"
#include "catalog_rules.h"
#include "category_browser.h"
#include "fake_provider.h"
#include "parental_lock.h"
#include "preference_store.h"
#include "xtream_api.h"

#include <QTemporaryDir>
#include <QTest>

using Reply = FakeProvider::Reply;
using Start = CategoryBrowser::Start;

namespace {

Reply json(const QByteArray& body) {
    Reply r;
    r.body = body;
    return r;
}
Reply held(const QByteArray& body) {
    Reply r = json(body);
    r.held = true;
    return r;
}

const QByteArray categories = R"([
    {"category_id":"1","category_name":"Akcija"},
    {"category_id":"2","category_name":"Komedija"},
    {"category_id":"5","category_name":"XXX Filmovi"}])";
const QByteArray movies = R"([
    {"stream_id":31,"name":"Eksplozija","category_id":"1"},
    {"stream_id":41,"name":"Vruce noci","category_id":"5"},
    {"stream_id":21,"name":"Smijeh","category_id":"2"}])";
// Asked for by id, the first category shows a flagged movie that the full list leaves out.
const QByteArray action = R"([
    {"stream_id":31,"name":"Eksplozija","category_id":"1"},
    {"stream_id":43,"name":"Vruce more","category_id":"1","is_adult":1}])";
const QByteArray adult = R"([{"stream_id":41,"name":"Vruce noci","category_id":"5"}])";

QStringList names(const SharedRecords& list, const char* key) {
    QStringList out;
    if (list)
        for (const ProviderRecord& record : list->records)
            out << textForm(record, key);
    return out;
}

} // namespace

// The browser both list pages share, against a fake provider: what the lock hides and which
// answer shows when answers and choices cross.
class TestCategoryBrowser : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<FakeProvider> provider;
    std::unique_ptr<XtreamApi> api;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<ParentalLock> lock;
    std::unique_ptr<CategoryBrowser> browser;

    ZelvoCredentials credentials() const { return ZelvoCredentials("u", "p", provider->baseUrl()); }
    void makeBrowser() {
        browser = std::make_unique<CategoryBrowser>(
            [this] { return api->vodCategories(credentials()); },
            [this](std::optional<QString> id) { return api->vodStreams(credentials(), id); },
            itemName, nullptr, nullptr);
        browser->setParentalLock(lock.get());
        browser->show(await(browser->load(Start::CategoriesFirst)));
    }
    QStringList categoryNames() const { return names(browser->categories(), "category_name"); }
    QStringList itemNames() const { return names(browser->items(), "name"); }

private slots:
    void init() {
        QFile::remove(dir.filePath("prefs.ini"));
        provider = std::make_unique<FakeProvider>();
        provider->on("get_vod_categories", json(categories));
        provider->on("get_vod_streams", json(movies));
        provider->on("get_vod_streams?category_id=1", json(action));
        provider->on("get_vod_streams?category_id=5", json(adult));
        api = std::make_unique<XtreamApi>();
        prefs = std::make_unique<PreferenceStore>(dir.filePath("prefs.ini"));
        lock = std::make_unique<ParentalLock>(prefs.get());
        await(lock->load());
    }
    void cleanup() {
        browser.reset();
        lock.reset();
        provider.reset(); // lets every held reply go before the client goes
        api.reset();
    }

    // A category that a choice's answer showed to be adult stays hidden while the lock stays
    // closed: a refresh whose items came after that answer, or whose items do not show the
    // flag, does not bring it back.
    void aCategoryFoundAdultStaysHidden() {
        QVERIFY(await(lock->setPin("1234", "1234")));
        makeBrowser();
        QCOMPARE(categoryNames(), (QStringList{"Akcija", "Komedija"}));
        QCOMPARE(itemNames(), (QStringList{"Eksplozija", "Smijeh"}));

        provider->on("get_vod_streams", held(movies));
        auto refresh = browser->load(Start::CategoriesFirst);
        QTRY_COMPARE(provider->pending(), 1); // the categories came, the items wait
        const CategoryBrowser::End chosen = await(browser->loadItems(browser->choose("1")));
        QVERIFY(chosen.latest && !chosen.failure);
        QCOMPARE(categoryNames(), QStringList{"Komedija"});
        QCOMPARE(itemNames(), QStringList());
        provider->release();
        const CategoryBrowser::End refreshed = browser->show(await(std::move(refresh)));
        QVERIFY(!refreshed.latest); // the choice came later: its items stay
        QCOMPARE(categoryNames(), QStringList{"Komedija"});
        QCOMPARE(itemNames(), QStringList());

        await(browser->loadItems(browser->choose(std::nullopt)));
        QCOMPARE(itemNames(), QStringList{"Smijeh"});
        QVERIFY(browser->show(await(browser->load(Start::CategoriesFirst))).latest);
        QCOMPARE(categoryNames(), QStringList{"Komedija"});
        QCOMPARE(itemNames(), QStringList{"Smijeh"});
        ProviderRecord left; // as the history row asks about a movie it kept
        left["stream_id"] = 31;
        left["category_id"] = "1";
        QVERIFY(browser->hides(left));

        // The PIN entered: what was learned goes with the lock.
        QVERIFY(await(lock->unlock("1234")));
        browser->show(await(browser->load(Start::CategoriesFirst)));
        QCOMPARE(categoryNames(), (QStringList{"Akcija", "Komedija", "XXX Filmovi"}));
        QCOMPARE(itemNames().size(), 3);
    }

    // An answer asked for before the lock closed was made under the old lock: it shows nothing
    // of what the lock now hides, nor ends the busy state of the load that followed.
    void anAnswerAskedBeforeTheLockClosedShowsNothing_data() {
        QTest::addColumn<bool>("firstLoad");
        QTest::newRow("a choice's items") << false;
        QTest::newRow("a first load") << true;
    }
    void anAnswerAskedBeforeTheLockClosedShowsNothing() {
        QFETCH(bool, firstLoad);
        makeBrowser();
        QCOMPARE(categoryNames().size(), 3);
        std::optional<QCoro::Task<CategoryBrowser::Answer>> load;
        std::optional<QCoro::Task<CategoryBrowser::End>> choice;
        if (firstLoad) {
            provider->on("get_vod_categories", held(categories));
            load.emplace(browser->load(Start::CategoriesFirst));
        } else {
            provider->on("get_vod_streams?category_id=5", held(adult));
            choice.emplace(browser->loadItems(browser->choose("5")));
        }
        QTRY_COMPARE(provider->pending(), 1);

        QVERIFY(await(lock->setPin("1234", "1234")));
        QVERIFY(!browser->selectedCategoryId());
        QCOMPARE(categoryNames(), QStringList());
        QCOMPARE(itemNames(), QStringList());
        provider->release();
        const CategoryBrowser::End end =
            firstLoad ? browser->show(await(std::move(*load))) : await(std::move(*choice));
        QVERIFY(!end.latest);
        QCOMPARE(categoryNames(), QStringList());
        QCOMPARE(itemNames(), QStringList());
    }
};

QTEST_MAIN(TestCategoryBrowser)
#include "tst_category_browser.moc"
