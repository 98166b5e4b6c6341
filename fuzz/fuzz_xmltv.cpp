// A full guide's bytes, cut in two where the first byte says: every programme handed over has a
// channel, a stop after its start and texts within their limit, whatever the bytes.
#include "xmltv_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const qsizetype cut = std::min<qsizetype>(data[0], bytes.size());
    XmltvReader reader(
        [](GuideProgramme&& p) {
            if (p.channel.isEmpty() || p.stop <= p.start ||
                p.title.size() > XmltvReader::textLimit ||
                p.description.size() > XmltvReader::textLimit)
                __builtin_trap();
        },
        QStringLiteral("bcs")); // the subtitle language setting whose titles are kept
    if (reader.add(bytes.first(cut)) && reader.add(bytes.sliced(cut)))
        reader.finish();
    (void)xmltvTime(QString::fromUtf8(bytes));
    return 0;
}
