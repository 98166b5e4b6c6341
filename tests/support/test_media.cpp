#include "test_media.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

QString folder() {
    const QString dir = QStringLiteral(ZELVO_TEST_MEDIA_DIR);
    QDir().mkpath(dir);
    return dir;
}

void write(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

QString make(const QString& name, const QStringList& args) {
    const QString path = folder() + u'/' + name;
    if (QFile::exists(path))
        return path;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} +
                                               args + QStringList{path + ".part"});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        qFatal("ffmpeg failed for %s: %s", qPrintable(name), ffmpeg.readAll().constData());
    QFile::rename(path + ".part", path);
    return path;
}

const QStringList picture{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25"};
const QStringList tones{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
                        "-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000"};
const QStringList h264{"-c:v", "libx264", "-preset",  "ultrafast",
                       "-g",   "25",      "-pix_fmt", "yuv420p"};
const QStringList twoAudio{"-map",
                           "0:v",
                           "-map",
                           "1:a",
                           "-map",
                           "2:a",
                           "-c:a",
                           "aac",
                           "-metadata:s:a:0",
                           "title=English",
                           "-metadata:s:a:0",
                           "language=eng",
                           "-metadata:s:a:1",
                           "title=Deutsch",
                           "-metadata:s:a:1",
                           "language=deu"};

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
    return make("two-audio.ts", picture + tones + QStringList{"-t", "4"} + twoAudio + h264 +
                                    QStringList{"-f", "mpegts"});
}

QString TestMedia::embeddedSubtitleMkv() {
    // One event per second rather than one long event: a track chosen during playback gets its
    // text from the next event read, and the engine may never re-read one that already began.
    QByteArray events;
    for (int second = 0; second < 20; ++second)
        events += QStringLiteral("%1\n00:00:%2,%3 --> 00:00:%4,000\nEmbedded English line\n\n")
                      .arg(second + 1)
                      .arg(second, 2, 10, QChar(u'0'))
                      .arg(second == 0 ? "100" : "000")
                      .arg(second + 1, 2, 10, QChar(u'0'))
                      .toUtf8();
    const QString srt = folder() + "/embedded.srt";
    write(srt, events);
    return make("movie-with-subtitles.mkv",
                picture + tones + QStringList{"-i", srt, "-t", "20"} + twoAudio +
                    QStringList{"-map", "3:s", "-c:s", "srt", "-metadata:s:s:0", "title=English",
                                "-metadata:s:s:0", "language=eng"} +
                    h264 + QStringList{"-f", "matroska"});
}
