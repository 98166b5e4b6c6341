#include "body_inflater.h"

#include <zlib.h>

#include <array>

struct BodyInflater::Stream {
    z_stream z{};
    bool open = false;
    bool ended = false;
};

bool BodyInflater::unpacks(QByteArrayView encoding) {
    const QByteArray name = encoding.trimmed().toByteArray().toLower();
    return name == "gzip" || name == "x-gzip" || name == "deflate";
}

// 15 + 32: zlib reads either a gzip or a zlib header, which is what servers send as "deflate".
BodyInflater::BodyInflater() : m_stream(std::make_unique<Stream>()) {
    m_stream->open = inflateInit2(&m_stream->z, 15 + 32) == Z_OK;
}

BodyInflater::~BodyInflater() {
    if (m_stream->open)
        inflateEnd(&m_stream->z);
}

BodyInflater::Outcome BodyInflater::add(QByteArrayView packed, QByteArray& body, qint64 limit) {
    return unpack(packed, [&body, limit](QByteArrayView piece) {
        if (body.size() + piece.size() > limit)
            return false;
        body.append(piece);
        return true;
    });
}

BodyInflater::Outcome BodyInflater::unpack(QByteArrayView packed,
                                           const std::function<bool(QByteArrayView)>& piece) {
    Stream& s = *m_stream;
    if (!s.open)
        return Outcome::Broken;
    // Whatever follows the end of the packed stream is not part of the answer.
    if (s.ended)
        return Outcome::Fine;
    std::array<char, 64 * 1024> out;
    s.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    s.z.avail_in = uInt(packed.size());
    for (;;) {
        s.z.next_out = reinterpret_cast<Bytef*>(out.data());
        s.z.avail_out = uInt(out.size());
        const int result = inflate(&s.z, Z_NO_FLUSH);
        const qsizetype made = qsizetype(out.size() - s.z.avail_out);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return Outcome::Broken;
        if (made > 0 && !piece(QByteArrayView(out.data(), made)))
            return Outcome::TooLarge;
        if (result == Z_STREAM_END) {
            s.ended = true;
            return Outcome::Fine;
        }
        // A full output buffer may hold back more; otherwise all input is taken.
        if (s.z.avail_out != 0 || result == Z_BUF_ERROR)
            return Outcome::Fine;
    }
}

bool BodyInflater::complete() const {
    return m_stream->ended;
}
