/*
 * Writes synthetic XMLTV guides, as text or packed with gzip. The text gathers in one buffer,
 * channel entries first and then the programmes channel by channel, and goes to a caller's sink in
 * pieces, so a long guide needs little memory; a sink that answers false ends the work. One caller
 * joins the pieces in memory, another feeds them through the packer into a file. Neither the clock
 * nor a random source is read, so equal options give equal text.
 */
#include "guide_maker.h"

#include <QFile>

#include <zlib.h>

#include <array>
#include <cstdio>

namespace GuideMaker {

namespace {

const std::array<const char*, 12> titles{"Vijesti",
                                         "Dokumentarac: Jadranska obala",
                                         "Sport uživo",
                                         "Film večeri",
                                         "Glazbeni program",
                                         "Dječji program",
                                         "Nachrichten",
                                         "Talk show",
                                         "Vremenska prognoza",
                                         "Kviz",
                                         "Putopis",
                                         "Kuhinja"};
const std::array<const char*, 24> words{
    "river",  "coast",     "island",  "evening",  "match",  "final",   "story",   "family",
    "music",  "concert",   "city",    "mountain", "report", "weather", "kitchen", "travel",
    "Zagreb", "Ljubljana", "Beograd", "Sarajevo", "Split",  "Mostar",  "Neretva", "Jadran"};

// "20261216200000" for a civil date and time (proleptic Gregorian), without QDateTime: a big
// guide has millions of times to write.
void appendStamp(QByteArray& out, qint64 seconds) {
    qint64 days = seconds / 86400;
    qint64 rest = seconds % 86400;
    // C++ division rounds towards zero, so times before 1970 need correcting: -1 gives day 0 and
    // rest -1, which become day -1 and rest 86399.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Howard Hinnant's civil_from_days.
    days += 719468;
    // Years here begin in March, which puts the leap day last, and an era is 400 years of 146097
    // days. Day 0 arrives as 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, so day 1, month
    // 1, year 369 + 1600 + 1 = 1970.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 doe = days - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 day = doy - (153 * mp + 2) / 5 + 1;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", int(year), int(month), int(day),
                  int(rest / 3600), int(rest / 60 % 60), int(rest % 60));
    out.append(text, 14);
}

// "+0100" gives 3600 and "-0330" gives -12600; text of any other length than five counts as zero.
int offsetSeconds(const QString& offset) {
    if (offset.size() != 5)
        return 0;
    const int seconds = offset.mid(1, 2).toInt() * 3600 + offset.mid(3, 2).toInt() * 60;
    return offset.startsWith(u'-') ? -seconds : seconds;
}

} // namespace

// Channel and slot must not be negative, or the remainder could index outside the table. Channel 3
// at slot 40 gives (21 + 40) % 12 = 1, the second title.
QString title(int channel, qint64 slot) {
    return QString::fromUtf8(titles[size_t((channel * 7 + slot) % qint64(titles.size()))]);
}

