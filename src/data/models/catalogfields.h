#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <boost/json.hpp>
#include <initializer_list>
#include <optional>
#include <string_view>

// Field rules shared by the catalog records: how ids and ratings are read, and how values are written in
// the compact cache form that the same readers take back.
namespace CatalogFields {

// An id sent as 42, "42" or "42.0" reads "42"; a non-numeric id stays as sent.
std::optional<QString> id(const Json& json, std::string_view key);

// `rating` when above 0, else twice `rating_5based` when above 0, limited to 0..10; 0 counts as none.
std::optional<double> rating(const Json& json);

// `Json::str` of the first key that has a text.
std::optional<QString> firstText(const Json& json, std::initializer_list<std::string_view> keys);

boost::json::value text(const QString& value);
boost::json::value text(const std::optional<QString>& value);
boost::json::value decimal(const std::optional<double>& value);

// Epoch milliseconds. An instant the epoch reader would take for seconds or refuse (before 1973-03-03 or
// after 2100) is written as ISO 8601 text instead, so reading the cache back never moves a date.
boost::json::value instant(const std::optional<QDateTime>& value);

} // namespace CatalogFields
