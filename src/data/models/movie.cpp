/*
 * Reads a film from JSON whose key names vary between listings and detail answers, and writes it
 * back under one fixed set of keys. Those keys are among the ones the reader accepts, so written
 * records can be read by the same fromJson().
 */
#include "data/models/movie.h"

#include "data/models/catalogfields.h"
#include "data/models/cleanurl.h"

using namespace Qt::StringLiterals;

std::optional<Movie> Movie::fromJson(const Json& json)
{
    auto streamId = CatalogFields::id(json, "stream_id");
    if (!streamId) {
        if (auto vodId = json.integer("vod_id"))
            streamId = QString::number(*vodId);
    }
    auto name = CatalogFields::firstText(json, {"name", "title"});
    if (!streamId || !name)
        return std::nullopt;
    Movie movie;
    movie.streamId = std::move(*streamId);
    movie.name = std::move(*name);
    movie.categoryId = json.str("category_id");
    // cleanUrl sees only the one text picked from these keys; if it rejects that, the icon stays
    // absent even when a later key holds a usable address.
    movie.streamIcon = cleanUrl(CatalogFields::firstText(json, {"stream_icon", "cover", "movie_image", "cover_big"}));
    movie.rating = CatalogFields::rating(json);
    movie.containerExtension = json.str("container_extension");
    movie.added = json.dateTime("added");
    return movie;
}

boost::json::object Movie::toJson() const
{
    using namespace CatalogFields;
    boost::json::object json;
    json["stream_id"] = text(streamId);
    json["name"] = text(name);
    json["category_id"] = text(categoryId);
    json["stream_icon"] = text(streamIcon);
    json["rating"] = decimal(rating);
    json["container_extension"] = text(containerExtension);
    json["added"] = instant(added);
    return json;
}
