/*
 * Binds the section's base class to films. The base decides when to load, filter and show; each
 * override passes that call to m_listing, which holds the loadable, the sorted items and the rules
 * for visible rows. Rows go into the same list model that the base exposes as items.
 */
#pragma once

#include "features/media/medialisting.h"
#include "features/media/mediascreenmodel.h"
#include "ui/models/movielistmodel.h"

// The Movies section: films of the playlist, with resume progress on the posters; a poster opens the
// film's detail page.
class MoviesScreenModel : public MediaScreenModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MoviesScreenModel(QObject* parent = nullptr);
    ~MoviesScreenModel() override;

    // Null until startItems() has run.
    LoadableBase* itemLoad() const override { return m_listing.load(); }
    MovieListModel* movies() const { return m_movies; }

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
    // Declared before m_listing, whose constructor takes this pointer; members are initialised in
    // this order. The base class owns the object.
    MovieListModel* m_movies;
    // Destroyed before the base class, so the item loadable is disposed while it and the list
    // model still exist.
    MediaListing<Movie, MovieListModel> m_listing;
};
