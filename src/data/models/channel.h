#pragma once

#include "core/json/json.h"
#include "data/models/titlefacts.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <boost/json/object.hpp>
#include <optional>

// A live channel. Read from a panel's listing element or from the compact cache form by the same fromJson.
struct Channel
{
    QString streamId;
    QString name;
    qint64 num = 0;
    std::optional<QString> categoryId;
    std::optional<QString> streamIcon;
    std::optional<QString> epgChannelId;
    bool hasArchive = false;
    qint64 tvArchiveDuration = 0;
    std::optional<QDateTime> added;
    // Set by M3U playlists; Xtream channels are opened through the panel's stream addresses.
    std::optional<QUrl> url;
    TitleFacts titleFacts;

    // Nothing without a stream id or a name.
    static std::optional<Channel> fromJson(const Json& json);
    boost::json::object toJson() const;

    const TitleTags& titleTags() const { return titleFacts.tags(name); }
    ChannelQuality quality() const { return titleFacts.quality(name); }

    bool operator==(const Channel&) const = default;
};
