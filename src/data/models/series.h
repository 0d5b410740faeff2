#pragma once

#include "core/json/json.h"
#include "data/models/titlefacts.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <boost/json/object.hpp>
#include <optional>

// A series of the catalogue. The listing reading leaves `plot` empty (lists are big and never show it);
// the detail reading keeps it.
struct Series
{
    QString seriesId;
    QString name;
    std::optional<QString> categoryId;
    std::optional<QString> cover;
    std::optional<double> rating;
    std::optional<QString> plot;
    std::optional<QDateTime> lastModified;
    TitleFacts titleFacts;

    // Nothing without `series_id` or a name (`name` or `title`).
    static std::optional<Series> fromListJson(const Json& json);
    static std::optional<Series> fromJson(const Json& json);
    boost::json::object toJson() const;

    const TitleTags& titleTags() const { return titleFacts.tags(name); }
    ChannelQuality quality() const { return titleFacts.quality(name); }

    bool operator==(const Series&) const = default;
};

// Travels in a QVariant to the detail pages.
Q_DECLARE_METATYPE(Series)
