/*
 * Fills the film page from two sources: the listing's record, present from the start, and the
 * fetched details, preferred once loaded. The record stays the source of the stream id, so the
 * favourite, the resume point and the fetch keep one identity. The stored point is read twice on
 * purpose: in fill() for the texts shown, and again in startPosition() when play is tapped.
 */
#include "moviedetailmodel.h"

#include "data/repo/catalogrepository.h"
#include "detailfacts.h"
#include "player/playable.h"

using namespace Qt::StringLiterals;

MovieDetailModel::MovieDetailModel(QObject* parent) : DetailPageModel(parent) {}

QVariant MovieDetailModel::movieValue() const
{
    return m_movie ? QVariant::fromValue(*m_movie) : QVariant();
}

void MovieDetailModel::setMovie(const QVariant& movie)
{
    // A value of another type, such as an unset property, leaves the page without a record.
    if (movie.canConvert<Movie>())
        setMovie(movie.value<Movie>());
}

void MovieDetailModel::setMovie(const Movie& movie)
{
    // The page shows one film for its whole life.
    if (m_movie)
        return;
    m_movie = movie;
    Q_EMIT movieChanged();
    start();
    // start() returns early while the session is not ready; this rebuild still shows the listing's
    // title and poster then.
    rebuild();
}

std::optional<Movie> MovieDetailModel::shownMovie() const
{
    if (m_detail && m_detail->value())
        return m_detail->value()->movie;
    return m_movie;
}

LoadableBase* MovieDetailModel::makeLoad()
{
    // The loadable may run its fetch again later, so the repository is held weakly and checked on
    // each run.
    QPointer<CatalogRepository> repository = &session()->catalog();
    const QString streamId = m_movie->streamId;
    m_detail = new Loadable<MovieDetail>(
        [repository, streamId](bool) -> QCoro::Task<Result<MovieDetail>> {
            // This outer lambda is no coroutine: it reads its captures before returning a task.
            // The inner one captures nothing, so its task can outlive the temporary closure.
            if (!repository)
                return []() -> QCoro::Task<Result<MovieDetail>> { co_return Err{Failures::unknown()}; }();
            return repository->movieDetail(streamId);
        },
        this);
    return m_detail;
}

QString MovieDetailModel::resumeKey() const
{
    return Playable::movieId(m_movie->streamId);
}

void MovieDetailModel::fill()
{
    // Safe to dereference because rebuild() calls fill() only with a record, and shownMovie()
    // falls back to it.
    const Movie shown = *shownMovie();
    const MovieDetail* detail = m_detail && m_detail->value() ? &*m_detail->value() : nullptr;
    m_title = shown.name;
    // An answer without artwork keeps the listing's poster.
    m_poster = shown.streamIcon.value_or(m_movie->streamIcon.value_or(QString()));
    m_backdrop = detail ? detail->backdrop.value_or(QString()) : QString();
    m_plot = detail ? detail->plot.value_or(QString()).trimmed() : QString();

    if (detail) {
        if (detail->releaseDate && detail->releaseDate->isValid())
            addFact(QString::number(detail->releaseDate->date().year()));
        addFact(DetailFacts::runtime(detail->durationSecs));
    }
    addFact(DetailFacts::rating(shown.rating));
    if (detail) {
        for (const QString& genre : DetailFacts::genres(detail->genres))
            addFact(genre);
        addCredits(detail->director, detail->cast);
    }

    const std::optional<ResumePoint> point = pointFor(resumeKey());
    // A point that exists but is not resumable is treated like none: no stamp, and the progress
    // stays at the -1 set by rebuild().
    m_resumable = point && point->isResumable();
    m_resumeStamp = m_resumable ? DetailFacts::stamp(point->position) : QString();
    if (m_resumable)
        m_progress = point->fraction();
}

MediaSnapshot MovieDetailModel::snapshot() const
{
    const Movie shown = *shownMovie();
    MediaSnapshot item;
    // The id comes from the listing and not from the details, so a favourite set before they load
    // still matches afterwards.
    item.id = m_movie->streamId;
    item.kind = MediaKind::movie;
    item.title = shown.name;
    item.poster = shown.streamIcon ? shown.streamIcon : m_movie->streamIcon;
    return item;
}

std::optional<std::chrono::milliseconds> MovieDetailModel::startPosition(bool fromStart) const
{
    // Zero is an explicit start and differs from none, which leaves the choice to the player.
    if (fromStart)
        return std::chrono::milliseconds(0);
    if (!m_movie)
        return std::nullopt;
    const std::optional<ResumePoint> point = pointFor(resumeKey());
    if (point && point->isResumable())
        return point->position;
    return std::nullopt;
}

std::optional<Playable> MovieDetailModel::playable(bool fromStart) const
{
    // A non-null userData() also means a ready session with a catalog, which the client below
    // relies on.
    if (!m_movie || !userData())
        return std::nullopt;
    // The listing's record; an extension only the details name still picks the address.
    Movie item = *m_movie;
    if (!item.containerExtension && m_detail && m_detail->value())
        item.containerExtension = m_detail->value()->movie.containerExtension;
    return Playable::movie(item, session()->catalog().client(), startPosition(fromStart));
}

QCoro::Task<void> MovieDetailModel::playAsync(bool fromStart)
{
    const std::optional<Playable> item = playable(fromStart);
    if (!item)
        co_return;
    co_await openPlayer(*item);
}
