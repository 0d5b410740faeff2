/*
 * Binds the section's base class to series. Loading, selection and favourites run in the base,
 * which reaches the typed data through these overrides; each passes its call to m_listing. The
 * listing writes the visible rows into the list model that the base exposes as items.
 */
#pragma once

#include "features/media/medialisting.h"
#include "features/media/mediascreenmodel.h"
#include "ui/models/serieslistmodel.h"

// The Series section: series of the playlist; a poster opens the series' detail page (seasons and
// episodes).
class SeriesScreenModel : public MediaScreenModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SeriesScreenModel(QObject* parent = nullptr);
    ~SeriesScreenModel() override;

    // Null until startItems() has run; the base class connects to it right afterwards.
    LoadableBase* itemLoad() const override { return m_listing.load(); }
    SeriesListModel* seriesList() const { return m_series; }

protected:
    void startItems(QPointer<CatalogRepository> repository) override;
    QCoro::Task<void> loadItems(bool forceRefresh) override { return m_listing.loadItems(forceRefresh); }
    bool takeListing() override { return m_listing.take(); }
    bool hasListing() const override { return m_listing.has(); }
    RecordRows visible(const MediaSelection& selection) override { return m_listing.visible(selection); }
    bool showRows(RecordRows rows) override { return m_listing.show(std::move(rows)); }
    QList<LanguageTagCount> languages() override { return m_listing.languages(); }
    bool workOutFacts(int budget) override { return m_listing.workOutFacts(budget); }
    bool factsReady() const override { return m_listing.factsReady(); }
    std::optional<MediaSnapshot> snapshotAt(int row) const override;
    std::optional<std::pair<Navigator::Page, QVariantMap>> detailOf(int row) const override;

private:
    // Must stay above m_listing, which is constructed from it. The base class owns the object.
    SeriesListModel* m_series;
    // Goes before the base class does, so its destructor can still dispose the loadable, a child
    // of this object.
    MediaListing<Series, SeriesListModel> m_listing;
};
