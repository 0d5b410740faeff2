#pragma once

#include <QDateTime>
#include <QString>
#include <boost/json/object.hpp>
#include <chrono>
#include <optional>

class Json;

// Where a film or episode was left off. A point at 95 % or more counts as finished and is never
// stored; one is offered for resuming only past the first minute.
struct ResumePoint
{
    static constexpr double finishedFraction = 0.95;
    static constexpr std::chrono::milliseconds minimumResumable{60000};

    QString id;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};
    // In UTC, so it stays the same instant if the system's zone changes while the program runs.
    QDateTime updatedAt;
    std::optional<QString> label;

    // position / duration clamped to 0…1; 0 when the duration is under 1 ms.
    double fraction() const;
    bool isFinished() const { return fraction() >= finishedFraction; }
    bool isResumable() const { return fraction() < finishedFraction && position > minimumResumable; }

    // Absent without "id", "position_ms" or "duration_ms". A missing "updated_at" reads as now.
    static std::optional<ResumePoint> fromJson(const Json& json);
    boost::json::object toJson() const;

    bool operator==(const ResumePoint&) const = default;
};
