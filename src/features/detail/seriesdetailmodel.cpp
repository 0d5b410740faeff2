/*
 * Fills the series page from the listing's record and the fetched seasons. Each rebuild works in a
 * fixed order: the next episode is picked from the resume points, the shown season follows from
 * the user's choice or that episode, and the rows come from the shown season. Playing a row looks
 * it up in the same season list the rows were made from. Only the user's choice of season is
 * carried from one rebuild to the next; the rest is derived again.
 */
#include "seriesdetailmodel.h"

#include "data/repo/catalogrepository.h"
#include "detailfacts.h"
#include "nextup.h"
#include "player/playable.h"

using namespace Qt::StringLiterals;

namespace {

// The season whose list holds the episode (an episode's own season field may disagree with it).
std::optional<qint64> seasonHolding(const SeriesDetail& detail, const QString& episodeId)
{
    // Returns the number of the list the episode was found in, which is what episodesOf() is asked
    // for later.
    for (const Season& season : detail.episodes)
        for (const Episode& episode : season.episodes)
            if (episode.id == episodeId)
                return season.number;
    return std::nullopt;
}

} // namespace

SeriesDetailModel::SeriesDetailModel(QObject* parent) : DetailPageModel(parent) {}

QVariant SeriesDetailModel::seriesValue() const
{
    return m_series ? QVariant::fromValue(*m_series) : QVariant();
}

void SeriesDetailModel::setSeries(const QVariant& series)
{
    if (series.canConvert<Series>())
        setSeries(series.value<Series>());
}

void SeriesDetailModel::setSeries(const Series& series)
{
    // A page keeps its first series; the loadable is bound to that id.
    if (m_series)
        return;
    m_series = series;
    Q_EMIT seriesChanged();
    start();
    rebuild();
}

LoadableBase* SeriesDetailModel::makeLoad()
{
    // Held weakly because a retry can run the fetch long after this call; a repository that is
    // gone gives a failure instead of a dangling access.
    QPointer<CatalogRepository> repository = &session()->catalog();
    const QString seriesId = m_series->seriesId;
    m_detail = new Loadable<SeriesDetail>(
        [repository, seriesId](bool) -> QCoro::Task<Result<SeriesDetail>> {
            if (!repository)
                return []() -> QCoro::Task<Result<SeriesDetail>> { co_return Err{Failures::unknown()}; }();
            return repository->seriesDetail(seriesId);
        },
        this);
    return m_detail;
}

Series SeriesDetailModel::shownSeries() const
{
    // Needs the record: without details it is dereferenced unchecked.
    return m_detail && m_detail->value() ? m_detail->value()->series : *m_series;
}

const QList<Episode>* SeriesDetailModel::shownEpisodes() const
{
    // The pointer returned below leads into the loaded details, so use it at once and don't keep
    // it across a reload.
    if (!m_detail || !m_detail->value() || !m_shownSeason)
        return nullptr;
    return m_detail->value()->episodesOf(*m_shownSeason);
}

