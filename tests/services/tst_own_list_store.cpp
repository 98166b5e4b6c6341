/*
 * Puts the user's own lists through a real SQLite file in a temporary folder and checks what a
 * later reader gets back. Changes go in through OwnListStore::update, whose callback edits the
 * lists in place and returns true; await runs each task to its end and passes on its failure as an
 * exception. The rematching and JSON tests use OwnLists alone, without a store. A second store on
 * the same path stands for the next run, and a separate process stands for another running copy.
 * The folder is shared by all tests and emptied before each of them.
 */
#include "await.h"
#include "own_list_store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// The inner braces are the item (id, guide id, name), the last value is the missing flag. With an
// empty epg a rematch has only the name to go by.
OwnEntry channel(const QString& id, const QString& epg, const QString& name) {
    return {{id, epg, name}, false};
}

// Appends without looking for the same id, so a favourite added twice is listed twice. It returns
// true in every case, which lets it end an update callback.
bool addFavorite(OwnLists& lists, const OwnEntry& entry) {
    lists.favorites.append(entry);
    return true;
}
} // namespace

// The user's own lists: kept per account, changed whole, found again after the provider
// renumbers, and never written over when what is stored cannot be read.
class TestOwnListStore : public QObject {
    Q_OBJECT
    // A folder as a user's can be named: spaces and letters outside ASCII.
    QTemporaryDir dir{QDir::tempPath() + u"/Zoë Ünal lists-XXXXXX"_s};
    QString path() const { return dir.filePath(u"lists.sqlite"_s); }

private slots:
    // Removes every file, not just lists.sqlite, so that anything left beside the database goes
    // too.
    void init() {
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
    }

    void listsAreKeptPerAccountAndChangesAllSurvive() {
        OwnLists made;
        made.favorites = {channel(u"7"_s, u"sport1.de"_s, u"Sport 1"_s)};
        made.groups = {{u"Kids"_s, {channel(u"9"_s, {}, u"Toons"_s)}}};
        made.hiddenChannels = {channel(u"12"_s, {}, u"Shop 24"_s)};
        made.hiddenCategories[u"movie"_s] = {channel(u"3"_s, {}, u"XX | Adult"_s)};
        made.categoryOrder[u"live"_s] = {channel(u"5"_s, {}, u"News"_s),
                                         channel(u"2"_s, {}, u"Sport"_s)};
        made.sorts[u"live:5"_s] = u"name"_s;
        {
            // The block destroys this store before the file is opened again below, so what the
            // next store reads has to come from the disk.
            OwnListStore store(path());
            await(store.update(u"anna@tv.example"_s, [made](OwnLists& lists) {
                lists = made;
                return true;
            }));
            // Two changes begun at once: the second starts from what the first stored.
            auto first = store.update(u"anna@tv.example"_s, [](OwnLists& lists) {
                return addFavorite(lists, channel(u"8"_s, {}, u"Sport 2"_s));
            });
            auto second = store.update(u"anna@tv.example"_s, [](OwnLists& lists) {
                return addFavorite(lists, channel(u"10"_s, {}, u"Film 1"_s));
            });
            await(std::move(first));
            // Sport 1 from made, then Sport 2 and Film 1, makes 3. A second change that started
            // from the lists as they were before the first would end with 2.
            QCOMPARE(await(std::move(second)).favorites.size(), 3);
        }
        OwnListStore again(path());
        OwnLists read = await(again.read(u"anna@tv.example"_s));
        QCOMPARE(read.favorites.size(), 3);
        // Cutting the favourites back to the first entry takes off the two additions, so all the
        // other lists can be compared with made in one step. It relies on additions standing after
        // what was there.
        read.favorites.resize(1);
        QCOMPARE(read, made);
        // An account with nothing stored reads as empty lists, not as a failure and not as the
        // other account's lists.
        QCOMPARE(await(again.read(u"ben@tv.example"_s)), OwnLists{});
    }

    // All ids new, one renamed with its guide id kept, one gone: each list keeps its entries,
    // under the new ids, and the gone one is marked until it is offered again.
    void aRenumberedListIsMatchedAgain() {
        OwnLists lists;
        lists.favorites = {channel(u"7"_s, u"sport1.de"_s, u"Sport 1"_s),
                           channel(u"8"_s, {}, u"Kino HD"_s), channel(u"9"_s, {}, u"Shop"_s)};
        lists.groups = {{u"Films"_s, {channel(u"8"_s, {}, u"Kino HD"_s)}}};
        lists.hiddenChannels = {channel(u"9"_s, {}, u"Shop"_s)};
        // Sport 1 is found by its guide id although its name changed. Kino HD has no guide id and
        // is found by name, where case and the raised letters make no difference. Shop is not
        // offered at all.
        const QList<ItemIdentity> renumbered = {{u"107"_s, u"sport1.de"_s, u"Sport One"_s},
                                                {u"108"_s, {}, u"KINO ᴴᴰ"_s}};
        QVERIFY(lists.rematchChannels(renumbered));
        // The order stays, and a matched entry takes over the whole new identity, name included.
        // Shop keeps its old id 9 and gets the missing flag.
        QCOMPARE(lists.favorites, (QList<OwnEntry>{{renumbered[0], false},
                                                   {renumbered[1], false},
                                                   {{u"9"_s, {}, u"Shop"_s}, true}}));
        QCOMPARE(lists.groups[0].channels, (QList<OwnEntry>{{renumbered[1], false}}));
        QVERIFY(lists.hiddenChannels[0].missing);
        QVERIFY(!lists.rematchChannels(renumbered)); // nothing new to change

        const QList<ItemIdentity> back = {{u"109"_s, {}, u"Shop"_s}};
        // Shop is offered again under 109, so its entry takes the new id and loses the mark.
        QVERIFY(lists.rematchChannels(back));
        QCOMPARE(lists.hiddenChannels, (QList<OwnEntry>{{back[0], false}}));

        OwnLists categories;
        categories.categoryOrder[u"live"_s] = {channel(u"5"_s, {}, u"News"_s)};
        QVERIFY(categories.rematchCategories(u"live"_s, {{u"50"_s, {}, u"NEWS"_s}}));
        QCOMPARE(categories.categoryOrder[u"live"_s][0].item.id, u"50"_s);
        // Categories are matched within one kind. Nothing is stored for movies here, so the same
        // offer changes nothing and the result is false.
        QVERIFY(!categories.rematchCategories(u"movie"_s, {{u"50"_s, {}, u"NEWS"_s}}));
    }

