#include "data/models/channel.h"

#include "data/models/catalogfields.h"
#include "data/models/cleanurl.h"

using namespace Qt::StringLiterals;

std::optional<Channel> Channel::fromJson(const Json& json)
{
    auto streamId = CatalogFields::id(json, "stream_id");
    auto name = json.str("name");
    if (!streamId || !name)
        return std::nullopt;
    Channel channel;
    channel.streamId = std::move(*streamId);
    channel.name = std::move(*name);
    channel.num = json.integer("num").value_or(0);
    channel.categoryId = json.str("category_id");
    channel.streamIcon = cleanUrl(json.str("stream_icon"));
    channel.epgChannelId = json.str("epg_channel_id");
    channel.tvArchiveDuration = json.integer("tv_archive_duration").value_or(0);
    channel.hasArchive = json.boolean("tv_archive") || channel.tvArchiveDuration >= 1;
    channel.added = json.dateTime("added");
    channel.url = cleanUrl(json.str("url"));
    return channel;
}

boost::json::object Channel::toJson() const
{
    using namespace CatalogFields;
    boost::json::object json;
    json["stream_id"] = text(streamId);
    json["name"] = text(name);
    json["num"] = num;
    json["category_id"] = text(categoryId);
    json["stream_icon"] = text(streamIcon);
    json["epg_channel_id"] = text(epgChannelId);
    json["tv_archive"] = hasArchive;
    json["tv_archive_duration"] = tvArchiveDuration;
    json["added"] = instant(added);
    json["url"] = url ? text(*url) : boost::json::value(nullptr);
    return json;
}
