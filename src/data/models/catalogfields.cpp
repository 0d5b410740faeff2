/*
 * Turns loosely typed listing fields into optional values and writes values back as JSON. Absent
 * values are written as null, so a key stays present even when it has nothing to say.
 */
#include "data/models/catalogfields.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace CatalogFields {

std::optional<QString> id(const Json& json, std::string_view key)
{
    // The number reading goes first so that different spellings of one id compare equal as text.
    if (auto number = json.integer(key))
        return QString::number(*number);
    return json.str(key);
}

std::optional<double> rating(const Json& json)
{
    if (auto tenBased = json.decimal("rating"); tenBased && *tenBased > 0)
        return std::clamp(*tenBased, 0.0, 10.0);
    // A rating of 0 with a five-based 4.2 gives 8.4; a five-based 5.5 doubles to 11 and is cut to
    // 10.
    if (auto fiveBased = json.decimal("rating_5based"); fiveBased && *fiveBased > 0)
        return std::clamp(*fiveBased * 2, 0.0, 10.0);
    return std::nullopt;
}

std::optional<QString> firstText(const Json& json, std::initializer_list<std::string_view> keys)
{
    for (auto key : keys) {
        if (auto value = json.str(key))
            return value;
    }
    return std::nullopt;
}

boost::json::value text(const QString& value)
{
    // The bytes need a name because the view below only points at them until the JSON string has
    // copied them.
    const QByteArray utf8 = value.toUtf8();
    return boost::json::string(boost::json::string_view(utf8.constData(), size_t(utf8.size())));
}

boost::json::value text(const std::optional<QString>& value)
{
    return value ? text(*value) : boost::json::value(nullptr);
}

boost::json::value decimal(const std::optional<double>& value)
{
    return value ? boost::json::value(*value) : boost::json::value(nullptr);
}

boost::json::value instant(const std::optional<QDateTime>& value)
{
    if (!value || !value->isValid())
        return nullptr;
    // Bounds of the epoch reader: up to 10^11 it means seconds, after 2100-01-01 it gives nothing.
    constexpr qint64 secondsLimit = 100'000'000'000;
    constexpr qint64 latest = 4'102'444'800'000;
    const qint64 ms = value->toMSecsSinceEpoch();
    // 1970-01-02 is 86,400,000 ms; written as a number it would be read as seconds and land in
    // 1972, so it goes out as text.
    if (ms > secondsLimit && ms <= latest)
        return ms;
    return text(value->toUTC().toString(Qt::ISODateWithMs));
}

} // namespace CatalogFields
