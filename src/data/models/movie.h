#pragma once

#include "core/json/json.h"
#include "data/models/titlefacts.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <boost/json/object.hpp>
#include <optional>

// A film of the catalogue. Read from a listing element, a detail answer or the compact cache form.
struct Movie
{
    QString streamId;
    QString name;
    std::optional<QString> categoryId;
    std::optional<QString> streamIcon;
    std::optional<double> rating;
    std::optional<QString> containerExtension;
    std::optional<QDateTime> added;
    TitleFacts titleFacts;

    // Nothing without an id (`stream_id`, or `vod_id` in detail answers) or a name (`name` or `title`).
    static std::optional<Movie> fromJson(const Json& json);
    boost::json::object toJson() const;

    const TitleTags& titleTags() const { return titleFacts.tags(name); }
    ChannelQuality quality() const { return titleFacts.quality(name); }

    bool operator==(const Movie&) const = default;
};

// Travels in a QVariant to the detail pages.
Q_DECLARE_METATYPE(Movie)
