#pragma once

#include <QtGlobal>

#include <algorithm>

// The guide grid's keyboard cursor is an instant: in the row of the current channel, the
// programme over it is the focused one. Moving by programme keeps the cursor on programme starts,
// so that Up and Down land on whatever airs at that moment on the next channel, as a printed
// guide is read. `Programmes` is any list, by start, of items with `start` and `stop` in seconds.

// The place in `row` of the programme over `at`; -1 when none is (a gap, or nothing read yet).
template <class Programmes> int programmeAt(const Programmes& row, qint64 at) {
    for (int i = 0; i < int(row.size()); ++i)
        if (row[i].start <= at && at < row[i].stop)
            return i;
    return -1;
}

// The cursor after Left (`step` -1) or Right (1): the start of the neighbouring programme of the
// row, or half an hour on where there is none (a gap, the row's end, nothing read); never outside
// [first, last].
template <class Programmes>
qint64 cursorMoved(const Programmes& row, qint64 at, int step, qint64 first, qint64 last) {
    constexpr qint64 halfHour = 1800;
    const int here = programmeAt(row, at);
    const int there = here + step;
    const qint64 moved = here >= 0 && there >= 0 && there < int(row.size())
                             ? qint64(row[there].start)
                             : at + step * halfHour;
    return std::clamp(moved, first, last);
}
