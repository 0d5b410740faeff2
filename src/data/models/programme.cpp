/*
 * Turns guide entries from two JSON shapes, a panel's answer and the program's own cache, into
 * Programme values and answers questions about their place in time. Both readers first need a
 * start and an end, then fill the fields and pass the result through the same final check. toJson
 * writes the keys that fromCache reads, so those two must change together. The time queries
 * compare the stored instants with the moment they are given.
 */
#include "data/models/programme.h"

#include "core/json/textscan.h"
#include "data/models/catalogfields.h"

#include <algorithm>
#include <simdjson.h>

using namespace Qt::StringLiterals;

namespace {

// Keys are tried in the order given and the first that reads as an instant wins; one that
// json.dateTime cannot read does not stop the search.
std::optional<QDateTime> firstInstant(const Json& json, std::initializer_list<std::string_view> keys)
{
    for (auto key : keys) {
        if (auto instant = json.dateTime(key))
            return instant;
    }
    return std::nullopt;
}

// The cache holds texts exactly as shown; reading them trimmed would change a decoded title with spaces.
std::optional<QString> exactText(const Json& json, std::string_view key)
{
    if (auto value = json[key]; value && value->is_string()) {
        const std::string_view utf8 = value->get_string().value_unsafe();
        if (!utf8.empty())
            return TextScan::toQString(utf8);
    }
    // Reached when the member is missing, empty or not a string; json.str then decides.
    return json.str(key);
}

std::optional<QDateTime> epochMs(const Json& json, std::string_view key)
{
    if (auto ms = json.integer(key))
        return QDateTime::fromMSecsSinceEpoch(*ms);
    return std::nullopt;
}

std::optional<Programme> checked(Programme programme)
{
    // An end equal to the start is refused too, so a programme from either reader has a positive
    // duration.
    if (!programme.start.isValid() || !programme.end.isValid() || programme.end <= programme.start)
        return std::nullopt;
    return programme;
}

} // namespace

std::optional<Programme> Programme::fromJson(const Json& json, const QString& streamId)
{
    auto start = firstInstant(json, {"start", "start_timestamp"});
    auto end = firstInstant(json, {"end", "stop_timestamp", "stop"});
    if (!start || !end)
        return std::nullopt;
    Programme programme;
    programme.channelId = CatalogFields::firstText(json, {"channel_id", "epg_channel_id"}).value_or(streamId);
    programme.title = json.base64Text("title").value_or(u"No title"_s);
    programme.start = *start;
    programme.end = *end;
    programme.description = json.base64Text("description");
    programme.hasArchive = json.boolean("has_archive");
    return checked(std::move(programme));
}

std::optional<Programme> Programme::fromCache(const Json& json)
{
    auto start = epochMs(json, "start_ms");
    auto end = epochMs(json, "end_ms");
    if (!start || !end)
        return std::nullopt;
    Programme programme;
    programme.channelId = exactText(json, "channel_id").value_or(QString());
    programme.title = exactText(json, "title").value_or(u"No title"_s);
    programme.start = *start;
    programme.end = *end;
    programme.description = exactText(json, "description");
    programme.hasArchive = json.boolean("has_archive");
    return checked(std::move(programme));
}

boost::json::object Programme::toJson() const
{
    using namespace CatalogFields;
    boost::json::object json;
    json["channel_id"] = text(channelId);
    json["title"] = text(title);
    json["start_ms"] = start.toMSecsSinceEpoch();
    json["end_ms"] = end.toMSecsSinceEpoch();
    json["description"] = text(description);
    json["has_archive"] = hasArchive;
    return json;
}

std::chrono::milliseconds Programme::duration() const
{
    return std::chrono::milliseconds(start.msecsTo(end));
}

double Programme::progress(const QDateTime& now) const
{
    // Both spans are cut to whole seconds: 45,500 ms run of 90,900 ms gives 45 / 90 = 0.5. A total
    // under one second returns 0 before the division.
    const qint64 total = start.msecsTo(end) / 1000;
    if (total < 1)
        return 0;
    const qint64 elapsed = start.msecsTo(now) / 1000;
    return std::clamp(double(elapsed) / double(total), 0.0, 1.0);
}

bool Programme::isLive(const QDateTime& now) const
{
    // The end is exclusive: when one programme ends as the next starts, only the later one is live
    // at that instant.
    return now >= start && now < end;
}

bool Programme::isFinished(const QDateTime& now) const
{
    return now > end;
}
