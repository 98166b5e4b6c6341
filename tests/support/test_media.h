#pragma once

#include <QString>

// Short media made with ffmpeg the first time a test asks, kept in the build folder.
namespace TestMedia {
// 4 s MPEG-TS, H.264 + two AAC tracks titled "English" and "Deutsch".
QString twoAudioTs();
// 90 s MPEG-TS, small, one tone: a live channel whose times run on for a whole test (a short
// clip sent in a loop starts its times again at each round).
QString longLiveTs();
// 20 s Matroska with one embedded subtitle track titled "English" ("Embedded English line"
// throughout).
QString embeddedSubtitleMkv();
// A provider subtitle file: "Provider line one" from 0.2 s to 30 s.
QString providerSrt();
QString providerVtt();
} // namespace TestMedia
