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
    // Set by M3U playlists; Xtream channels are opened through the panel's stream addresses. Kept as
    // text: a parsed QUrl per channel would cost more than reading the whole playlist.
    std::optional<QString> url;
    TitleFacts titleFacts;

    // Nothing without a stream id or a name.
    static std::optional<Channel> fromJson(const Json& json);
    boost::json::object toJson() const;

    const TitleTags& titleTags() const { return titleFacts.tags(name); }
    ChannelQuality quality() const { return titleFacts.quality(name); }

    bool operator==(const Channel&) const = default;
};

// Moving a channel in memory is safe (its Qt members are relocatable), so big lists grow by realloc.
Q_DECLARE_TYPEINFO(Channel, Q_RELOCATABLE_TYPE);
