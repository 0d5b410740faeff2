/*
 * Computes how far a film or episode was watched and converts that point to and from JSON, with
 * times as integer milliseconds under the same keys both ways.
 */
#include "data/models/resumepoint.h"

#include "core/json/json.h"
#include "data/models/jsontext.h"

#include <algorithm>

double ResumePoint::fraction() const
{
    // Keeps a zero or negative duration out of the division; such a point yields 0 and so does not
    // count as finished.
    if (duration.count() < 1)
        return 0.0;
    return std::clamp(double(position.count()) / double(duration.count()), 0.0, 1.0);
}

std::optional<ResumePoint> ResumePoint::fromJson(const Json& json)
{
    auto id = json.str("id");
    const auto position = json.integer("position_ms");
    const auto duration = json.integer("duration_ms");
    if (!id || !position || !duration)
        return std::nullopt;
    const auto updated = json.integer("updated_at");
    // The values are matched to the members by position, so they must follow the declaration order
    // in ResumePoint.
    return ResumePoint{
        std::move(*id), std::chrono::milliseconds(*position), std::chrono::milliseconds(*duration),
        updated ? QDateTime::fromMSecsSinceEpoch(*updated, Qt::UTC) : QDateTime::currentDateTimeUtc(),
        json.str("label")};
}

boost::json::object ResumePoint::toJson() const
{
    boost::json::object object;
    object["id"] = jsonText(id);
    object["position_ms"] = std::int64_t(position.count());
    object["duration_ms"] = std::int64_t(duration.count());
    object["updated_at"] = std::int64_t(updatedAt.toMSecsSinceEpoch());
    object["label"] = jsonText(label);
    return object;
}
