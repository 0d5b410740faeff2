/*
 * Reads JSON objects leniently through simdjson: a missing or null value becomes nullopt, a
 * fallback or an empty container instead of an error. The keyed readers go through operator[],
 * which folds missing and null into one case, and leave conversion to JsonValue. `object` and
 * `objects` return further views into the same document, so nested records depend on its lifetime
 * too.
 */
#include "core/json/json.h"

#include "core/json/jsondatetime.h"
#include "core/json/jsondocument.h"
#include "core/json/jsonvalue.h"
#include "core/json/textscan.h"

#include <algorithm>

using simdjson::dom::element;
using simdjson::dom::element_type;

namespace {

simdjson::dom::object emptyObject()
{
    // Static, so the views that default-constructed Json objects hold stay valid while the program
    // runs; it is parsed once, on first use.
    static const JsonDocument document = *JsonDocument::parse("{}");
    return document.root().get_object().value_unsafe();
}

} // namespace

Json::Json() : m_object(emptyObject()) {}

Json Json::of(element value)
{
    // The type test must come first, because value_unsafe skips simdjson's own error check.
    if (value.type() == element_type::OBJECT)
        return Json(value.get_object().value_unsafe());
    return Json();
}

std::vector<Json> Json::listOf(element value)
{
    std::vector<Json> out;
    if (value.type() == element_type::ARRAY) {
        const auto array = value.get_array().value_unsafe();
        out.reserve(array.size());
        for (const element item : array)
            if (item.type() == element_type::OBJECT)
                out.push_back(Json(item.get_object().value_unsafe()));
        return out;
    }
    if (value.type() != element_type::OBJECT)
        return out;
    const auto object = value.get_object().value_unsafe();
    std::vector<std::pair<qint64, Json>> keyed;
    keyed.reserve(object.size());
    for (const auto field : object) {
        if (field.value.type() != element_type::OBJECT)
            continue;
        // Keys are compared as numbers, not as text: "10", "2" and "x" become 10, 2 and 0, which
        // gives the order "x", "2", "10".
        const qint64 key = TextScan::integerLiteral(TextScan::trimmed(field.key)).value_or(0);
        keyed.emplace_back(key, Json(field.value.get_object().value_unsafe()));
    }
    // Panels usually send "0", "1", … in order already.
    auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    // The stable sort keeps document order among equal keys, such as several non-numeric ones that
    // all count as 0.
    if (!std::is_sorted(keyed.begin(), keyed.end(), byKey))
        std::stable_sort(keyed.begin(), keyed.end(), byKey);
    out.reserve(keyed.size());
    for (const auto& [key, json] : keyed)
        out.push_back(json);
    return out;
}

std::optional<element> Json::operator[](std::string_view key) const
{
    element value;
    // at_key walks the fields from the start, so a lookup costs more in wide objects, and the
    // first of two equal keys wins.
    if (m_object.at_key(key).get(value) != simdjson::SUCCESS || JsonValue::isNull(value))
        return std::nullopt;
    return value;
}

bool Json::has(std::string_view key) const
{
    return (*this)[key].has_value();
}

std::optional<QString> Json::str(std::string_view key) const
{
    const auto value = (*this)[key];
    return value ? JsonValue::str(*value) : std::nullopt;
}

QString Json::text(std::string_view key, const QString& fallback) const
{
    auto value = str(key);
    return value ? std::move(*value) : fallback;
}

std::optional<qint64> Json::integer(std::string_view key) const
{
    const auto value = (*this)[key];
    return value ? JsonValue::integer(*value) : std::nullopt;
}

bool Json::boolean(std::string_view key, bool fallback) const
{
    const auto value = (*this)[key];
    return value ? JsonValue::boolean(*value, fallback) : fallback;
}

std::optional<double> Json::decimal(std::string_view key) const
{
    const auto value = (*this)[key];
    return value ? JsonValue::decimal(*value) : std::nullopt;
}

std::optional<QDateTime> Json::dateTime(std::string_view key) const
{
    const auto value = (*this)[key];
    return value ? JsonValue::dateTime(*value) : std::nullopt;
}

std::optional<QDateTime> Json::fromEpochSeconds(qint64 n)
{
    return JsonDateTime::fromEpochSeconds(n);
}

Json Json::object(std::string_view key) const
{
    const auto value = (*this)[key];
    // Falling back to the empty object lets callers chain lookups without testing each level.
    return value ? of(*value) : Json();
}

std::vector<Json> Json::objects(std::string_view key) const
{
    const auto value = (*this)[key];
    return value ? listOf(*value) : std::vector<Json>();
}

QStringList Json::strings(std::string_view key) const
{
    const auto value = (*this)[key];
    return value ? JsonValue::strings(*value) : QStringList();
}

std::optional<QString> Json::base64Text(std::string_view key) const
{
    const auto text = str(key);
    return text ? std::optional(decodeMaybeBase64(*text)) : std::nullopt;
}

// Decodes only if every test passes; otherwise the original text comes back, untrimmed. "TmV3cw=="
// becomes "News", while a plain "News" has a valid length and alphabet but decodes to the bytes 35
// EC 2C, which are not UTF-8, and so stays as it is.
QString Json::decodeMaybeBase64(const QString& text)
{
    const QString u = text.trimmed();
    if (u.isEmpty() || u.size() % 4 != 0)
        return text;
    for (const QChar c : u) {
        const char16_t ch = c.unicode();
        const bool alphabet = (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') ||
                              (ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'/' || ch == u'=';
        if (!alphabet)
            return text;
    }
    // The loop above accepts '=' anywhere; strict decoding is what refuses misplaced padding.
    const auto decoded = QByteArray::fromBase64Encoding(
        u.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return text;
    const QByteArray& bytes = decoded.decoded;
    // Checked beforehand because fromUtf8 does not fail on bad bytes but puts replacement
    // characters in their place.
    if (!simdjson::validate_utf8(bytes.constData(), size_t(bytes.size())))
        return text;
    const QString result = QString::fromUtf8(bytes);
    for (const QChar c : result) {
        const char16_t ch = c.unicode();
        // Tab, line feed, carriage return and the two codes between them (9 to 13) may occur in
        // text; other codes below 32 point to binary data.
        if (ch < 9 || (ch >= 14 && ch < 32))
            return text;
    }
    return result;
}
