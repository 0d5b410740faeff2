/*
 * Supplies the film side of the section: the repository's movies call as the fetch, and the
 * translation of a visible row into a snapshot or a detail page.
 */
#include "moviesscreenmodel.h"

#include "data/models/movie.h"

using namespace Qt::StringLiterals;

// The base is built first and takes the new list model, so items() already returns it here, and
// the cast only restores its known type.
MoviesScreenModel::MoviesScreenModel(QObject* parent)
    : MediaScreenModel(MediaKind::movie, new MovieListModel, parent),
      m_movies(static_cast<MovieListModel*>(items())),
      m_listing(m_movies)
{
}

MoviesScreenModel::~MoviesScreenModel() = default;

void MoviesScreenModel::startItems(QPointer<CatalogRepository> repository)
{
    m_listing.start(std::move(repository), &CatalogRepository::movies, this);
}

std::optional<MediaSnapshot> MoviesScreenModel::snapshotAt(int row) const
{
    // The row counts visible items, not positions in the whole listing; out of range gives null.
    const Movie* movie = m_listing.at(row);
    if (!movie)
        return std::nullopt;
    MediaSnapshot snapshot;
    snapshot.id = movie->streamId;
    snapshot.kind = MediaKind::movie;
    snapshot.title = movie->name;
    snapshot.poster = movie->streamIcon;
    return snapshot;
}

std::optional<std::pair<Navigator::Page, QVariantMap>> MoviesScreenModel::detailOf(int row) const
{
    const Movie* movie = m_listing.at(row);
    if (!movie)
        return std::nullopt;
    // The film is copied into the variant, so the page keeps its data when the listing is
    // replaced.
    return std::pair{Navigator::Page::MovieDetail, QVariantMap{{u"movie"_s, QVariant::fromValue(*movie)}}};
}
