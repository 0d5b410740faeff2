/*
 * Builds an episode from a series answer's element, taking identity and numbering from the element
 * itself and descriptive fields from its nested info object.
 */
#include "data/models/episode.h"

#include "data/models/catalogfields.h"
#include "data/models/cleanurl.h"

using namespace Qt::StringLiterals;

std::optional<Episode> Episode::fromJson(const Json& json, qint64 fallbackSeason)
{
    auto id = CatalogFields::id(json, "id");
    if (!id)
        return std::nullopt;
    const Json info = json.object("info");
    Episode episode;
    episode.id = std::move(*id);
    // The element's own title wins, then the name in info, then the fixed word.
    episode.title = json.str("title").value_or(info.text("name", u"Episode"_s));
    episode.season = json.integer("season").value_or(fallbackSeason);
    episode.episodeNum = json.integer("episode_num").value_or(0);
    episode.containerExtension = json.str("container_extension");
    episode.plot = CatalogFields::firstText(info, {"plot", "description"});
    episode.image = cleanUrl(info.str("movie_image"));
    return episode;
}

QString Episode::label() const
{
    // Padding never cuts: 5 becomes "05" and 120 stays "120".
    auto twoDigits = [](qint64 n) { return QString::number(n).rightJustified(2, u'0'); };
    return u"S"_s + twoDigits(season) + u"E"_s + twoDigits(episodeNum);
}
