/*
 * Assembles the detail record of a film, reading the film itself from both halves of the answer
 * merged and the page's extra fields from info alone.
 */
#include "data/models/moviedetail.h"

#include "data/models/catalogfields.h"
#include "data/models/detailfields.h"
#include "data/models/jsonmerge.h"

std::optional<MovieDetail> MovieDetail::fromJson(const Json& answer)
{
    const Json info = answer.object("info");
    // movie_data goes on top, so its id and name win over equal keys in info.
    const JsonDocument merged = jsonMerge(info, answer.object("movie_data"));
    auto movie = Movie::fromJson(Json::of(merged.root()));
    if (!movie)
        return std::nullopt;
    MovieDetail detail;
    detail.movie = std::move(*movie);
    detail.plot = CatalogFields::firstText(info, {"plot", "description"});
    detail.cast = DetailFields::cast(info);
    detail.director = DetailFields::director(info);
    detail.genres = DetailFields::genres(info);
    detail.releaseDate = DetailFields::releaseDate(info);
    detail.durationSecs = DetailFields::durationSecs(info);
    detail.backdrop = DetailFields::backdrop(info);
    return detail;
}
