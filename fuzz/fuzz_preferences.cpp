// The preference file as found on disk: any bytes load without fault, every value reads as
// its kind or as absent, and the copy kept of a broken file never holds a password line.
#include "preference_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    QFile::remove(file);
    QFile::remove(file + QStringLiteral(".broken"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    PreferenceStore prefs(file);
    for (const char* key : {"zelvo.username", "zelvo.password", "zelvo.language", "zelvo.favorites",
                            "zelvo.clock", "zelvo.autoplay"}) {
        const QString name = QString::fromLatin1(key);
        (void)prefs.text(name);
        (void)prefs.textList(name);
        (void)prefs.boolean(name);
    }
    QFile kept(file + QStringLiteral(".broken"));
    if (kept.open(QIODevice::ReadOnly))
        for (const QByteArray& line : kept.readAll().split('\n'))
            if (line.contains('=') && line.left(line.indexOf('=')).trimmed().endsWith("password"))
                __builtin_trap();
    return 0;
}
