#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// Fields that the film and series detail answers share in their `info` object.
namespace DetailFields {

QStringList cast(const Json& info);
std::optional<QString> director(const Json& info);
QStringList genres(const Json& info);
// The first address of `backdrop_path` when it is a usable picture address.
std::optional<QString> backdrop(const Json& info);
// `duration_secs`, else `duration` as "s", "m:s" or "h:m:s".
std::optional<qint64> durationSecs(const Json& info);
// `releasedate`, else `release_date`; panels mostly send a bare date, read as that day in local time.
std::optional<QDateTime> releaseDate(const Json& info);

} // namespace DetailFields
