#include "play_time.h"

#include <cmath>

QString playTime(double seconds) {
    // A position the engine does not know yet reads as the start.
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    const auto twoDigits = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
    };
    if (whole < 3600)
        return QString::number(whole / 60) + u':' + twoDigits(whole % 60);
    return QString::number(whole / 3600) + u':' + twoDigits(whole / 60 % 60) + u':' +
           twoDigits(whole % 60);
}
