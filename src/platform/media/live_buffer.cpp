#include "live_buffer.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>

bool LiveBuffer::open(bool live) {
    close();
    const bool wanted = live && m_settings.bytes > 0;
    m_active = wanted && writable(m_settings.folder, m_settings.bytes);
    m_refused = wanted && !m_active;
    return m_active;
}

QList<std::pair<QByteArray, QByteArray>> LiveBuffer::engineOptions() const {
    if (!m_active)
        return {{"demuxer-max-bytes", "150MiB"},
                {"demuxer-max-back-bytes", "50MiB"},
                {"rebase-start-time", "yes"}};
    // What the engine reads ahead of the picture while it is paused stays small; the rest waits
    // on disk. The channel's own times run on when it is opened again elsewhere in the buffer.
    return {{"demuxer-max-bytes", "24MiB"},
            {"demuxer-max-back-bytes", "8MiB"},
            {"rebase-start-time", "no"}};
}

double LiveBuffer::behind(qint64 now, double held) const {
    double delay = m_delay;
    if (m_pausedAt)
        delay += double(now - *m_pausedAt) / 1000;
    return std::clamp(delay, 0.0, std::max(0.0, held));
}

bool LiveBuffer::writable(const QString& folder, qint64 bytes) {
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    QTemporaryFile probe(folder + QStringLiteral("/probe-XXXXXX"));
    if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush())
        return false;
    const QStorageInfo disk(folder);
    return disk.isValid() && disk.bytesAvailable() >= std::min(bytes, leastFree);
}

void LiveBuffer::removeLeftovers(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
}