void SeriesDetailModel::fill()
{
    const Series shown = shownSeries();
    const SeriesDetail* detail = m_detail && m_detail->value() ? &*m_detail->value() : nullptr;
    m_title = shown.name;
    m_poster = shown.cover.value_or(m_series->cover.value_or(QString()));
    m_backdrop = detail ? detail->backdrop.value_or(QString()) : QString();
    m_plot = shown.plot.value_or(QString()).trimmed();
    // Cleared before the early return below, so a rebuild without details leaves no rows, chips or
    // next episode from an earlier one.
    m_seasons.clear();
    m_episodes.clear();
    m_next.reset();
    m_shownSeason.reset();
    m_noEpisodes = false;

    const QList<qint64> numbers = detail ? detail->seasons() : QList<qint64>();
    if (detail) {
        // One and many have separate text keys; a count of zero adds no chip.
        if (!numbers.isEmpty())
            addCountFact(numbers.size() == 1 ? u"vod.seasonsOne"_s : u"vod.seasons"_s, numbers.size());
        if (const qsizetype count = detail->episodeCount(); count > 0)
            addCountFact(count == 1 ? u"vod.episodesOne"_s : u"vod.episodes"_s, count);
    }
    addFact(DetailFacts::rating(shown.rating));
    // Leaving here keeps m_noEpisodes false, so the page doesn't claim an empty series while the
    // details are still being fetched.
    if (!detail)
        return;
    for (const QString& genre : DetailFacts::genres(detail->genres))
        addFact(genre);
    addCredits(detail->director, detail->cast);

    // Resume points are stored under the player's episode id, not the bare one, hence the
    // conversion. This must come before the season is chosen, which depends on it.
    m_next = NextUp::of(*detail, [this](const QString& id) { return pointFor(Playable::episodeId(id)); });
    // The choice wins while the details still list that season. If the user picked 2 and the next
    // episode is in 1, season 2 stays shown when a resume point changes.
    if (m_chosenSeason && numbers.contains(*m_chosenSeason))
        m_shownSeason = m_chosenSeason;
    else if (m_next)
        m_shownSeason = seasonHolding(*detail, m_next->id);
    // Last resort when no next episode was found: the first listed season.
    if (!m_shownSeason && !numbers.isEmpty())
        m_shownSeason = numbers.first();

    m_noEpisodes = numbers.isEmpty();
    // A single season needs no chips to switch between. Season number 0 gets the specials label.
    if (numbers.size() >= 2) {
        for (const qint64 number : numbers)
            m_seasons.append(QVariantMap{{u"number"_s, number},
                                         {u"key"_s, number == 0 ? u"vod.specials"_s : u"vod.season"_s}});
    }
    // Reads m_shownSeason, so it has to follow the selection above.
    if (const QList<Episode>* episodes = shownEpisodes()) {
        for (const Episode& episode : *episodes) {
            const std::optional<ResumePoint> point = pointFor(Playable::episodeId(episode.id));
            const double fraction = point ? point->fraction() : 0;
            // Untouched and finished episodes both get -1 and so no progress; only a fraction
            // strictly between zero and the finished mark is passed on.
            const bool showsProgress = fraction > 0 && fraction < ResumePoint::finishedFraction;
            m_episodes.append(QVariantMap{{u"label"_s, episode.label()},
                                          {u"title"_s, episode.title},
                                          {u"plot"_s, episode.plot.value_or(QString()).trimmed()},
                                          {u"image"_s, episode.image.value_or(QString())},
                                          {u"progress"_s, showsProgress ? fraction : -1.0}});
        }
    }
}

MediaSnapshot SeriesDetailModel::snapshot() const
{
    const Series shown = shownSeries();
    MediaSnapshot item;
    item.id = m_series->seriesId;
    item.kind = MediaKind::series;
    item.title = shown.name;
    item.poster = shown.cover ? shown.cover : m_series->cover;
    return item;
}

void SeriesDetailModel::chooseSeason(int number)
{
    // An unset choice equals no number, so the first tap is kept even on the season already shown,
    // and later progress no longer moves the page away from it.
    if (m_chosenSeason == number)
        return;
    m_chosenSeason = number;
    rebuild();
}

std::optional<std::chrono::milliseconds> SeriesDetailModel::startPosition(const Episode& episode) const
{
    const std::optional<ResumePoint> point = pointFor(Playable::episodeId(episode.id));
    if (point && point->isResumable())
        return point->position;
    return std::nullopt;
}

std::optional<Playable> SeriesDetailModel::playable(int row) const
{
    // Also vouches for the ready session and catalog used in the last line.
    if (!userData())
        return std::nullopt;
    std::optional<Episode> episode;
    // Any negative row means the next episode, which may lie outside the shown season. A row past
    // the end leaves the episode empty and nothing plays.
    if (row < 0) {
        episode = m_next;
    } else if (const QList<Episode>* episodes = shownEpisodes(); episodes && row < episodes->size()) {
        episode = episodes->at(row);
    }
    if (!episode)
        return std::nullopt;
    return Playable::episode(*episode, shownSeries(), session()->catalog().client(), startPosition(*episode));
}

QCoro::Task<void> SeriesDetailModel::playAsync(int row)
{
    const std::optional<Playable> item = playable(row);
    if (!item)
        co_return;
    co_await openPlayer(*item);
}
