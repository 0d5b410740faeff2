/*
 * Reads a catalogue series from JSON in a light and a full form and writes it back out. fromJson
 * builds on fromListJson, so both refuse the same entries and a field added to the listing reaches
 * the detail too. toJson leaves out titleFacts, which can be worked out again from the name.
 */
#include "data/models/series.h"

#include "data/models/catalogfields.h"
#include "data/models/cleanurl.h"

using namespace Qt::StringLiterals;

std::optional<Series> Series::fromListJson(const Json& json)
{
    auto seriesId = CatalogFields::id(json, "series_id");
    auto name = CatalogFields::firstText(json, {"name", "title"});
    if (!seriesId || !name)
        return std::nullopt;
    Series series;
    series.seriesId = std::move(*seriesId);
    series.name = std::move(*name);
    series.categoryId = json.str("category_id");
    // The first usable key in this order supplies the picture, and its text then goes through
    // cleanUrl.
    series.cover = cleanUrl(CatalogFields::firstText(json, {"cover", "cover_big", "series_image"}));
    series.rating = CatalogFields::rating(json);
    series.lastModified = json.dateTime("last_modified");
    return series;
}

std::optional<Series> Series::fromJson(const Json& json)
{
    auto series = fromListJson(json);
    if (series)
        series->plot = json.str("plot");
    return series;
}

boost::json::object Series::toJson() const
{
    using namespace CatalogFields;
    boost::json::object json;
    json["series_id"] = text(seriesId);
    json["name"] = text(name);
    json["category_id"] = text(categoryId);
    json["cover"] = text(cover);
    json["rating"] = decimal(rating);
    json["plot"] = text(plot);
    json["last_modified"] = instant(lastModified);
    return json;
}
