#pragma once

#include <QList>
#include <QString>

// The subtitle languages a user may prefer, and whether a track is in one of them. Tracks name
// their language as engines and providers write it: a code of two or three letters (ISO 639-1,
// 639-2/B or /T, with a region after it or not) or a name, in English or in the language itself,
// often with more after it ("English (SDH)", "Hrvatski titlovi").

struct SubtitleLanguage {
    QString code;  // as stored: "auto", "en", "bcs", "de", "sl"
    QString label; // as the settings page shows it
};

// The choices in the settings page's order; "auto" first.
const QList<SubtitleLanguage>& subtitleLanguages();

// Whether a track whose language field is `language` and whose title or label is `title` is in
// the preferred language `code`. "auto" and unknown codes match nothing. Bosnian, Croatian and
// Serbian are one choice.
bool subtitleLanguageMatches(const QString& code, const QString& language, const QString& title);
