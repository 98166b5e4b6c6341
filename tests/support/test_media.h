#pragma once

#include <QString>

// Short media made with ffmpeg the first time a test asks, kept in the build folder.
namespace TestMedia {
// 4 s MPEG-TS, H.264 + two AAC tracks titled "English" and "Deutsch".
QString twoAudioTs();
// 20 s Matroska with one embedded subtitle track titled "English" ("Embedded English line"
// throughout).
QString embeddedSubtitleMkv();
// A provider subtitle file: "Provider line one" from 0.2 s to 30 s.
QString providerSrt();
QString providerVtt();
} // namespace TestMedia
