#pragma once

#include "provider_record.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>

// What a programme-guide entry shows and what its catch-up asks for. Guide times come in the
// forms real servers send: a date-time text in the server's own wall-clock time (the catch-up
// address wants exactly those fields), a whole number of Unix seconds in "start"/"end", and
// "start_timestamp"/"stop_timestamp" in Unix seconds beside the texts. The viewer's zone is
// given (the system's, `QTimeZone::systemTimeZone()`, in the program): a text without a zone
// is read in it and instants are shown in it.

// A guide title: the provider's Base64 of UTF-8 text decoded, or the text form unchanged when
// it is not exactly that.
QString decodeGuideTitle(const boost::json::value* title);

// "start" or "end" read as an instant: a whole number as Unix seconds, else the ISO 8601
// reading (a space or "T"; no zone: wall-clock time in `zone`; "Z" or an offset: that instant).
std::optional<QDateTime> guideTime(const ProviderRecord& entry, std::string_view key,
                                   const QTimeZone& zone);

// The row's times: each side as written when it is a date-time text, a readable date-time in
// `zone` when the server gave Unix seconds.
QString guideRowTimes(const ProviderRecord& entry, const QTimeZone& zone);

// A catch-up request for an entry, or nothing when its start is missing, unreadable or later
// than `now`.
struct Catchup {
    QString start; // YYYY-MM-DD:HH-MM in the server's wall-clock fields
    int minutes;   // 1..1440; 60 without a usable end
};
std::optional<Catchup> catchupFor(const ProviderRecord& entry, const QDateTime& now,
                                  const QTimeZone& zone);

// Hours and minutes in the system's own form (12 or 24 hours), without seconds.
QString clockForm();

// A programme of a channel's guide with its instants.
struct Programme {
    QString title;
    QDateTime start;
    QDateTime end;
    // "20:00" and "20:00 – 21:00" in `zone`, hours and minutes in the system's own form.
    QString startText(const QTimeZone& zone) const;
    QString times(const QTimeZone& zone) const;
    // How much of it has passed at `at`, 0..1.
    double progress(const QDateTime& at) const;
};
// What plays at `at` and what comes next, from a channel's guide in any order. Entries without
// a readable start and a later end are passed over; the server's Unix-second timestamps, where
// it gives both, decide over its texts (as for catch-up).
struct NowAndNext {
    std::optional<Programme> now;
    std::optional<Programme> next;
};
NowAndNext nowAndNext(const ProviderRecords& entries, const QDateTime& at, const QTimeZone& zone);

// Whether every programme of a guide ended more than a day before `now` (one without an end: its
// start): such a list, however a server keeps sending it, is not what is on. Entries whose times
// cannot be read are not judged, nor is a list of only those.
bool guideLongOver(const ProviderRecords& entries, const QDateTime& now, const QTimeZone& zone);

// The row of the programme on at `now`, else of the first one after it; -1 for neither.
int rowOnNow(const ProviderRecords& entries, const QDateTime& now, const QTimeZone& zone);

// The row of the programme on at `at` (its start at or before, its end after); -1 for none.
int rowAt(const ProviderRecords& entries, const QDateTime& at, const QTimeZone& zone);
