/*
 * Builds ffmpeg command lines for synthetic clips and single-frame PNGs and runs them as a
 * blocking child process. Both public functions only assemble arguments; the shared helper adds
 * the common flags and the output name, and turns the exit state into a bool. An existing file is
 * returned as it is, whatever settings are asked for, so different settings need different paths.
 */
#include "media_maker.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace {

bool ffmpeg(const QStringList& args, const QString& path, QString* error) {
    if (QFile::exists(path))
        return true;
    QProcess p;
    // ffmpeg writes its messages to stderr; merging the channels lets readAll() below pick them up
    // for `error`.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Written beside, then renamed: a run that is stopped half-way leaves no broken clip.
    const QString part = path + QStringLiteral(".part");
    p.start(QStringLiteral("ffmpeg"),
            QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args + QStringList{part});
    // Waits at most 600000 ms, ten minutes; a failed start also ends up here as false.
    const bool ok =
        p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok) {
        if (error)
            *error = QString::fromLocal8Bit(p.readAll());
        QFile::remove(part);
        return false;
    }
    // QFile::rename does not overwrite, so a file that has appeared at `path` since the first
    // check must go.
    QFile::remove(path);
    return QFile::rename(part, path);
}

} // namespace

bool MediaMaker::make(const QString& path, const Clip& clip, QString* error) {
    QStringList args{"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=25").arg(clip.size),
                     "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"};
    if (clip.audioTracks > 1)
        args << "-f"
             << "lavfi"
             << "-i"
             << "sine=frequency=660:sample_rate=48000";
    // Input numbers follow the order of the -i options: 0 picture, 1 first tone, then the optional
    // second tone, then the subtitle. The -map options below rely on it.
    if (!clip.embeddedSubtitle.isEmpty())
        args << "-i" << clip.embeddedSubtitle;
    // The generated sources never end by themselves; -t after the inputs limits the output.
    args << "-t" << QString::number(clip.seconds) << "-map"
         << "0:v"
         << "-map"
         << "1:a";
    if (clip.audioTracks > 1)
        args << "-map"
             << "2:a";
    args << "-c:v"
         << "libx264"
         << "-preset" << clip.preset << "-g" << QString::number(clip.keyframeEvery) << "-pix_fmt"
         << "yuv420p";
    if (clip.kbps > 0) {
        const QString rate = QStringLiteral("%1k").arg(clip.kbps);
        args << "-b:v" << rate << "-maxrate" << rate << "-bufsize"
             << QStringLiteral("%1k").arg(clip.kbps * 2);
    }
    args << "-c:a"
         << "aac"
         << "-b:a"
         << "96k";
    if (clip.audioTracks > 1)
        args << "-metadata:s:a:0"
             << "title=English"
             << "-metadata:s:a:0"
             << "language=eng"
             << "-metadata:s:a:1"
             << "title=Deutsch"
             << "-metadata:s:a:1"
             << "language=deu";
    // With two tones the subtitle is input 3, with one it is input 2.
    if (!clip.embeddedSubtitle.isEmpty())
        args << "-map" << QStringLiteral("%1:s").arg(clip.audioTracks > 1 ? 3 : 2) << "-c:s"
             << "srt"
             << "-metadata:s:s:0"
             << "title=English"
             << "-metadata:s:s:0"
             << "language=eng";
    if (clip.format == u"mp4")
        args << "-movflags"
             << "+faststart";
    // The format must be explicit, as ffmpeg cannot tell it from a name ending in ".part".
    args << "-f" << clip.format;
    return ffmpeg(args, path, error);
}

bool MediaMaker::picture(const QString& path, const QString& colour, const QString& size,
                         QString* error) {
    return ffmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=%2").arg(colour, size),
                   "-frames:v", "1", "-c:v", "png", "-f", "image2"},
                  path, error);
}
