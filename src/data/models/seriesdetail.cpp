/*
 * Builds a series detail from a panel's answer, whose "info" object supplies the series and
 * credits and whose "episodes" member supplies the seasons. Episodes may come as an object keyed
 * by season or as a list, and each shape has its own reader; both end in seasons that hold at
 * least one episode and are sorted by episode number. Seasons themselves stay in order of first
 * appearance, so callers that need them by number use seasons() and then episodesOf().
 */
#include "data/models/seriesdetail.h"

#include "data/models/catalogfields.h"
#include "data/models/detailfields.h"
#include "data/models/jsonmerge.h"

#include <boost/json.hpp>
#include <algorithm>
#include <simdjson.h>

using namespace Qt::StringLiterals;

namespace {

// Stable, so episodes sharing a number keep the order of the answer.
void sortByNumber(QList<Episode>& episodes)
{
    std::stable_sort(episodes.begin(), episodes.end(),
                     [](const Episode& a, const Episode& b) { return a.episodeNum < b.episodeNum; });
}

// Reads " 2 " as 2; a key that is no number, such as "Extras", becomes season 0.
qint64 seasonKey(std::string_view key)
{
    const QString text = QString::fromUtf8(key.data(), qsizetype(key.size())).trimmed();
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? number : 0;
}

// Different keys can give the same number, such as "1" and "01". The later list then replaces the
// earlier one but keeps its place in the order.
void putSeason(QList<Season>& seasons, qint64 number, QList<Episode> episodes)
{
    for (Season& season : seasons) {
        if (season.number == number) {
            season.episodes = std::move(episodes);
            return;
        }
    }
    seasons.append({number, std::move(episodes)});
}

// Keyed by season ("1": [...], "2": [...]): episodes are filed under the key whatever their own field says.
QList<Season> seasonsFromObject(simdjson::dom::object object)
{
    QList<Season> seasons;
    for (auto field : object) {
        const qint64 number = seasonKey(field.key);
        QList<Episode> episodes;
        for (const Json& element : Json::listOf(field.value)) {
            if (auto episode = Episode::fromJson(element, number))
                episodes.append(std::move(*episode));
        }
        // Skipped before putSeason, so an empty list cannot wipe out a season already filed under
        // the same number.
        if (episodes.isEmpty())
            continue;
        sortByNumber(episodes);
        putSeason(seasons, number, std::move(episodes));
    }
    return seasons;
}

// A plain list: each episode goes to its own season. Some panels nest one list per season; those inner
// lists are read the same way rather than lost.
QList<Season> seasonsFromList(simdjson::dom::array list)
{
    QList<Season> seasons;
    auto file = [&seasons](simdjson::dom::element element) {
        // The 1 is the season number handed to Episode::fromJson; filing below goes by the season
        // the episode comes back with.
        auto episode = Episode::fromJson(Json::of(element), 1);
        if (!episode)
            return;
        for (Season& season : seasons) {
            if (season.number == episode->season) {
                season.episodes.append(std::move(*episode));
                return;
            }
        }
        seasons.append({episode->season, {std::move(*episode)}});
    };
    for (auto element : list) {
        if (element.is_object()) {
            file(element);
        } else if (element.is_array()) {
            const simdjson::dom::array season = element.get_array().value_unsafe();
            for (auto inner : season) {
                // Only one level of nesting is followed; anything else inside an inner list is
                // ignored.
                if (inner.is_object())
                    file(inner);
            }
        }
    }
    // Sorting waits until the whole list is read, because episodes of one season may be scattered
    // across it.
    for (Season& season : seasons)
        sortByNumber(season.episodes);
    return seasons;
}

// Series::fromJson refuses an entry without an id, so the known id is made into a small JSON
// document and merged with `info` first. If the reading still fails, a record with just the id and
// a name is returned.
Series seriesFrom(const Json& info, const QString& seriesId)
{
    boost::json::object idMember;
    idMember["series_id"] = CatalogFields::text(seriesId);
    const auto idDocument = JsonDocument::parse(boost::json::serialize(idMember));
    const JsonDocument merged = jsonMerge(info, idDocument ? Json::of(idDocument->root()) : Json());
    if (auto series = Series::fromJson(Json::of(merged.root())))
        return std::move(*series);
    Series fallback;
    fallback.seriesId = seriesId;
    fallback.name = info.text("name", u"Series"_s);
    return fallback;
}

} // namespace

SeriesDetail SeriesDetail::fromJson(const Json& answer, const QString& seriesId)
{
    const Json info = answer.object("info");
    SeriesDetail detail;
    detail.series = seriesFrom(info, seriesId);
    // A missing member, or one that is neither object nor array, leaves the detail without
    // seasons.
    if (auto episodes = answer["episodes"]) {
        if (episodes->is_object())
            detail.episodes = seasonsFromObject(episodes->get_object().value_unsafe());
        else if (episodes->is_array())
            detail.episodes = seasonsFromList(episodes->get_array().value_unsafe());
    }
    detail.cast = DetailFields::cast(info);
    detail.director = DetailFields::director(info);
    detail.genres = DetailFields::genres(info);
    detail.backdrop = DetailFields::backdrop(info);
    return detail;
}

QList<qint64> SeriesDetail::seasons() const
{
    QList<qint64> numbers;
    for (const Season& season : episodes)
        numbers.append(season.number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

qsizetype SeriesDetail::episodeCount() const
{
    qsizetype count = 0;
    for (const Season& season : episodes)
        count += season.episodes.size();
    return count;
}

// Null when the season is absent. Otherwise the pointer leads into this detail's own list, so it
// must not outlive the detail or a change to its seasons.
const QList<Episode>* SeriesDetail::episodesOf(qint64 season) const
{
    for (const Season& entry : episodes) {
        if (entry.number == season)
            return &entry.episodes;
    }
    return nullptr;
}
