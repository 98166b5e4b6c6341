#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

// A provider's short guide of one programme on now: begun an hour ago (on the minute), ending
// in half an hour, written in the viewer's wall-clock time (the system's zone, in which the
// program reads guide texts without one). Its catch-up asks for `catchupStart` and `minutes`.
// A guide of fixed dates would by now be long over, which the pages rightly show as none.
struct RecentProgramme {
    QString start; // "yyyy-MM-dd HH:mm:ss"
    QString end;
    QString catchupStart; // "yyyy-MM-dd:HH-mm"
    int minutes = 90;

    // {"epg_listings":[{"title":`title`,"start":…,"end":`end`}]}: the end as given (the
    // programme's own by default), for answers that put something else there.
    QByteArray answer(const QByteArray& title, const QByteArray& endText = {}) const {
        return R"({"epg_listings":[{"title":")" + title + R"(","start":")" + start.toUtf8() +
               R"(","end":")" + (endText.isNull() ? end.toUtf8() : endText) + R"("}]})";
    }
};

inline RecentProgramme recentProgramme() {
    QDateTime start = QDateTime::currentDateTime().toTimeZone(QTimeZone::systemTimeZone());
    start.setTime(QTime(start.time().hour(), start.time().minute()));
    start = start.addSecs(-3600);
    RecentProgramme programme;
    programme.start = start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    programme.end = start.addSecs(90 * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    programme.catchupStart = start.toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
    return programme;
}
