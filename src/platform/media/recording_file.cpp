#include "recording_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStorageInfo>

#include <array>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// A name longer than this may not fit a path of the classic Windows length under a user's
// Videos folder.
constexpr qsizetype longestName = 120;
constexpr qsizetype longestPart = 60; // the channel's part
// Below this free on its disk, a write that failed failed for room.
constexpr qint64 nearlyFull = qint64(1) << 20;

// Windows's characters that no name may hold, and the control characters; a run of them and of
// spaces becomes one space.
QString cleaned(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool forbidden = c.unicode() < 0x20 || c.unicode() == 0x7f ||
                               QStringView(u"<>:\"/\\|?*").contains(c) || c.isSpace();
        out += forbidden ? u' ' : c;
    }
    return out.simplified();
}

// At most `length` UTF-16 units, never half a surrogate pair, without a trailing dot or space.
QString cut(QString text, qsizetype length) {
    if (text.size() > length) {
        if (text.at(length - 1).isHighSurrogate())
            --length;
        text.truncate(length);
    }
    while (!text.isEmpty() && (text.endsWith(u'.') || text.endsWith(u' ')))
        text.chop(1);
    return text;
}

// CON, PRN, AUX, NUL, COM0–9 and LPT0–9 (with ¹²³ too) name devices on Windows, whatever follows
// their first dot.
bool reserved(const QString& name) {
    static const QRegularExpression device(
        u"^(CON|PRN|AUX|NUL|(COM|LPT)[0-9\u00b9\u00b2\u00b3])$"_s,
        QRegularExpression::CaseInsensitiveOption);
    QString stem = name.section(u'.', 0, 0);
    while (stem.endsWith(u' '))
        stem.chop(1);
    return device.match(stem).hasMatch();
}

} // namespace

RecordingFile::RecordingFile(QString path, std::unique_ptr<QFile> file)
    : m_path(std::move(path)), m_file(std::move(file)) {}

RecordingFile::~RecordingFile() {
    finish();
}

std::unique_ptr<RecordingFile> RecordingFile::create(const QString& folder, const QString& name,
                                                     Fault* why) {
    *why = Fault::folder;
    if (!QDir().mkpath(folder))
        return nullptr;
    const QDir dir(folder);
    const QString stem = name.endsWith(u".ts"_s) ? name.chopped(3) : name;
    for (int copy = 1; copy < 1000; ++copy) {
        const QString path =
            dir.filePath(copy == 1 ? stem + u".ts"_s : u"%1 (%2).ts"_s.arg(stem).arg(copy));
        auto file = std::make_unique<QFile>(path);
        // NewOnly: made here and now, so another program's file of that name is never written.
        // Unbuffered: each piece reaches the system as it arrives, and a kill loses nothing.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            *why = Fault::none;
            return std::unique_ptr<RecordingFile>(new RecordingFile(path, std::move(file)));
        }
        if (!QFile::exists(path))
            return nullptr; // not taken, yet it could not be made: the folder refuses
    }
    return nullptr;
}

bool RecordingFile::write(const char* data, qint64 size) {
    std::lock_guard held(m_lock);
    if (!m_file || m_fault != Fault::none)
        return false;
    errno = 0;
    const qint64 written = m_file->write(data, size);
    if (written == size) {
        m_bytes += size;
        return true;
    }
    const int error = errno;
    if (written > 0)
        m_bytes += written;
    const QStorageInfo disk(m_path);
    if (error == ENOSPC || (disk.isValid() && disk.bytesAvailable() < nearlyFull))
        m_fault = Fault::full;
    else if (error == EFBIG)
        m_fault = Fault::tooLarge;
    else
        m_fault = Fault::write;
    return false;
}

void RecordingFile::finish() {
    std::lock_guard held(m_lock);
    if (!m_file)
        return;
    m_file->flush();
    m_file->close();
    m_file.reset();
}

QString RecordingFile::fileName(const QString& channel, const QString& title,
                                const QDateTime& start) {
    const QString when = start.toString(u"yyyy-MM-dd HH.mm"_s);
    QString first = cut(cleaned(channel), longestPart);
    if (first.isEmpty())
        first = u"Recording"_s;
    // The title takes what is left after the channel, the date, the separators and room for
    // " (999).ts".
    const QString second = cut(cleaned(title), longestName - 9 - when.size() - 6 - first.size());
    QString name = second.isEmpty() ? u"%1 – %2"_s.arg(first, when)
                                    : u"%1 – %2 – %3"_s.arg(first, second, when);
    if (reserved(name))
        name.prepend(u'_');
    return name + u".ts"_s;
}
