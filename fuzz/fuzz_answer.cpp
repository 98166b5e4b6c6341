// Answer decoding: any bytes, under each kind of content type, decode or fail with a format
// failure; whatever decodes takes all three shapes and every text form.
#include "answer_decoding.h"
#include "failures.h"

#include <cstddef>
#include <cstdint>

namespace {
// Results are dropped because only a throw or a crash matters here. An object's members are each
// looked up again by their own key, one level deep; array elements and nested objects are not
// descended into.
void readAll(const boost::json::value& value) {
    (void)textForm(value);
    if (const auto* object = value.if_object())
        for (const auto& entry : *object)
            (void)textFormOr(*object, {entry.key()}, QString());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QByteArray types[] = {"application/json",
                                       "application/json; charset=utf-8",
                                       "text/html",
                                       "application/json; charset=iso-8859-1",
                                       "text/plain; charset=\"US-ASCII\"",
                                       "text/html, application/json"};
    if (size == 0)
        return 0;
    // The first byte picks the type and the rest is the body: 7 % 6 = 1 gives the utf-8 entry. A
    // one-byte input still decodes, as an empty body.
    const QByteArray& type = types[data[0] % std::size(types)];
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // Only FormatFailure counts as a valid refusal; another exception escapes and ends the run as
    // a finding. A refusal at one step skips the steps after it.
    try {
        const boost::json::value answer = decodeAnswer(body, type);
        readAll(answer);
        for (const ProviderRecord& record : listAnswer(answer))
            readAll(record);
        const ProviderRecord map = mapAnswer(answer);
        readAll(map);
        for (const ProviderRecord& entry : guideEntries(map))
            readAll(entry);
    } catch (const FormatFailure&) {
    }
    return 0;
}
