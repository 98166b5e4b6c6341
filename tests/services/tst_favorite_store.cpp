/*
 * Checks the list of favourite keys: its order, its storage in the preference file and its
 * behaviour when several writers change it. Each toggle adds a missing key at the end or removes a
 * present one, and returns the resulting list. Tests compare that result with what a second
 * PreferenceStore loads from the same file, because the first one could answer from memory.
 */
#include "await.h"
#include "favorite_store.h"
#include "preference_store.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestFavoriteStore : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs;

    QString file() const { return dir.filePath("prefs.ini"); }

private slots:
    void init() {
        QFile::remove(file());
        prefs = std::make_unique<PreferenceStore>(file());
    }

    void toggleKeepsOrderOfAdding() {
        FavoriteStore store(prefs.get());
        QCOMPARE(await(store.read()), QStringList());
        QCOMPARE(await(store.toggle("live:1")), (QStringList{"live:1"}));
        QCOMPARE(await(store.toggle("live:2")), (QStringList{"live:1", "live:2"}));
        QCOMPARE(await(store.toggle("live:3")), (QStringList{"live:1", "live:2", "live:3"}));
        // Removed, then back at the end rather than at its old place.
        QCOMPARE(await(store.toggle("live:1")), (QStringList{"live:2", "live:3"}));
        QCOMPARE(await(store.toggle("live:1")), (QStringList{"live:2", "live:3", "live:1"}));
        // Stored lastingly: a fresh load of the file reads the same set.
        PreferenceStore reloaded(file());
        QCOMPARE(await(FavoriteStore(&reloaded).read()),
                 (QStringList{"live:2", "live:3", "live:1"}));
    }

    void removingTheLastKeepsAnEmptyList() {
        FavoriteStore store(prefs.get());
        await(store.toggle("live:9"));
        PreferenceStore one(file());
        QCOMPARE(await(FavoriteStore(&one).read()), QStringList{"live:9"});
        QCOMPARE(await(store.toggle("live:9")), QStringList());
        // An emptied list stays as an entry without items, which differs from a missing entry:
        // textList() gives a value here, and the fresh load below must agree.
        QVERIFY(prefs->textList("zelvo.favorites").has_value());
        QCOMPARE(await(store.read()), QStringList());
        QCOMPARE(PreferenceStore(file()).textList("zelvo.favorites"), std::optional(QStringList()));
    }

    void storedDuplicatesCountOnceAtTheirFirstPlace() {
        await(prefs->setTextList("zelvo.favorites", {"live:1", "live:2", "live:1", "live:3"}));
        FavoriteStore store(prefs.get());
        QCOMPARE(await(store.read()), (QStringList{"live:1", "live:2", "live:3"}));
        // From the stored 1, 2, 1, 3 the reading is 1, 2, 3, so taking out 2 leaves 1, 3 with the
        // repeated 1 gone as well.
        QCOMPARE(await(store.toggle("live:2")), (QStringList{"live:1", "live:3"}));
    }

    void togglesStartFromTheStoredList() {
        FavoriteStore a(prefs.get()), b(prefs.get());
        // Both toggles are called before either is awaited. If each worked from a list read too
        // early, the second would return "live:2" alone.
        auto first = a.toggle("live:1");
        auto second = b.toggle("live:2");
        await(std::move(first));
        QCOMPARE(await(std::move(second)), (QStringList{"live:1", "live:2"}));
        // After a clear of everything, a toggle starts from nothing, whatever a page held.
        await(prefs->clear());
        QCOMPARE(await(a.toggle("live:5")), (QStringList{"live:5"}));
    }

    // Two running copies of the program, each with the file loaded: neither loses the other's
    // toggles.
    void twoRunningCopiesKeepEachOthersToggles() {
        FavoriteStore mine(prefs.get());
        const auto theirs = [this](const char* key) {
            // execute() waits for the helper process to end, so its change is in the file before
            // the next toggle here. A failed comparison leaves only this lambda; the test is
            // marked as failed but runs on.
            QCOMPARE(QProcess::execute(QStringLiteral(ZELVO_TOGGLE_FAVORITE),
                                       {file(), QString::fromLatin1(key)}),
                     0);
        };
        await(mine.toggle("live:1"));
        theirs("live:2");
        // The store here loaded the file before "live:2" was written by the other process, so the
        // toggle must take in the file's current state.
        QCOMPARE(await(mine.toggle("live:3")), (QStringList{"live:1", "live:2", "live:3"}));
        theirs("live:1");
        // "live:1" was removed by the other process and must not return from the list this one
        // still remembers.
        QCOMPARE(await(mine.toggle("live:4")), (QStringList{"live:2", "live:3", "live:4"}));
    }

    void keysWithListSeparatorsSurvive() {
        FavoriteStore store(prefs.get());
        // A comma, outer spaces, quotes and an empty rest after the colon: each could be split,
        // trimmed or lost on the way through the file.
        const QStringList odd{"live:a,b", "live: x ", "live:\"q\"", "live:"};
        for (const auto& k : odd)
            await(store.toggle(k));
        PreferenceStore reloaded(file());
        QCOMPARE(await(FavoriteStore(&reloaded).read()), odd);
    }
};

QTEST_GUILESS_MAIN(TestFavoriteStore)
#include "tst_favorite_store.moc"
