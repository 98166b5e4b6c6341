/*
 * Exercises a key-value settings store kept in an INI file, against real files in a temporary
 * folder. Tests write through a store, or lay the file down by hand, and then read it back, often
 * through a second store on the same path. Setters, removal and clearing are awaited before their
 * effect is checked. Write failures are provoked by putting a folder where the file belongs, and
 * must surface as StorageFailure.
 */
#include "await.h"
#include "failures.h"
#include "preference_store.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// One temporary folder serves the whole run, so each test keeps to file names of its own; a reused
// name would bring in another test's values.
class TestPreferenceStore : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void valuesKeepTheirKind() {
        const QString file = dir.filePath("kinds.ini");
        {
            // This store is gone before the next one opens the file, so the values read below do
            // not rest on its state.
            PreferenceStore prefs(file);
            QVERIFY(!prefs.text("zelvo.username"));
            QVERIFY(!prefs.boolean("zelvo.clock"));
            QVERIFY(!prefs.textList("zelvo.favorites"));
            await(prefs.setText("zelvo.username", " ž user "));
            await(prefs.setText("zelvo.empty", ""));
            await(prefs.setBoolean("zelvo.clock", false));
            await(prefs.setTextList("zelvo.favorites", {}));
        }
        PreferenceStore prefs(file);
        QCOMPARE(prefs.text("zelvo.username"), QStringLiteral(" ž user "));
        QCOMPARE(prefs.text("zelvo.empty"), QString(""));
        // A stored false, like the empty text and the empty list, must stay distinct from a key
        // that was never set.
        QCOMPARE(prefs.boolean("zelvo.clock"), false);
        QCOMPARE(prefs.textList("zelvo.favorites"), QStringList());
        await(prefs.remove("zelvo.username"));
        QVERIFY(!prefs.text("zelvo.username"));
        await(prefs.clear());
        // A fresh store on the same path shows that the clearing reached the file, not just the
        // object that did it.
        QVERIFY(!PreferenceStore(file).boolean("zelvo.clock"));
    }

    void foreignValuesReadAsAbsent() {
        const QString file = dir.filePath("foreign.ini");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The doubled backslashes put escape sequences into the file as text, for QSettings to
        // decode. The unquoted comma in the last value makes it a list.
        f.write("[General]\nzelvo.clock=maybe\nzelvo.autoplay=false\n"
                "zelvo.username=@ByteArray(raw)\nzelvo.language=@Variant(\\0\\0\\0\\x7f)\n"
                "zelvo.favorites=@Variant(\\0\\0\\0\\x2)\nzelvo.other=a, b\n");
        f.close();
        PreferenceStore prefs(file);
        QVERIFY(!prefs.boolean("zelvo.clock"));
        QCOMPARE(prefs.boolean("zelvo.autoplay"), false);
        QVERIFY(!prefs.text("zelvo.username"));
        QVERIFY(!prefs.text("zelvo.language"));
        QVERIFY(!prefs.textList("zelvo.favorites"));
        QVERIFY(!prefs.text("zelvo.other")); // a list is no text
        QCOMPARE(prefs.textList("zelvo.other"), (QStringList{"a", "b"}));
    }

    void brokenFileIsKeptOnceWithoutThePassword() {
        const QString file = dir.filePath("broken.ini");
        // Neither of the last two lines has an equals sign, so neither reads as a key with a
        // value.
        const QByteArray broken("[General]\nzelvo.username=kept\nzelvo.password=old secret\n"
                                "\xFF\xFE[[[\nzelvo.x\n");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(broken);
        f.close();
        {
            PreferenceStore prefs(file);
            QCOMPARE(prefs.text("zelvo.username"),
                     QStringLiteral("kept")); // what could be read stays
            await(prefs.setBoolean("zelvo.clock", false));
        }
        PreferenceStore again(file); // a second start makes no second copy
        QCOMPARE(again.boolean("zelvo.clock"), false);
        QCOMPARE(again.text("zelvo.username"), QStringLiteral("kept"));
        // The dot in the pattern leaves out broken.ini itself, so only copies are counted.
        QCOMPARE(QDir(dir.path()).entryList({"broken.ini.*"}), QStringList{"broken.ini.broken"});
        QByteArray kept;
        {
            QFile copy(dir.filePath("broken.ini.broken")); // closed before the clear removes it
            QVERIFY(copy.open(QIODevice::ReadOnly));
            kept = copy.readAll();
        }
        QVERIFY(kept.contains("zelvo.username=kept"));
        QVERIFY(kept.contains("[[["));
        QVERIFY(!kept.contains("secret"));
        // Clearing takes the copy too: it holds the user name.
        await(again.clear());
        QCOMPARE(QDir(dir.path()).entryList({"broken.ini*"}), QStringList{"broken.ini"});
    }

    // QSettings reports only its first error: a failed write after a broken file must still
    // be seen.
    void aFailedWriteAfterABrokenFileIsSeen() {
        const QString file = dir.filePath("broken-then-blocked.ini");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\n\xFF\xFE[[[\n");
        f.close();
        PreferenceStore prefs(file);
        // The store has already met the broken content by now. The file must go first, because
        // mkpath cannot make a folder where a file stands.
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file)); // no write can succeed, even as root
        QVERIFY(failureOf<StorageFailure>(prefs.setText("zelvo.username", "x")));
    }

    void unwritableFileIsAStorageFailure() {
        // A folder where the file should be: no write can succeed, even as root.
        const QString blocked = dir.filePath("blocked.ini");
        QVERIFY(QDir().mkpath(blocked));
        PreferenceStore prefs(blocked);
        QVERIFY(failureOf<StorageFailure>(prefs.setText("zelvo.username", "x")));
    }

    // Many values in one write: all are stored (an invalid one removes its key), or, when the
    // file cannot be written, none, in the file and in what is read.
    void manyValuesAreStoredTogetherOrNotAtAll() {
        const QString file = dir.filePath("together.ini");
        {
            PreferenceStore prefs(file);
            await(prefs.setText("zelvo.language", "it"));
            await(prefs.setBoolean("zelvo.clock", true));
            // Covers a change, a removal and an addition at once: language goes from it to de,
            // clock disappears, autoplay appears as false.
            await(prefs.setAll({{"zelvo.language", QString("de")},
                                {"zelvo.clock", QVariant()},
                                {"zelvo.autoplay", false}}));
            QCOMPARE(prefs.text("zelvo.language"), QStringLiteral("de"));
        }
        PreferenceStore prefs(file);
        QCOMPARE(prefs.text("zelvo.language"), QStringLiteral("de"));
        QVERIFY(!prefs.boolean("zelvo.clock"));
        QCOMPARE(prefs.boolean("zelvo.autoplay"), false);

        QFile::remove(file);
        QVERIFY(QDir().mkpath(file)); // no write can succeed, even as root
        QVERIFY(failureOf<StorageFailure>(
            prefs.setAll({{"zelvo.language", QString("sl")}, {"zelvo.autoplay", QVariant()}})));
        // The refused batch would have turned de into sl and dropped autoplay; both still read as
        // before.
        QCOMPARE(prefs.text("zelvo.language"), QStringLiteral("de"));
        QCOMPARE(prefs.boolean("zelvo.autoplay"), false);
        QVERIFY(QFileInfo(file).isDir());
    }

    void sharedStoreIsOneForTheRun() {
        // Must come before the first obtain, so that QStandardPaths already answers with its test
        // locations.
        QStandardPaths::setTestModeEnabled(true);
        PreferenceStore* a = await(PreferenceStore::obtain());
        PreferenceStore* b = await(PreferenceStore::obtain());
        QCOMPARE(a, b);
        await(a->setText("zelvo.language", "it"));
        QCOMPARE(b->text("zelvo.language"), QStringLiteral("it"));
        PreferenceStore own(dir.filePath("own.ini"));
        // A store passed in is handed back itself, even though the shared one already exists.
        QCOMPARE(await(PreferenceStore::obtain(&own)), &own);
        // The shared store was obtained without a path from this test, so its value is cleared
        // here rather than left for a later run.
        await(a->clear());
    }
};

QTEST_GUILESS_MAIN(TestPreferenceStore)
#include "tst_preference_store.moc"
