#pragma once

#include <QString>

// The one maker of test media, for the tests, the demo provider and the benchmarks: short
// clips made with ffmpeg from its test picture and tones, once per path.
namespace MediaMaker {

struct Clip {
    QString size = QStringLiteral("320x240");
    double seconds = 4;
    int keyframeEvery = 25; // frames (25 per second)
    int kbps = 0;           // 0: the encoder's own rate
    QString preset = QStringLiteral("ultrafast");
    int audioTracks = 2;                       // 1: one tone; 2: "English" and "Deutsch"
    QString embeddedSubtitle;                  // an SRT file carried as track "English"
    QString format = QStringLiteral("mpegts"); // or "matroska", "mp4"
};

// Makes `path` unless it exists already; false when ffmpeg fails (its words in `error`).
bool make(const QString& path, const Clip& clip, QString* error = nullptr);
// A single-coloured picture ("0x1565C0") of `size` ("96x96").
bool picture(const QString& path, const QString& colour, const QString& size,
             QString* error = nullptr);

} // namespace MediaMaker
