#pragma once

#include "core/json/json.h"
#include "data/models/clock.h"

#include <QDateTime>
#include <QString>
#include <boost/json/object.hpp>
#include <chrono>
#include <optional>

// One guide entry of a channel. The time-dependent answers take "now" from Clock unless given one.
struct Programme
{
    QString channelId;
    QString title;
    QDateTime start;
    QDateTime end;
    std::optional<QString> description;
    bool hasArchive = false;

    // A panel's entry; `streamId` names the channel when the entry does not. Nothing without a start and
    // an end after it.
    static std::optional<Programme> fromJson(const Json& json, const QString& streamId);
    // The cache form written by toJson (texts already decoded, instants in epoch milliseconds).
    static std::optional<Programme> fromCache(const Json& json);
    boost::json::object toJson() const;

    std::chrono::milliseconds duration() const;
    // Whole seconds run since the start over the whole seconds of the duration, within 0..1.
    double progress(const QDateTime& now = Clock::now()) const;
    bool isLive(const QDateTime& now = Clock::now()) const;
    bool isFinished(const QDateTime& now = Clock::now()) const;

    bool operator==(const Programme&) const = default;
};
