// Guide entries: title decoding, the row's times and the catch-up request for any entry; a
// catch-up is never in the future, lasts 1 to 1440 minutes and has a well-formed start text.
#include "answer_decoding.h"
#include "failures.h"
#include "guide_rules.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    // The bytes as a title of their own, too.
    const boost::json::value title(body.toStdString());
    (void)decodeGuideTitle(&title);

    ProviderRecord entry;
    try {
        entry = mapAnswer(decodeAnswer(body, "application/json"));
    } catch (const FormatFailure&) {
        return 0;
    }
    (void)decodeGuideTitle(recordValue(entry, "title"));
    static const QTimeZone zone("Europe/Zagreb");
    (void)guideRowTimes(entry, zone);
    static const QDateTime now = QDateTime::fromSecsSinceEpoch(1709665200, Qt::UTC);
    if (const auto catchup = catchupFor(entry, now, zone)) {
        static const QRegularExpression form(
            QStringLiteral("^-?\\d{1,}-\\d\\d-\\d\\d:\\d\\d-\\d\\d$"));
        if (catchup->minutes < 1 || catchup->minutes > 1440 ||
            !form.match(catchup->start).hasMatch())
            __builtin_trap();
    }
    return 0;
}
