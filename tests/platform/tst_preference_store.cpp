#include "await.h"
#include "failures.h"
#include "preference_store.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestPreferenceStore : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void valuesKeepTheirKind() {
        const QString file = dir.filePath("kinds.ini");
        {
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
        QCOMPARE(prefs.text("zelvo.username"), u" ž user "_qs);
        QCOMPARE(prefs.text("zelvo.empty"), QString(""));
        QCOMPARE(prefs.boolean("zelvo.clock"), false);
        QCOMPARE(prefs.textList("zelvo.favorites"), QStringList());
        await(prefs.remove("zelvo.username"));
        QVERIFY(!prefs.text("zelvo.username"));
        await(prefs.clear());
        QVERIFY(!PreferenceStore(file).boolean("zelvo.clock"));
    }

    void foreignValuesReadAsAbsent() {
        const QString file = dir.filePath("foreign.ini");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\nzelvo.clock=maybe\nzelvo.autoplay=false\n");
        f.close();
        PreferenceStore prefs(file);
        QVERIFY(!prefs.boolean("zelvo.clock"));
        QCOMPARE(prefs.boolean("zelvo.autoplay"), false);
    }

    void brokenFileIsKeptBeforeTheFirstWrite() {
        const QString file = dir.filePath("broken.ini");
        const QByteArray broken("[General]\nzelvo.username=kept\n\xFF\xFE[[[\nzelvo.x\n");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(broken);
        f.close();
        PreferenceStore prefs(file);
        await(prefs.setBoolean("zelvo.clock", false));
        QCOMPARE(prefs.boolean("zelvo.clock"), false);
        QCOMPARE(prefs.text("zelvo.username"), u"kept"_qs); // what could be read stays
        const QStringList copies = QDir(dir.path()).entryList({"broken.ini.broken-*"});
        QCOMPARE(copies.size(), 1);
        QFile copy(dir.filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), broken);
    }

    void unwritableFileIsAStorageFailure() {
        // A folder where the file should be: no write can succeed, even as root.
        const QString blocked = dir.filePath("blocked.ini");
        QVERIFY(QDir().mkpath(blocked));
        PreferenceStore prefs(blocked);
        QVERIFY(failureOf<StorageFailure>(prefs.setText("zelvo.username", "x")));
    }

    void sharedStoreIsOneForTheRun() {
        QStandardPaths::setTestModeEnabled(true);
        PreferenceStore* a = await(PreferenceStore::obtain());
        PreferenceStore* b = await(PreferenceStore::obtain());
        QCOMPARE(a, b);
        await(a->setText("zelvo.language", "it"));
        QCOMPARE(b->text("zelvo.language"), u"it"_qs);
        PreferenceStore own(dir.filePath("own.ini"));
        QCOMPARE(await(PreferenceStore::obtain(&own)), &own);
        await(a->clear());
    }
};

QTEST_GUILESS_MAIN(TestPreferenceStore)
#include "tst_preference_store.moc"
