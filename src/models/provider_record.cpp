/*
 * Turns the JSON values of a provider answer into text and looks them up by key. Lookups go
 * through recordValue, which folds a missing key and JSON null into one null pointer; the pointer
 * form of textForm then answers "null", and textFormOr moves on to its next key. The reference
 * form of textForm does the conversion by kind and calls itself for nested values. No state is
 * kept between calls.
 */
#include "provider_record.h"

#include <QStringList>

#include <boost/json/string.hpp>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Shortest round-trip digits laid out as JavaScript and Dart print doubles: plain decimals
// from 1e-6 up to 1e21, exponent form outside, and ".0" on whole values in plain form.
QString doubleText(double d) {
    // NaN and the infinities must leave before the digits are taken apart: to_chars writes them
    // without an exponent, and stoi below would throw on their letters.
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (d == 0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    char buf[64];
    // Without a precision to_chars writes the fewest digits that read back as the same double, at
    // most 17, so sign, point and exponent fit the buffer.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, end); // "-d.ddde+XX"
    std::string sign;
    if (sci.front() == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    const auto ePos = sci.find('e');
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string digits = sci.substr(0, ePos);
    if (digits.size() > 1)
        digits.erase(1, 1); // drop the decimal point
    // The value is 0.digits times ten to the n. 1500 arrives as "1.5e+03": digits "15", k 2, n 4,
    // so two zeros are padded on for "1500.0". 0.00015 has n -3 and takes three zeros after the
    // point; 1e21 has n 22 and becomes "1e+21".
    const int k = int(digits.size());
    const int n = exponent + 1; // position of the decimal point relative to the digits

    std::string out;
    if (k <= n && n <= 21) {
        out = digits + std::string(n - k, '0') + ".0";
    } else if (0 < n && n <= 21) {
        out = digits.substr(0, n) + "." + digits.substr(n);
    } else if (-6 < n && n <= 0) {
        out = "0." + std::string(-n, '0') + digits;
    } else {
        out = digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += "e";
        out += (n - 1 >= 0 ? "+" : "-");
        out += std::to_string(std::abs(n - 1));
    }
    return QString::fromStdString(sign + out);
}

QString stringText(const boost::json::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

// The pointer leads into `record`, so it holds only while that record lives unchanged.
const boost::json::value* recordValue(const ProviderRecord& record, std::string_view key) {
    const auto* v = record.if_contains(key);
    return (v && !v->is_null()) ? v : nullptr;
}

QString textForm(const boost::json::value* value) {
    return value ? textForm(*value) : QStringLiteral("null");
}

QString textForm(const boost::json::value& value) {
    switch (value.kind()) {
    case boost::json::kind::string:
        return stringText(value.get_string());
    case boost::json::kind::int64:
        return QString::number(value.get_int64());
    case boost::json::kind::uint64:
        return QString::number(value.get_uint64());
    case boost::json::kind::double_:
        return doubleText(value.get_double());
    case boost::json::kind::bool_:
        return value.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    case boost::json::kind::null:
        return QStringLiteral("null");
    case boost::json::kind::array: {
        // Lists and objects never name anything the pages use; a readable form is enough.
        // The decoder's depth limit bounds this recursion.
        QStringList parts;
        for (const auto& item : value.get_array())
            parts << textForm(item);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case boost::json::kind::object: {
        QStringList parts;
        for (const auto& entry : value.get_object())
            parts << QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())) +
                         QStringLiteral(": ") + textForm(entry.value());
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    }
    return {};
}

QString textForm(const ProviderRecord& record, std::string_view key) {
    return textForm(recordValue(record, key));
}

QString textFormOr(const ProviderRecord& record, std::initializer_list<std::string_view> keys,
                   const QString& fallback) {
    // An empty text counts as present and ends the search; only a missing or null value lets the
    // next key try.
    for (auto key : keys)
        if (const auto* v = recordValue(record, key))
            return textForm(*v);
    return fallback;
}

ProviderRecord ownedCopy(const ProviderRecord& record) {
    // A default storage_ptr stands for the default memory resource, and nested values are copied
    // into it too.
    return ProviderRecord(record, boost::json::storage_ptr());
}
