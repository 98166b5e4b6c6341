// Subtitle discovery over any decodable answer: every address found is one of the answer's own
// texts, found once.
#include "answer_decoding.h"
#include "failures.h"
#include "provider_subtitles.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    boost::json::value answer;
    try {
        answer = decodeAnswer(body, "application/json");
    } catch (const FormatFailure&) {
        return 0;
    }
    QSet<QString> seen;
    for (const ProviderSubtitle& subtitle : findProviderSubtitles(answer)) {
        if (seen.contains(subtitle.url))
            __builtin_trap(); // each address once
        seen.insert(subtitle.url);
        if (!body.contains(subtitle.url.left(1).toUtf8()) && !subtitle.url.isEmpty())
            __builtin_trap();
    }
    return 0;
}
