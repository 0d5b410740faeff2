/*
 * Supplies the series side of the section: the repository's series call as the fetch, and the
 * translation of a visible row into a snapshot or a detail page.
 */
#include "seriesscreenmodel.h"

#include "data/models/series.h"

using namespace Qt::StringLiterals;

// The list model is created for the base class, which becomes its parent; m_series is the same
// object under its own type.
SeriesScreenModel::SeriesScreenModel(QObject* parent)
    : MediaScreenModel(MediaKind::series, new SeriesListModel, parent),
      m_series(static_cast<SeriesListModel*>(items())),
      m_listing(m_series)
{
}

SeriesScreenModel::~SeriesScreenModel() = default;

void SeriesScreenModel::startItems(QPointer<CatalogRepository> repository)
{
    m_listing.start(std::move(repository), &CatalogRepository::series, this);
}

std::optional<MediaSnapshot> SeriesScreenModel::snapshotAt(int row) const
{
    // Looks the row up among the visible items; out of range gives null and so no snapshot.
    const Series* series = m_listing.at(row);
    if (!series)
        return std::nullopt;
    MediaSnapshot snapshot;
    snapshot.id = series->seriesId;
    snapshot.kind = MediaKind::series;
    snapshot.title = series->name;
    snapshot.poster = series->cover;
    return snapshot;
}

std::optional<std::pair<Navigator::Page, QVariantMap>> SeriesScreenModel::detailOf(int row) const
{
    const Series* series = m_listing.at(row);
    if (!series)
        return std::nullopt;
    // The page receives its own copy of the series, independent of later changes to the listing.
    return std::pair{Navigator::Page::SeriesDetail, QVariantMap{{u"series"_s, QVariant::fromValue(*series)}}};
}
