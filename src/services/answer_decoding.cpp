#include "answer_decoding.h"

#include "failures.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>

#include <QLocale>
#include <QSet>

namespace {

enum class Charset { utf8, latin1, ascii };

QByteArray unquoted(QByteArray text) {
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2);
    return text;
}

Charset charsetOf(const QByteArray& contentTypeHeader) {
    static const QSet<QByteArray> latin1Names = {"iso-8859-1", "iso_8859-1", "iso_8859-1:1987",
                                                 "iso-ir-100", "latin1",     "l1",
                                                 "ibm819",     "cp819",      "csisolatin1"};
    static const QSet<QByteArray> asciiNames = {
        "us-ascii",       "us",       "ascii",     "ansi_x3.4-1968",
        "ansi_x3.4-1986", "iso-ir-6", "iso646-us", "iso_646.irv:1991",
        "ibm367",         "cp367",    "csascii"};
    static const QSet<QByteArray> utf8Names = {"utf-8", "csutf8"};

    // After a redirect on a kept-alive connection Qt may merge two Content-Type headers into
    // one list; the last one is the answer's own.
    QByteArray contentType = contentTypeHeader;
    if (const auto comma = contentType.lastIndexOf(','); comma >= 0)
        contentType = contentType.mid(comma + 1);

    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray& part = parts[i];
        const auto eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().toLower() != "charset")
            continue;
        const QByteArray name = unquoted(part.mid(eq + 1)).toLower();
        if (utf8Names.contains(name))
            return Charset::utf8;
        if (asciiNames.contains(name))
            return Charset::ascii;
        return Charset::latin1; // latin1 names and every unknown one
    }
    return mediaType == "application/json" ? Charset::utf8 : Charset::latin1;
}

bool isValidUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        int extra;
        char32_t cp;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

QByteArray latin1ToUtf8(const QByteArray& bytes) {
    return QString::fromLatin1(bytes).toUtf8();
}

ProviderRecords objectsOf(boost::json::value* value) {
    ProviderRecords records;
    if (value && value->is_array()) {
        auto& items = value->get_array();
        records.reserve(items.size());
        for (auto& item : items)
            if (item.is_object())
                records.push_back(std::move(item.get_object()));
    }
    return records;
}

// Reads the answer as JSON without building anything, to count what building it would make. The
// parser that builds values has no limits of its own but the machine's memory.
class SizeCheck {
public:
    static constexpr std::size_t max_array_size = maxAnswerListItems;
    static constexpr std::size_t max_object_size = maxAnswerListItems;
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);
    using error_code = boost::system::error_code;
    using string_view = boost::json::string_view;

    bool tooManyValues = false;

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_object_begin(error_code&) { return true; }
    bool on_object_end(std::size_t, error_code& ec) { return value(ec); }
    bool on_array_begin(error_code&) { return true; }
    bool on_array_end(std::size_t, error_code& ec) { return value(ec); }
    bool on_key_part(string_view, std::size_t, error_code&) { return true; }
    bool on_key(string_view, std::size_t, error_code&) { return true; }
    bool on_string_part(string_view, std::size_t, error_code&) { return true; }
    bool on_string(string_view, std::size_t, error_code& ec) { return value(ec); }
    bool on_number_part(string_view, error_code&) { return true; }
    bool on_int64(std::int64_t, string_view, error_code& ec) { return value(ec); }
    bool on_uint64(std::uint64_t, string_view, error_code& ec) { return value(ec); }
    bool on_double(double, string_view, error_code& ec) { return value(ec); }
    bool on_bool(bool, error_code& ec) { return value(ec); }
    bool on_null(error_code& ec) { return value(ec); }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

private:
    std::size_t m_values = 0;
    bool value(error_code& ec) {
        if (++m_values <= maxAnswerValues)
            return true;
        tooManyValues = true;
        ec = boost::json::error::exception;
        return false;
    }
};

// Only an answer that could hold more is counted: a list item takes two bytes at least ("0,").
void checkSize(const QByteArray& utf8, const boost::json::parse_options& options) {
    if (std::size_t(utf8.size()) <= 2 * maxAnswerListItems)
        return;
    boost::json::basic_parser<SizeCheck> counter(options);
    boost::system::error_code error;
    counter.write_some(false, utf8.constData(), std::size_t(utf8.size()), error);
    if (error == boost::json::error::array_too_large ||
        error == boost::json::error::object_too_large)
        throw FormatFailure(
            QStringLiteral("The server's answer has more than %1 items in one list.")
                .arg(QLocale(QLocale::English).toString(qulonglong(maxAnswerListItems))));
    if (counter.handler().tooManyValues)
        throw FormatFailure(QStringLiteral("The server's answer is too large to read."));
    // Anything else wrong with it is said by the parse that follows.
}

boost::json::value parseJson(const QByteArray& utf8) {
    boost::json::parse_options options;
    options.max_depth = maxAnswerDepth;
    checkSize(utf8, options);
    boost::system::error_code error;
    // One arena per answer: allocation is a pointer bump, and dropping a whole catalogue is one
    // release instead of a free per value (100k movies: about 70 ms less on the UI thread).
    // Records of one answer keep its arena alive until the last of them is gone.
    boost::json::value value = boost::json::parse(
        boost::json::string_view(utf8.constData(), std::size_t(utf8.size())), error,
        boost::json::make_shared_resource<boost::json::monotonic_resource>(), options);
    if (!error)
        return value;
    if (error == boost::json::error::too_deep)
        throw FormatFailure(QStringLiteral("The server's answer is nested too deeply to read."));
    throw FormatFailure(QStringLiteral("The server's answer is not valid JSON."));
}

} // namespace

boost::json::value decodeAnswer(const QByteArray& body, const QByteArray& contentType) {
    switch (charsetOf(contentType)) {
    case Charset::utf8:
        // Some servers' scripts start their output with a byte order mark; JSON may ignore it.
        if (body.startsWith("\xEF\xBB\xBF"))
            return decodeAnswer(body.mid(3), "application/json; charset=utf-8");
        // The JSON parser checks UTF-8 itself; look closer only to say what went wrong.
        try {
            return parseJson(body);
        } catch (const FormatFailure&) {
            if (!isValidUtf8(body))
                throw FormatFailure(QStringLiteral("The server's answer is not valid UTF-8 text."));
            throw;
        }
    case Charset::ascii:
        for (const char c : body)
            if (static_cast<unsigned char>(c) > 0x7F)
                throw FormatFailure(
                    QStringLiteral("The server's answer is not valid US-ASCII text."));
        return parseJson(body);
    case Charset::latin1:
        return parseJson(latin1ToUtf8(body));
    }
    return {};
}

ProviderRecords listAnswer(boost::json::value answer) {
    return objectsOf(&answer);
}

ProviderRecord mapAnswer(boost::json::value answer) {
    return answer.is_object() ? std::move(answer.get_object()) : ProviderRecord();
}

ProviderRecords guideEntries(ProviderRecord guide) {
    return objectsOf(guide.if_contains("epg_listings"));
}
