/*
 * Checks that FavoriteStore reads the zelvo.favorites list in order and without repeats, from
 * lists written through PreferenceStore to a file that each test starts without.
 */
#include "await.h"
#include "favorite_store.h"
#include "preference_store.h"

#include <QTemporaryDir>
#include <QTest>

class TestFavoriteStore : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed before the directory is removed.
    std::unique_ptr<PreferenceStore> prefs;

    QString file() const { return dir.filePath("prefs.ini"); }

private slots:
    void init() {
        QFile::remove(file());
        prefs = std::make_unique<PreferenceStore>(file());
    }

    void readsWhatWasStored() {
        QCOMPARE(await(FavoriteStore(prefs.get()).read()), QStringList());
        await(prefs->setTextList("zelvo.favorites", {"live:2", "live:3", "live:1"}));
        // A fresh load of the file reads the same list, in its order.
        PreferenceStore reloaded(file());
        QCOMPARE(await(FavoriteStore(&reloaded).read()),
                 (QStringList{"live:2", "live:3", "live:1"}));
    }

    void storedDuplicatesCountOnceAtTheirFirstPlace() {
        // The live:1 at index 2 is dropped and the one at index 0 stays, so four entries read as
        // three.
        await(prefs->setTextList("zelvo.favorites", {"live:1", "live:2", "live:1", "live:3"}));
        FavoriteStore store(prefs.get());
        QCOMPARE(await(store.read()), (QStringList{"live:1", "live:2", "live:3"}));
    }

    void keysWithListSeparatorsSurvive() {
        const QStringList odd{"live:a,b", "live: x ", "live:\"q\"", "live:"};
        await(prefs->setTextList("zelvo.favorites", odd));
        // A second store on the same path has to get the keys back from the file, with comma,
        // outer spaces, quotes and the empty tail intact.
        PreferenceStore reloaded(file());
        QCOMPARE(await(FavoriteStore(&reloaded).read()), odd);
    }
};

QTEST_GUILESS_MAIN(TestFavoriteStore)
#include "tst_favorite_store.moc"
