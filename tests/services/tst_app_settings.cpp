/*
 * Checks that settings survive in a preference file and that interface texts resolve for a
 * language and key. Settings tests build an AppSettings over the one PreferenceStore that init()
 * remakes on a deleted prefs.ini, so no value passes from one test to the next. The text tests use
 * no store and call free functions directly.
 */
#include "app_settings.h"
#include "await.h"
#include "preference_store.h"

#include <QTemporaryDir>
#include <QTest>

class TestAppSettings : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs;

private slots:
    void init() {
        // The file must go before the new store is made, or that store would load what the
        // previous test wrote.
        QFile::remove(dir.filePath("prefs.ini"));
        prefs = std::make_unique<PreferenceStore>(dir.filePath("prefs.ini"));
    }

    void booleansDefaultToOnAndRevertWhenRemoved() {
        AppSettings settings(prefs.get());
        for (const char* name : {"autoplay", "resume", "hardware", "subtitles", "clock"})
            QVERIFY(await(settings.boolean(name)));
        await(settings.setBoolean("clock", false));
        QVERIFY(!await(settings.boolean("clock")));
        QVERIFY(await(settings.boolean("resume")));
        // Another instance and a fresh load of the file see the same value.
        QVERIFY(!await(AppSettings(prefs.get()).boolean("clock")));
        // AppSettings takes the bare name, the file holds it under "zelvo.". Reading the raw entry
        // shows that false was really written, since value() does not fall back to a default.
        QVERIFY(!PreferenceStore(dir.filePath("prefs.ini")).boolean("zelvo.clock").value());
        // Removed beneath the settings object, so the default can only return if the object looks
        // at the store again.
        await(prefs->remove("zelvo.clock"));
        QVERIFY(await(settings.boolean("clock")));
    }

    void languageIsKeptAsStored() {
        AppSettings settings(prefs.get());
        QCOMPARE(await(settings.language()), QStringLiteral("en"));
        await(settings.setLanguage("de"));
        QCOMPARE(await(settings.language()), QStringLiteral("de"));
        // "fr" is not among the codes of zelvoLanguages(), yet it is kept; the fallback to English
        // happens in zelvoText().
        await(settings.setLanguage("fr"));
        QCOMPARE(await(settings.language()), QStringLiteral("fr"));
    }

    void zelvoText_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("de logout") << "de"
                                   << "logout"
                                   << "Abmelden";
        QTest::newRow("sl account") << "sl"
                                    << "account"
                                    << "Račun ZELVO IPTV";
        QTest::newRow("bs live") << "bs"
                                 << "live"
                                 << "TV uživo";
        QTest::newRow("it settings") << "it"
                                     << "settings"
                                     << "Impostazioni";
        QTest::newRow("en favorites") << "en"
                                      << "favorites"
                                      << "Favorites";
        QTest::newRow("unknown language") << "fr"
                                          << "series"
                                          << "Series";
        QTest::newRow("empty language") << ""
                                        << "language"
                                        << "Language";
        // A key without a text comes back unchanged, which languageList() relies on.
        QTest::newRow("unknown key") << "de"
                                     << "nothing"
                                     << "nothing";
    }
    void zelvoText() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The leading :: is needed, as this slot has the same name and would hide the free
        // function.
        QCOMPARE(::zelvoText(language, key), expected);
    }

    void languageList() {
        QStringList codes, names;
        for (const auto& l : zelvoLanguages()) {
            codes << l.code;
            names << l.name;
        }
        QCOMPARE(codes, (QStringList{"en", "bs", "de", "sl", "it"}));
        QCOMPARE(names[1], QStringLiteral("Bosanski / Hrvatski / Srpski"));
        QCOMPARE(names[3], QStringLiteral("Slovenščina"));
        // An untranslated "logout" would come back as the key itself, so a different answer proves
        // each listed language has a text.
        for (const auto& code : codes)
            QVERIFY(::zelvoText(code, "logout") != u"logout");
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_app_settings.moc"
