/*
 * Holds the byte-level rules for reading lenient text: views of UTF-8 go in, and narrower views,
 * QStrings or numbers come out. The literal readers accept a text only when they can use all of
 * it, and they skip no white space, so callers trim first. A trimmed view shares the caller's
 * bytes and lives no longer than they do. The number code rests on from_chars and to_chars, so the
 * locale has no influence, and nothing is kept between calls.
 */
#include "core/json/textscan.h"

#include <QChar>
#include <charconv>
#include <cmath>
#include <limits>

namespace TextScan {

namespace {

bool isContinuation(unsigned char c)
{
    // Continuation bytes have the bit form 10xxxxxx.
    return (c & 0xC0) == 0x80;
}

// The code point starting at `at`, with its length; 0 length when the bytes are not a sequence.
std::pair<char32_t, int> decodeAt(std::string_view s, size_t at)
{
    // `at` must lie inside the text; it is not checked here.
    const auto c = static_cast<unsigned char>(s[at]);
    int length = 0;
    char32_t cp = 0;
    if (c < 0x80)
        return {c, 1};
    // The high bits of the first byte give the length, and its low bits start the code point.
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        cp = c & 0x07;
    } else {
        return {0, 0};
    }
    if (at + length > s.size())
        return {0, 0};
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[at + i]);
        if (!isContinuation(next))
            return {0, 0};
        // Each further byte adds six bits: E2 80 89 goes from 0x2 to 0x80 to 0x2009, a thin space.
        cp = (cp << 6) | (next & 0x3F);
    }
    return {cp, length};
}

bool isSpace(char32_t cp)
{
    return QChar::isSpace(cp);
}

} // namespace

std::string_view trimmed(std::string_view s)
{
    size_t begin = 0;
    while (begin < s.size()) {
        const auto [cp, length] = decodeAt(s, begin);
        // Bytes that do not decode end the trimming and stay in the result.
        if (length == 0 || !isSpace(cp))
            break;
        begin += length;
    }
    size_t end = s.size();
    while (end > begin) {
        size_t start = end - 1;
        // Steps back over at most three continuation bytes to find where the last character
        // starts.
        while (start > begin && end - start < 4 && isContinuation(static_cast<unsigned char>(s[start])))
            --start;
        const auto [cp, length] = decodeAt(s, start);
        // The sequence must end exactly at `end`. For a space followed by a stray 0x80, the step
        // back lands on the space, and without this test both bytes would be cut.
        if (length == 0 || start + length != end || !isSpace(cp))
            break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

QString toQString(std::string_view utf8)
{
    // QString::fromUtf8 skips a byte order mark at the start, but inside a document U+FEFF is a
    // character: a name of nothing else read back empty.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    size_t marks = 0;
    // All leading marks are counted off, so fromUtf8 finds none to skip; the same number is put
    // back below.
    while (utf8.substr(marks * bom.size()).starts_with(bom))
        ++marks;
    const std::string_view rest = utf8.substr(marks * bom.size());
    QString text = QString::fromUtf8(rest.data(), qsizetype(rest.size()));
    if (marks > 0)
        text.prepend(QString(qsizetype(marks), QChar(0xFEFF)));
    return text;
}

std::optional<qint64> integerLiteral(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    // At least one character must follow the prefix. A bare "0x" therefore stays decimal and fails
    // at the "x", while "-0x10" gives -16.
    if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return std::nullopt;
    // Magnitudes up to 2^63 so that the most negative value reads too.
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max()) + 1;
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Tests before multiplying, so the magnitude cannot overflow. With 922337203685477580 so
        // far, a decimal digit 8 passes and reaches exactly 2^63, but a 9 is refused.
        if (magnitude > (limit - digit) / base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
    }
    // 2^63 has no positive qint64 to negate, so the minimum is returned directly.
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    if (magnitude == limit)
        return std::nullopt;
    return qint64(magnitude);
}

std::optional<double> realLiteral(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::string_view body = text.substr(i);
    // from_chars takes a "-" of its own, so without this test "+-5" would pass as a number.
    if (body.empty() || body[0] == '+' || body[0] == '-')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    // Trailing characters make the whole text invalid: "12abc" is absent, not 12.
    if (end != body.data() + body.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow and on underflow; tell them apart by the exponent.
        const size_t e = body.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<qint64> roundHalfAway(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value);
    // 2^63 is exactly representable; anything at or past it does not fit.
    constexpr double bound = 9223372036854775808.0;
    // The range is lopsided: -2^63 fits and 2^63 does not. The cast below is undefined outside it.
    if (rounded >= bound || rounded < -bound)
        return std::nullopt;
    return qint64(rounded);
}

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    QString out;
    // signbit also sees negative zero, which comes out as "-0.0".
    if (std::signbit(value)) {
        out += u'-';
        value = -value;
    }
    // Shortest round-trip digits in scientific form: "d[.ddd]e±x".
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view sci(buffer, result.ptr - buffer);
    const size_t e = sci.find('e');
    char digitBuffer[24];
    size_t digitCount = 0;
    for (char c : sci.substr(0, e))
        if (c != '.')
            digitBuffer[digitCount++] = c;
    const std::string_view digits(digitBuffer, digitCount);
    int exponent = 0;
    // from_chars refuses a leading "+", so it is stepped over; a "-" is left for it to read.
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    const int k = int(digits.size());
    const int n = exponent + 1; // value = 0.digits * 10^n
    auto ascii = [&out](std::string_view s) { out += QLatin1StringView(s.data(), qsizetype(s.size())); };
    // 1500 has the digits "15" and n = 4, so two zeros and ".0" follow: "1500.0". From 10^21 on, n
    // is at least 22 and the exponent form is used.
    if (k <= n && n <= 21) {
        ascii(digits);
        out.resize(out.size() + (n - k), u'0');
        out += u".0";
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 12.5 has "125" and n = 2.
        ascii(digits.substr(0, n));
        out += u'.';
        ascii(digits.substr(n));
    } else if (-6 < n && n <= 0) {
        out += u"0.";
        // n is zero or negative here, so this appends -n zeros: 0.00125 has "125" and n = -2,
        // which gives "0.00125".
        out.resize(out.size() - n, u'0');
        ascii(digits);
    } else {
        // One digit stands before the point, so the printed exponent is n - 1: 1.25e-7 has n = -6
        // and gives "1.25e-7".
        ascii(digits.substr(0, 1));
        if (k > 1) {
            out += u'.';
            ascii(digits.substr(1));
        }
        out += u'e';
        out += n - 1 < 0 ? u'-' : u'+';
        out += QString::number(std::abs(n - 1));
    }
    return out;
}

bool equalsLowerAscii(std::string_view text, std::string_view lowerWord)
{
    // Only `text` is folded, and only A to Z, so `lowerWord` must already be in lower case.
    if (text.size() != lowerWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lowerWord[i])
            return false;
    }
    return true;
}

} // namespace TextScan
