#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>

// What a live channel's buffer is to the player: the settings it opens with (a bound in bytes
// and the folder of the files, see LiveTap), the engine options that go with it, and how far
// behind the live edge the picture is. That delay is a clock of its own: it grows while the
// picture is paused, is set when the picture is sent back or forth inside the buffer, and is 0 at
// the live edge; it never passes what the buffer still holds.
class LiveBuffer {
public:
    struct Settings {
        qint64 bytes = 0; // 0: off
        QString folder;
    };
    // What a minute may take on disk: a stream of up to 10 Mbit/s keeps the minutes chosen.
    static constexpr qint64 bytesPerMinute = qint64(75) * 1024 * 1024;
    static Settings forMinutes(int minutes, QString folder) {
        return {minutes > 0 ? qint64(minutes) * bytesPerMinute : 0, std::move(folder)};
    }
    // At least this much free on the folder's disk, or as much as the bound when it is smaller.
    static constexpr qint64 leastFree = qint64(256) * 1024 * 1024;

    // Taken at the next open.
    void setSettings(Settings settings) { m_settings = std::move(settings); }
    const Settings& settings() const { return m_settings; }

    // Whether a live stream opened now gets a buffer: the settings ask for one and its folder can
    // take it. Otherwise it plays as it comes, and `refused()` tells whether one was asked for.
    bool open(bool live);
    void close() {
        m_active = m_refused = false;
        m_delay = 0;
        if (m_pausedAt)
            m_pausedAt.reset();
    }
    bool active() const { return m_active; }
    bool refused() const { return m_refused; }

    // The engine options of an open: with the buffer, the engine's own cache in memory stays
    // small (the buffer is on disk); without, the engine's defaults.
    QList<std::pair<QByteArray, QByteArray>> engineOptions() const;

    // The delay clock, at a steady clock's `now` (milliseconds).
    void paused(qint64 now) {
        if (!m_pausedAt)
            m_pausedAt = now;
    }
    void resumed(qint64 now) {
        if (m_pausedAt)
            m_delay += double(now - *std::exchange(m_pausedAt, std::nullopt)) / 1000;
    }
    void setDelay(double seconds, qint64 now) {
        m_delay = std::max(0.0, seconds);
        if (m_pausedAt)
            m_pausedAt = now; // it grows from here while the picture stays paused
    }
    // Seconds behind the live edge; `held`: how many seconds the buffer holds.
    double behind(qint64 now, double held) const;

    // Whether `folder` can be made and written, with room on its disk for `bytes` (at most
    // leastFree asked for).
    static bool writable(const QString& folder, qint64 bytes);
    // The files a program that ended without closing its streams left behind.
    static void removeLeftovers(const QString& folder);

private:
    Settings m_settings;
    bool m_active = false;
    bool m_refused = false;
    double m_delay = 0;
    std::optional<qint64> m_pausedAt;
};
