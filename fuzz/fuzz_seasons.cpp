// The season order over any keys is an ordering (so sorting with it is sound), and the seasons
// of any answer come out in that order.
#include "answer_decoding.h"
#include "failures.h"
#include "series_rules.h"

#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {
void check(bool ok) {
    if (!ok)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<QString> keys;
    for (const QByteArray& line : bytes.split('\n'))
        keys.push_back(QString::fromUtf8(line));
    // The ordering's laws on the first keys (every triple of them), the sort on all.
    const size_t n = std::min<size_t>(keys.size(), 16);
    for (size_t i = 0; i < n; ++i) {
        const QString& a = keys[i];
        check(!seasonBefore(a, a));
        for (size_t j = 0; j < n; ++j) {
            const QString& b = keys[j];
            if (seasonBefore(a, b))
                check(!seasonBefore(b, a));
            for (size_t k = 0; k < n; ++k)
                if (seasonBefore(a, b) && seasonBefore(b, keys[k]))
                    check(seasonBefore(a, keys[k]));
        }
    }
    std::sort(keys.begin(), keys.end(), seasonBefore);

    try {
        const auto seasons = seasonsOf(mapAnswer(decodeAnswer(bytes, "application/json")));
        if (seasons)
            for (size_t i = 1; i < seasons->size(); ++i)
                check(!seasonBefore((*seasons)[i].key, (*seasons)[i - 1].key));
    } catch (const FormatFailure&) {
    }
    return 0;
}
