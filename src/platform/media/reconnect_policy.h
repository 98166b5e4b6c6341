#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

// When a stream that dropped is opened again. It is tried again after about 1, 2 and 4 s, then
// given up. A stream that played a while since it was last opened has recovered: its tries
// begin anew. One cut at the same place every time (it drops again at once) runs out of them.
// Times are a steady clock's milliseconds.
class ReconnectPolicy {
public:
    static constexpr std::array<int, 3> pauses{1000, 2000, 4000};
    // Played this long since it was opened: the stream had recovered when it dropped.
    static constexpr qint64 recoveredMs = 10000;
    // A live stream whose position has not moved for this long while playing has stalled.
    static constexpr qint64 stallMs = 8000;

    // The user opened an item (not a try of ours): none tried yet.
    void opened() { m_tries = 0; }
    // The file loaded at `now` and plays.
    void loaded(qint64 now) { m_loadedAt = now; }
    // The stream dropped at `now`, while it played (`played`) or while a try opened it: the
    // pause before the next try, or none once it is given up.
    std::optional<int> nextTry(bool played, qint64 now);
    static bool stalled(qint64 now, qint64 movedAt) { return now - movedAt > stallMs; }

private:
    int m_tries = 0; // since the stream last recovered
    qint64 m_loadedAt = 0;
};