bool write(const Options& options, const std::function<bool(QByteArrayView)>& sink) {
    QByteArray out;
    out.reserve(256 * 1024);
    // The sink gets a view of `out`, which is cleared straight afterwards, so it has to use or
    // copy the bytes before it returns.
    const auto flush = [&out, &sink](bool always) {
        if (!always && out.size() < 192 * 1024)
            return true;
        const bool more = sink(out);
        out.clear();
        return more;
    };
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n<tv generator-info-name=\"zelvo-guide-maker\">\n";
    for (int c = 0; c < options.channels; ++c) {
        const QByteArray id = options.channelId.arg(c).toUtf8();
        out += "<channel id=\"" + id + "\"><display-name>" + id + "</display-name></channel>\n";
        if (!flush(false))
            return false;
    }
    const qint64 length = qint64(options.minutes) * 60;
    // `minutes` must be above zero. Only whole programmes count: 7 days hold 336 of 30 minutes,
    // but 201 of 50 minutes, which end short of the period.
    const qint64 perChannel = qint64(options.days) * 86400 / length;
    const int shift = offsetSeconds(options.offset);
    const QByteArray offset = ' ' + options.offset.toUtf8();
    quint32 seed = 12345;
    for (int c = 0; c < options.channels; ++c) {
        const QByteArray id = options.channelId.arg(c).toUtf8();
        for (qint64 s = 0; s < perChannel; ++s) {
            const qint64 start = options.from + s * length;
            // Counted in UTC, before the shift, to agree with title(): 20:00 with 30-minute
            // programmes is slot 40.
            const qint64 daySlot = (start % 86400) / length;
            out += "<programme start=\"";
            // The digits move by the offset written beside them, so the instant stays the same:
            // 20:00 UTC becomes 21:00 +0100.
            appendStamp(out, start + shift);
            out += offset + "\" stop=\"";
            appendStamp(out, start + length + shift);
            out += offset + "\" channel=\"" + id + "\">\n  <title lang=\"hr\">";
            out += titles[size_t((c * 7 + daySlot) % qint64(titles.size()))];
            out += "</title>\n  <desc lang=\"hr\">";
            // Words few programmes have, as a search for a particular film has: one in 500, and
            // one in 40.
            if (options.descriptionWords > 0 && (c * 31 + s) % 500 == 0)
                out += "Premijera: ";
            // The factor staggers the channels: channel 0 matches at 7 and 47, channel 1 at 30 and
            // 70.
            if (options.descriptionWords > 0 && (c * 17 + s) % 40 == 7)
                out += "Repriza. ";
            for (int w = 0; w < options.descriptionWords; ++w) {
                // Unsigned overflow wraps by definition and is part of this generator. The word
                // comes from the upper bits, as the low ones repeat in short cycles.
                seed = seed * 1103515245u + 12345u;
                if (w > 0)
                    out += ' ';
                out += words[(seed >> 16) % words.size()];
            }
            out += ".</desc>\n</programme>\n";
            if (!flush(false))
                return false;
        }
    }
    out += "</tv>\n";
    return flush(true);
}

QByteArray make(const Options& options) {
    QByteArray all;
    write(options, [&all](QByteArrayView piece) {
        all += piece;
        return true;
    });
    return all;
}

namespace {

// gzip-packs what it is handed onto `sink`.
class Packer {
public:
    explicit Packer(std::function<bool(QByteArrayView)> sink) : m_sink(std::move(sink)) {
        // 15 + 16: a gzip header; level 3 packs a big guide in seconds, near the default's size.
        m_open = deflateInit2(&m_z, 3, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Packer() {
        if (m_open)
            deflateEnd(&m_z);
    }
    bool add(QByteArrayView bytes, bool last) {
        if (!m_open)
            return false;
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        m_z.avail_in = uInt(bytes.size());
        std::array<char, 64 * 1024> out;
        int result = Z_OK;
        // A full output buffer may mean that more is waiting, so deflate runs again until it
        // leaves room; the last call goes on to the stream's end, trailer included.
        do {
            m_z.next_out = reinterpret_cast<Bytef*>(out.data());
            m_z.avail_out = uInt(out.size());
            result = deflate(&m_z, last ? Z_FINISH : Z_NO_FLUSH);
            const qsizetype made = qsizetype(out.size() - m_z.avail_out);
            if (made > 0 && !m_sink(QByteArrayView(out.data(), made)))
                return false;
        } while (m_z.avail_out == 0 || (last && result != Z_STREAM_END));
        return true;
    }

private:
    std::function<bool(QByteArrayView)> m_sink;
    z_stream m_z{};
    bool m_open = false;
};

} // namespace

QByteArray gzip(QByteArrayView bytes) {
    QByteArray packed;
    Packer packer([&packed](QByteArrayView piece) {
        packed += piece;
        return true;
    });
    packer.add(bytes, true);
    return packed;
}

bool writeGzipFile(const Options& options, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    Packer packer([&file](QByteArrayView piece) {
        return file.write(piece.data(), piece.size()) == piece.size();
    });
    // The order matters: the stream may be finished only after write() has delivered its pieces,
    // and flush() brings out write errors still held in QFile's buffer. A failure stops the chain
    // and can leave a partial file.
    return write(options, [&packer](QByteArrayView piece) { return packer.add(piece, false); }) &&
           packer.add({}, true) && file.flush();
}

} // namespace GuideMaker
