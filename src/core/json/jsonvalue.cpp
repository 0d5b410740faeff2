/*
 * Turns one parsed simdjson element into a Qt or plain C++ value by switching on the type the
 * parser gave it. The getters are read with value_unsafe, which skips simdjson's error check, so
 * each read must stay under the case that has proved its type. Texts go through TextScan for
 * trimming and number parsing, and times end in JsonDateTime. The list reader builds on the text
 * form, which in turn leaves numbers and booleans to str. No state is kept between calls.
 */
#include "core/json/jsonvalue.h"

#include "core/json/jsondatetime.h"
#include "core/json/textscan.h"

#include <cmath>

using namespace Qt::StringLiterals;
using simdjson::dom::element;
using simdjson::dom::element_type;

namespace JsonValue {

namespace {

std::string_view stringOf(element value)
{
    // The caller must have seen type STRING already. The view points into the parsed document, so
    // it must not outlive it.
    return value.get_string().value_unsafe();
}

} // namespace

bool isNull(element value)
{
    return value.type() == element_type::NULL_VALUE;
}

std::optional<QString> str(element value)
{
    switch (value.type()) {
    case element_type::STRING: {
        const std::string_view text = TextScan::trimmed(stringOf(value));
        // White space alone counts as absent, so "  " gives nullopt rather than an empty QString.
        if (text.empty())
            return std::nullopt;
        return TextScan::toQString(text);
    }
    case element_type::INT64:
        return QString::number(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return QString::number(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        // A real keeps its fraction mark: 3.0 reads as "3.0", while the integer 3 reads as "3".
        return TextScan::realText(value.get_double().value_unsafe());
    case element_type::BOOL:
        return value.get_bool().value_unsafe() ? u"true"_s : u"false"_s;
    default:
        return std::nullopt;
    }
}

std::optional<qint64> integer(element value)
{
    switch (value.type()) {
    case element_type::INT64:
        return value.get_int64().value_unsafe();
    case element_type::UINT64:
        return std::nullopt; // only used above the qint64 range
    case element_type::DOUBLE:
        // 2.5 gives 3 and -2.5 gives -3; a real outside the qint64 range is absent.
        return TextScan::roundHalfAway(value.get_double().value_unsafe());
    case element_type::BOOL:
        return value.get_bool().value_unsafe() ? 1 : 0;
    case element_type::STRING: {
        const std::string_view text = TextScan::trimmed(stringOf(value));
        if (text.empty())
            return std::nullopt;
        // The integer reading must come first: a double is exact only up to 2^53, so
        // 9007199254740993 would lose its last digit as a real. Hexadecimal is understood only
        // here too. A text such as "7.6" falls through to the real reading and gives 8.
        if (const auto n = TextScan::integerLiteral(text))
            return n;
        if (const auto real = TextScan::realLiteral(text))
            return TextScan::roundHalfAway(*real);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool boolean(element value, bool fallback)
{
    switch (value.type()) {
    case element_type::BOOL:
        return value.get_bool().value_unsafe();
    case element_type::INT64:
        return value.get_int64().value_unsafe() != 0;
    case element_type::UINT64:
        // This type starts above the qint64 range, so the value cannot be zero.
        return true;
    case element_type::DOUBLE:
        return value.get_double().value_unsafe() != 0.0;
    case element_type::STRING: {
        const std::string_view text = TextScan::trimmed(stringOf(value));
        using TextScan::equalsLowerAscii;
        if (equalsLowerAscii(text, "1") || equalsLowerAscii(text, "true") || equalsLowerAscii(text, "yes") ||
            equalsLowerAscii(text, "on"))
            return true;
        // Blank text is a definite false, even when the fallback is true; only unknown words get
        // the fallback.
        if (text.empty() || equalsLowerAscii(text, "0") || equalsLowerAscii(text, "false") ||
            equalsLowerAscii(text, "no") || equalsLowerAscii(text, "off"))
            return false;
        return fallback;
    }
    default:
        return fallback;
    }
}

std::optional<double> decimal(element value)
{
    switch (value.type()) {
    case element_type::INT64:
        return double(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return double(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return value.get_double().value_unsafe();
    case element_type::STRING: {
        const std::string_view text = TextScan::trimmed(stringOf(value));
        if (text.empty())
            return std::nullopt;
        const auto real = TextScan::realLiteral(text);
        // The real reader can return infinity, for instance for "1e999", and such values stop
        // here. Booleans are absent too, unlike in integer.
        if (!real || !std::isfinite(*real))
            return std::nullopt;
        return real;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> dateTime(element value)
{
    switch (value.type()) {
    case element_type::INT64:
        return JsonDateTime::fromEpochSeconds(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return std::nullopt; // past 2100 in any unit
    case element_type::DOUBLE: {
        const double truncated = std::trunc(value.get_double().value_unsafe());
        // Converting a double outside the qint64 range is undefined, so this test must precede the
        // cast. Written as a negation, it turns NaN away as well, since each comparison with NaN
        // is false.
        if (!(std::abs(truncated) < 9223372036854775808.0))
            return std::nullopt;
        return JsonDateTime::fromEpochSeconds(qint64(truncated));
    }
    case element_type::STRING:
        return JsonDateTime::fromText(stringOf(value));
    default:
        return std::nullopt;
    }
}

QString textForm(element value)
{
    switch (value.type()) {
    case element_type::STRING:
        return TextScan::toQString(stringOf(value));
    case element_type::ARRAY:
    case element_type::OBJECT:
        return QString::fromStdString(simdjson::minify(value));
    case element_type::NULL_VALUE:
        return u"null"_s;
    default:
        // Numbers and booleans arrive here, and str has a text for them.
        return str(value).value_or(QString());
    }
}

QStringList strings(element value)
{
    QStringList out;
    switch (value.type()) {
    case element_type::NULL_VALUE:
        break;
    case element_type::ARRAY: {
        const simdjson::dom::array array = value.get_array().value_unsafe();
        for (const element item : array) {
            if (isNull(item))
                continue;
            // Text inside an array is trimmed but not split, so ["a,b"] stays one entry.
            if (item.type() == element_type::STRING) {
                const std::string_view text = TextScan::trimmed(stringOf(item));
                if (!text.empty())
                    out.append(TextScan::toQString(text));
                continue;
            }
            // A nested array or object becomes one entry of compact JSON; it is not flattened.
            const QString text = textForm(item).trimmed();
            if (!text.isEmpty())
                out.append(text);
        }
        break;
    }
    case element_type::STRING: {
        const std::string_view text = stringOf(value);
        size_t start = 0;
        // For "a, ;b" the parts are "a", " " and "b", and the blank one is dropped. The last part
        // sets end to the size, so start becomes size + 1 and the loop stops. Until then start is
        // at most the size, which substr requires.
        while (start <= text.size()) {
            size_t end = text.find_first_of(",;|", start);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view part = TextScan::trimmed(text.substr(start, end - start));
            if (!part.empty())
                out.append(TextScan::toQString(part));
            start = end + 1;
        }
        break;
    }
    default:
        out.append(textForm(value));
        break;
    }
    return out;
}

} // namespace JsonValue
