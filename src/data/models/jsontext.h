#pragma once

#include <QDateTime>
#include <QString>
#include <boost/json/value.hpp>
#include <optional>

// Small conversions from Qt values to Boost.JSON values for the records' toJson.

inline boost::json::value jsonText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(utf8.constData(), std::size_t(utf8.size()));
}

inline boost::json::value jsonText(const std::optional<QString>& text)
{
    return text ? jsonText(*text) : boost::json::value(nullptr);
}

// ISO 8601 in UTC with a trailing "Z", to the millisecond.
inline boost::json::value jsonUtc(const QDateTime& time)
{
    return jsonText(time.toUTC().toString(Qt::ISODateWithMs));
}

inline boost::json::value jsonUtc(const std::optional<QDateTime>& time)
{
    return time ? jsonUtc(*time) : boost::json::value(nullptr);
}