    // Two running copies of the program, each with its own store over the one file: neither loses
    // the other's changes.
    void twoRunningCopiesKeepEachOthersChanges() {
        // Runs the helper program to its end, so its change is in the file before the next step
        // begins. The helper toggles: an id that is absent is added, one that is present is
        // removed.
        const auto theirs = [this](const char* id) {
            QCOMPARE(QProcess::execute(QStringLiteral(ZELVO_TOGGLE_FAVORITE),
                                       {path(), u"anna@tv.example"_s, QString::fromLatin1(id)}),
                     0);
        };
        const auto ids = [](const OwnLists& lists) {
            QStringList list;
            for (const OwnEntry& entry : lists.favorites)
                list.append(entry.item.id);
            return list;
        };
        // This one store stays open through all steps. If it built on lists remembered from its
        // own last change, the other process's work would be lost here.
        OwnListStore mine(path());
        const auto add = [&](const QString& id) {
            return await(mine.update(u"anna@tv.example"_s, [id](OwnLists& lists) {
                return addFavorite(lists, channel(id, {}, id));
            }));
        };
        add(u"1"_s);
        theirs("2");
        QCOMPARE(ids(add(u"3"_s)), (QStringList{"1", "2", "3"}));
        // 1 is a favourite by now, so the toggle removes it. Adding 4 must then give 2, 3, 4 and
        // not bring 1 back.
        theirs("1");
        QCOMPARE(ids(add(u"4"_s)), (QStringList{"2", "3", "4"}));
    }

    void listsThatCannotBeReadAreNeverWrittenOver() {
        {
            OwnListStore store(path());
            await(store.update(u"anna@tv.example"_s, [](OwnLists& lists) {
                return addFavorite(lists, channel(u"7"_s, {}, u"Sport 1"_s));
            }));
        }
        // Spoils the row through SQLite itself, after the store above is gone. The new text is
        // still valid JSON, but favorites is a number, so the failure has to come from checking
        // the form.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "UPDATE lists SET data = '{\"favorites\": 5}'", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
        sqlite3_close(db);

        OwnListStore store(path());
        QVERIFY_THROWS_EXCEPTION(OwnListFailure, await(store.read(u"anna@tv.example"_s)));
        bool changed = false;
        // The update has to fail while reading, before the callback runs; a callback that was
        // given empty lists would have its result stored over the row.
        QVERIFY_THROWS_EXCEPTION(OwnListFailure,
                                 await(store.update(u"anna@tv.example"_s, [&](OwnLists& lists) {
                                     changed = true;
                                     return addFavorite(lists, channel(u"8"_s, {}, u"Sport 2"_s));
                                 })));
        QVERIFY(!changed);
        db = nullptr;
        QCOMPARE(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt* row = nullptr;
        sqlite3_prepare_v2(db, "SELECT data FROM lists", -1, &row, nullptr);
        QCOMPARE(sqlite3_step(row), SQLITE_ROW);
        // Compares the stored bytes and not their meaning, so a rewrite with other spacing would
        // show as well. The text belongs to the statement, and QByteArray copies it before the
        // finalize.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(row, 0))),
                 QByteArray("{\"favorites\": 5}"));
        sqlite3_finalize(row);
        sqlite3_close(db);
    }

    // A new row must be valid JSON with an object at the top: text that cannot be parsed becomes a
    // null document, whose object() is empty, and the row would then test something else.
    void formsThatAreNotListsAreRefused_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("a list that is not one") << QByteArray(R"({"favorites": {}})");
        QTest::newRow("an entry without an id") << QByteArray(R"({"favorites": [{"name": "A"}]})");
        QTest::newRow("an id that is a number")
            << QByteArray(R"({"hiddenChannels": [{"id": 7, "name": "A"}]})");
        QTest::newRow("groups that are not a list") << QByteArray(R"({"groups": "Kids"})");
        QTest::newRow("a group without a name") << QByteArray(R"({"groups": [{"channels": []}]})");
        QTest::newRow("kinds that are a list") << QByteArray(R"({"categoryOrder": []})");
    }
    void formsThatAreNotListsAreRefused() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(OwnListFailure,
                                 OwnLists::fromJson(QJsonDocument::fromJson(json).object()));
    }
};

QTEST_GUILESS_MAIN(TestOwnListStore)
#include "tst_own_list_store.moc"
