/*
 * Each function puts one file into a shared folder, under a fixed name, and returns its path.
 * Subtitle texts are written afresh on every call, while clips go through MediaMaker with a Clip
 * describing what is wanted.
 */
#include "test_media.h"

#include "media_maker.h"

#include <QDir>
#include <QFile>

namespace {

QString folder() {
    const QString dir = QStringLiteral(ZELVO_TEST_MEDIA_DIR);
    QDir().mkpath(dir);
    return dir;
}

// Opening with WriteOnly empties an existing file, so a repeated call replaces the text instead of
// adding to it.
void write(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

QString made(const QString& name, const MediaMaker::Clip& clip) {
    const QString path = folder() + u'/' + name;
    QString error;
    // qFatal ends the whole test process, so a caller only gets a path that MediaMaker reported as
    // made.
    if (!MediaMaker::make(path, clip, &error))
        qFatal("ffmpeg failed for %s: %s", qPrintable(name), qPrintable(error));
    return path;
}

} // namespace

QString TestMedia::providerSrt() {
    const QString path = folder() + "/provider.srt";
    write(path, "1\n00:00:00,200 --> 00:00:30,000\nProvider line one\n");
    return path;
}

QString TestMedia::providerVtt() {
    const QString path = folder() + "/provider.vtt";
    write(path, "WEBVTT\n\n00:00:00.200 --> 00:00:30.000\nProvider VTT line\n");
    return path;
}

QString TestMedia::twoAudioTs() {
    // The empty Clip takes its defaults, so changing those changes this file.
    return made("two-audio.ts", {});
}

QString TestMedia::longLiveTs() {
    MediaMaker::Clip clip;
    clip.size = QStringLiteral("160x120");
    clip.seconds = 90;
    clip.audioTracks = 1;
    clip.kbps = 150;
    return made("long-live.ts", clip);
}

QString TestMedia::embeddedSubtitleMkv() {
    // One event per second rather than one long event: a track chosen during playback gets its
    // text from the next event read, and the engine may never re-read one that already began.
    QByteArray events;
    // Second 0 gives cue 1, 00:00:00,100 to 00:00:01,000; second 19 gives cue 20, 00:00:19,000 to
    // 00:00:20,000. The minutes are fixed at 00, so the end second must stay below 60.
    for (int second = 0; second < 20; ++second)
        events += QStringLiteral("%1\n00:00:%2,%3 --> 00:00:%4,000\nEmbedded English line\n\n")
                      .arg(second + 1)
                      .arg(second, 2, 10, QChar(u'0'))
                      .arg(second == 0 ? "100" : "000")
                      .arg(second + 1, 2, 10, QChar(u'0'))
                      .toUtf8();
    const QString srt = folder() + "/embedded.srt";
    write(srt, events);
    MediaMaker::Clip clip;
    // Matches the end of the last cue above; change both together.
    clip.seconds = 20;
    clip.embeddedSubtitle = srt;
    clip.format = QStringLiteral("matroska");
    return made("movie-with-subtitles.mkv", clip);
}
