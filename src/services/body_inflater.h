#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>

// Unpacks a gzip or deflate answer piece by piece as it arrives, never past a limit: a few
// hundred KB of gzip can unpack to gigabytes, and what is unpacked before the limit is seen is
// all that is ever held.
class BodyInflater {
public:
    enum class Outcome { Fine, TooLarge, Broken };

    // Whether `encoding` (a Content-Encoding value) is one this unpacks; "identity" and none
    // need no unpacking and are not.
    static bool unpacks(QByteArrayView encoding);

    BodyInflater();
    ~BodyInflater();
    BodyInflater(const BodyInflater&) = delete;
    BodyInflater& operator=(const BodyInflater&) = delete;

    // Unpacks `packed` onto the end of `body`. TooLarge once `body` would pass `limit` bytes
    // (what would pass is not added); Broken for bytes that are not gzip or deflate.
    Outcome add(QByteArrayView packed, QByteArray& body, qint64 limit);
    // Unpacks `packed` and hands what it makes to `piece`, in pieces of at most 64 KiB, so that
    // a stream of any length passes through a bounded buffer. Stops when `piece` answers false
    // (TooLarge) or the bytes are not gzip or deflate (Broken).
    Outcome unpack(QByteArrayView packed, const std::function<bool(QByteArrayView)>& piece);
    // Whether the packed stream has ended: an answer cut short is not whole.
    bool complete() const;

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
};
