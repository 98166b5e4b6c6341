/*
 * Tables of a preferred language, a track's language field and its title, each with the answer
 * subtitleLanguageMatches must give. Either field is enough for a match, so many rows leave one of
 * them empty to test the other alone. The later rows guard against matches that are too loose,
 * such as a code found inside a word.
 */
#include "subtitle_language.h"

#include <QTest>

// Tracks as engines and providers name them: a code in a language field, a name in a title.
class TestSubtitleLanguage : public QObject {
    Q_OBJECT

private slots:
    void matching_data() {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("matches");
        QTest::newRow("two letters") << "en"
                                     << "en"
                                     << "" << true;
        QTest::newRow("three letters") << "en"
                                       << "eng"
                                       << "" << true;
        // Only the part before the hyphen names the language; the region must not prevent the
        // match.
        QTest::newRow("with a region") << "en"
                                       << "en-US"
                                       << "" << true;
        // Case is ignored and the three-letter code belongs to the two-letter choice: SLV counts
        // as sl.
        QTest::newRow("upper case") << "sl"
                                    << "SLV"
                                    << "" << true;
        QTest::newRow("name in the title") << "en"
                                           << ""
                                           << "English" << true;
        QTest::newRow("name with more after it") << "en"
                                                 << ""
                                                 << "English (SDH)" << true;
        // A language name may stand after other words, here after "2 -", unlike a code, which must
        // come first.
        QTest::newRow("name after a number") << "de"
                                             << ""
                                             << "2 - Deutsch" << true;
        // German has two three-letter codes, ger and deu. With the language field empty, the code
        // is recognised from the title.
        QTest::newRow("code as the title") << "de"
                                           << ""
                                           << "ger" << true;
        // The choice bcs stands for Bosnian, Croatian and Serbian together, so a track in one of
        // the three satisfies it, whichever code or name it carries.
        QTest::newRow("Bosnian") << "bcs"
                                 << "bos"
                                 << "" << true;
        QTest::newRow("Croatian") << "bcs"
                                  << "hrv"
                                  << "" << true;
        QTest::newRow("Serbian, old code") << "bcs"
                                           << "scc"
                                           << "" << true;
        QTest::newRow("Serbian, terminology code") << "bcs"
                                                   << "srp"
                                                   << "" << true;
        QTest::newRow("Croatian in its own name") << "bcs"
                                                  << ""
                                                  << "Hrvatski titlovi" << true;
        // The name is written in Cyrillic letters, so a list of Latin spellings alone would miss
        // it.
        QTest::newRow("Serbian in Cyrillic") << "bcs"
                                             << ""
                                             << "Српски" << true;
        QTest::newRow("Slovenian in its own name") << "sl"
                                                   << ""
                                                   << "Slovenščina" << true;
        QTest::newRow("another language") << "de"
                                          << "eng"
                                          << "English" << false;
        // The word begins with "en", so codes have to be compared with whole words and not with
        // the start of the title.
        QTest::newRow("a code inside a word is none") << "en"
                                                      << ""
                                                      << "Entertainment" << false;
        // "de" is also a word of several languages: a code counts only as the first word.
        QTest::newRow("code later in a title") << "de"
                                               << ""
                                               << "Subtítulos de España" << false;
        // The code slk also begins with "sl". Cutting three-letter codes down to two letters would
        // wrongly accept this track.
        QTest::newRow("Slovenian is not Slovak") << "sl"
                                                 << "slk"
                                                 << "Slovak" << false;
        // Every text contains the empty text, so empty fields need care in a search by substring:
        // they must give no match.
        QTest::newRow("nothing named") << "en"
                                       << ""
                                       << "" << false;
        QTest::newRow("auto matches nothing") << "auto"
                                              << "en"
                                              << "English" << false;
        // Equal codes are not enough: the choice itself must be one the function knows, so "fr"
        // against "fr" is false.
        QTest::newRow("an unknown choice matches nothing") << "fr"
                                                           << "fr"
                                                           << "" << false;
    }
    void matching() {
        QFETCH(QString, preferred);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(bool, matches);
        // All three arguments are QStrings, so swapping language and title would still compile and
        // only show up as failing rows.
        QCOMPARE(subtitleLanguageMatches(preferred, language, title), matches);
    }
};

QTEST_GUILESS_MAIN(TestSubtitleLanguage)
#include "tst_subtitle_language.moc"
