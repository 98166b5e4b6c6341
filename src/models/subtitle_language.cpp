/*
 * Decides whether a subtitle track is in a preferred language by comparing its words with fixed
 * lists. subtitleLanguageMatches finds the lists for a code in table, then has matches try the
 * language field and, failing that, the title, each split by wordsOf. The lists are built on first
 * use and only read afterwards.
 */
#include "subtitle_language.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {
struct Names {
    QSet<QString> codes; // only trusted as a track's first word: "de" is also a Romance word
    QSet<QString> words; // a whole word anywhere in a title
};

// Entries must be single lower-case words of letters only, because wordsOf yields nothing else to
// compare them with.
const QHash<QString, Names>& table() {
    static const QHash<QString, Names> names = {
        {u"en"_s,
         {{u"en"_s, u"eng"_s}, {u"english"_s, u"englisch"_s, u"engleski"_s, u"angleški"_s}}},
        {u"bcs"_s,
         {{u"bs"_s, u"hr"_s, u"sr"_s, u"sh"_s, u"bos"_s, u"hrv"_s, u"srp"_s, u"scc"_s, u"scr"_s,
           u"cnr"_s},
          {u"bosnian"_s, u"croatian"_s, u"serbian"_s, u"montenegrin"_s, u"bosanski"_s,
           u"hrvatski"_s, u"srpski"_s, u"crnogorski"_s, u"српски"_s, u"serbo"_s, u"bcs"_s,
           u"bhs"_s}}},
        {u"de"_s,
         {{u"de"_s, u"deu"_s, u"ger"_s, u"gsw"_s},
          {u"german"_s, u"deutsch"_s, u"njemački"_s, u"nemački"_s, u"nemški"_s}}},
        {u"sl"_s,
         {{u"sl"_s, u"slv"_s},
          {u"slovenian"_s, u"slovene"_s, u"slovenski"_s, u"slovenščina"_s, u"slowenisch"_s}}},
    };
    return names;
}

QStringList wordsOf(const QString& text) {
    // Digits, hyphens and brackets all separate words: "en-US" gives "en" and "us", "English
    // (SDH)" gives "english" and "sdh".
    static const QRegularExpression notLetters(u"[^\\p{L}]+"_s);
    return text.toLower().split(notLetters, Qt::SkipEmptyParts);
}

bool matches(const Names& names, const QString& text) {
    const QStringList words = wordsOf(text);
    // A text without letters has no first word to read below.
    if (words.isEmpty())
        return false;
    // "de-AT" matches German by its first word; "Casa de papel" does not, as its "de" comes
    // second.
    if (names.codes.contains(words.first()))
        return true;
    for (const QString& word : words)
        if (names.words.contains(word))
            return true;
    return false;
}
} // namespace

const QList<SubtitleLanguage>& subtitleLanguages() {
    static const QList<SubtitleLanguage> languages = {
        {u"auto"_s, u"Auto"_s}, {u"en"_s, u"English"_s},   {u"bcs"_s, u"BCS"_s},
        {u"de"_s, u"German"_s}, {u"sl"_s, u"Slovenian"_s},
    };
    return languages;
}

bool subtitleLanguageMatches(const QString& code, const QString& language, const QString& title) {
    const auto names = table().constFind(code);
    if (names == table().constEnd())
        return false;
    return matches(*names, language) || matches(*names, title);
}
