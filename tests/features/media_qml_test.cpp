/*
 * Drives the Movies and Series screens in a window and compares what is drawn with what the
 * screen's model holds. The fixture shows a screen, waits until its grid counts at least one row,
 * and then finds tiles by row so that clicks land on the right item. Loading, drawing and focus
 * changes settle over later turns of the event loop, so many results are awaited with spinUntil or
 * waitFor instead of being read at once. showScreen has to run first, because the tile helpers
 * depend on the grid it stores.
 */
#include "data/models/titletags.h"
#include "data/repo/userdatarepository.h"
#include "features/media/moviesscreenmodel.h"
#include "features/media/seriesscreenmodel.h"
#include "shelltest.h"

#include <QAbstractItemModelTester>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML plugins must be named like this, or the linker may leave them out and the
// QML types would be missing at run time.
Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_PlayerPlugin)

namespace {

// The Movies and Series screens as drawn, on the fake panel's catalogue.
class MediaQmlTest : public ShellTest
{
protected:
    void showScreen(const QByteArray& qml, const QString& grid, QSize size)
    {
        // The session comes first, then the screen that shows its catalogue. The grid is stored
        // only after it has counted a row.
        connect();
        show(qml, size);
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem* item = find(grid);
            return item && item->isVisible() && item->property("count").toInt() > 0;
        }, 20000));
        gridItem = find(grid);
    }
    // Typed as the common base. The tests cast it down to match the screen they showed, and
    // static_cast does not check that choice.
    MediaScreenModel* model() const { return root->property("model").value<MediaScreenModel*>(); }

    // The tile drawn for a row (the grid must have built it).
    QQuickItem* tileAt(int row) const
    {
        // itemAtIndex belongs to the QML grid, so it is called by name. The null set here stands
        // if the call fails, and a row whose tile is not built gives null as well.
        QQuickItem* tile = nullptr;
        QMetaObject::invokeMethod(gridItem, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile), Q_ARG(int, row));
        return tile;
    }
    QQuickItem* inTile(int row, const QString& name) const
    {
        // Tiles repeat the same object names, so the search starts at one tile instead of the
        // whole view.
        QQuickItem* tile = tileAt(row);
        return tile ? QuickItems::find(*view, name, tile) : nullptr;
    }
    void clickItem(QQuickItem* item)
    {
        ASSERT_TRUE(item);
        // The mouse event takes window coordinates, hence the mapping of the item's centre to the
        // scene.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Opening a page records its inputs; the page closes at once.
    QVariantMap openedFrom(int row)
    {
        Navigator* navigator = Navigator::of(model());
        EXPECT_TRUE(navigator);
        if (!navigator)
            return {};
        // An empty object serves as both detail pages, so the test depends only on the inputs
        // handed to them.
        QQmlComponent page(view->engine());
        page.setData("import QtQml\nQtObject {}", QUrl());
        navigator->registerPage(Navigator::Page::MovieDetail, &page);
        navigator->registerPage(Navigator::Page::SeriesDetail, &page);
        QVariantMap inputs;
        const auto connection = QObject::connect(navigator, &Navigator::pushRequested,
                                                 [&](QQmlComponent*, const QVariantMap& given) { inputs = given; });
        // The click goes to the title, because the heart in the same tile has a click of its own
        // that does not open the page.
        clickItem(inTile(row, u"posterTitle"_s));
        spinUntil([&] { return !inputs.isEmpty(); });
        // The slot writes to a local map by reference, so it must be disconnected before this
        // function returns. A map that is still empty tells the caller that nothing was opened.
        QObject::disconnect(connection);
        navigator->close();
        return inputs;
    }

    QQuickItem* gridItem = nullptr;
};

TEST_F(MediaQmlTest, WideMovieGridShowsPostersHeartsProgressAndOpensTheFilm)
{
    showScreen("MoviesScreen {}", u"moviesGrid"_s, {1400, 900});
    // Lives until the end of the test and aborts it if a later change, such as the switch to
    // favourites, breaks the rules of item models.
    QAbstractItemModelTester tester(model()->items(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(shows(u"categoryList"_s));
    EXPECT_EQ(gridItem->property("columns").toInt(), 6);
    // Posters come from the panel over HTTP.
    EXPECT_TRUE(spinUntil([&] {
        QQuickItem* art = inTile(0, u"posterArtwork"_s);
        return art && art->property("hasImage").toBool();
    }, 20000));

    auto* movies = static_cast<MoviesScreenModel*>(model())->movies();
    // Copied, because the rows change later in the test while this film is still compared.
    const Movie first = *movies->movieAt(0);
    // The panel lists undated films too: they come after every dated one.
    EXPECT_TRUE(first.added);
    EXPECT_FALSE(movies->movieAt(movies->rowCount() - 1)->added);
    // The heart remembers a snapshot, then marks the favourite; the tile does not open.
    clickItem(inTile(0, u"favouriteButton"_s));
    // The snapshot is stored before the mark, so once the mark is seen the snapshot can be read
    // without another wait.
    ASSERT_TRUE(spinUntil([&] { return session->userData().isFavourite(MediaKind::movie, first.streamId); }));
    const std::optional<MediaSnapshot> snapshot =
        session->userData().snapshotFor(MediaSnapshot::keyFor(MediaKind::movie, first.streamId));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->title, first.name);
    EXPECT_EQ(snapshot->poster, first.streamIcon);
    EXPECT_EQ(Navigator::of(model())->depth(), 0);

    // A resumable point shows a bar; one at 96 % does not.
    using namespace std::chrono_literals;
    const QString second = movies->itemIdAt(1);
    // Resume points are keyed by kind and stream id. 30 of 60 minutes is 50 %, far enough from the
    // end to show a bar.
    session->userData().saveResume(u"movie:"_s + first.streamId, std::nullopt, 30min, 60min);
    session->userData().saveResume(u"movie:"_s + second, std::nullopt, 96min, 100min);
    ASSERT_TRUE(spinUntil([&] { return inTile(0, u"progressBar"_s)->isVisible(); }));
    EXPECT_FALSE(inTile(1, u"progressBar"_s)->isVisible());

    const QVariantMap inputs = openedFrom(0);
    // The page receives the whole Movie, not just an id. The type is checked first because
    // value<Movie>() on some other type would quietly give a default film.
    ASSERT_EQ(inputs[u"movie"_s].metaType(), QMetaType::fromType<Movie>());
    EXPECT_EQ(inputs[u"movie"_s].value<Movie>().streamId, first.streamId);
    EXPECT_EQ(inputs[u"session"_s].value<Session*>(), session.get());

    // Favourites lists it; removing it leaves the favourites text.
    click(u"category___favourites__"_s);
    // Just one film was marked, so tile 0 is that film again and its heart now removes it.
    ASSERT_TRUE(spinUntil([&] { return movies->rowCount() == 1; }));
    clickItem(inTile(0, u"favouriteButton"_s));
    ASSERT_TRUE(waitFor(u"moviesEmpty"_s));
    EXPECT_EQ(textOf(u"emptyMessage"_s), u"No favourite films yet."_s);
}

TEST_F(MediaQmlTest, NarrowWindowUsesChipsAndAnySpaceDisablesThem)
{
    // One pixel below the change of layout: 1099 gives the chips, while the filter test opens at
    // 1100 and gets the list.
    showScreen("MoviesScreen {}", u"moviesGrid"_s, {1099, 800});
    EXPECT_TRUE(shows(u"categoryChips"_s));
    EXPECT_FALSE(shows(u"categoryList"_s));
    const QString category = model()->categories().value(2).toMap().value(u"id"_s).toString();
    model()->setCategory(category);
    const int inCategory = model()->items()->rowCount();
    ASSERT_GT(inCategory, 0);

    QQuickItem* field = find(u"moviesSearch"_s);
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    // Down reaches the posters, Right the next one; Up from the first row returns to the search.
    key(Qt::Key_Down);
    // A key goes to the item that has focus, so each move is awaited before the next key is sent.
    ASSERT_TRUE(spinUntil([&] { return tileAt(0) && tileAt(0)->hasActiveFocus(); }));
    key(Qt::Key_Right);
    ASSERT_TRUE(spinUntil([&] { return tileAt(1) && tileAt(1)->hasActiveFocus(); }));
    key(Qt::Key_Up);
    ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
    type(u"   "_s);
    // The model keeps the spaces as typed. A real search would ignore the category, so an
    // unchanged row count shows that the category still applies.
    ASSERT_TRUE(spinUntil([&] { return model()->query() == u"   "_s; }));
    // Spaces filter like no query, yet the pane is off.
    EXPECT_EQ(model()->items()->rowCount(), inCategory);
    EXPECT_FALSE(find(u"categoryPane"_s)->isEnabled());

    // Adds to the spaces already in the field, so the query becomes three spaces and zzq, and the
    // message quotes it untrimmed.
    type(u"zzq"_s);
    ASSERT_TRUE(waitFor(u"moviesEmpty"_s));
    EXPECT_EQ(textOf(u"emptyMessage"_s), u"No results for \"   zzq\"."_s);
}

TEST_F(MediaQmlTest, FilterSheetOffersRatingYearAndFourKAndTheGridFollows)
{
    showScreen("MoviesScreen {}", u"moviesGrid"_s, {1100, 800});
    EXPECT_TRUE(shows(u"categoryList"_s));
    // The filter's title facts are worked out after the listing arrives, before anyone asks.
    EXPECT_TRUE(spinUntil([&] { return model()->factsReady(); }));
    click(u"filterButton"_s);
    ASSERT_TRUE(waitFor(u"filterApply"_s));
    EXPECT_TRUE(shows(u"ratingSlider"_s));
    EXPECT_TRUE(shows(u"yearSlider"_s));
    EXPECT_TRUE(shows(u"only4kSwitch"_s));
    // Quality and catch-up exist in CatalogFilter but are not offered for films.
    EXPECT_FALSE(shows(u"qualityLabel"_s));
    EXPECT_FALSE(shows(u"onlyArchiveSwitch"_s));
    click(u"only4kSwitch"_s);
    click(u"filterApply"_s);
    ASSERT_TRUE(spinUntil([&] { return model()->filterCount() == 1; }));
    EXPECT_TRUE(waitFor(u"filterBadge"_s));
    auto* movies = static_cast<MoviesScreenModel*>(model())->movies();
    // Without this check the loop below would pass on an empty grid.
    ASSERT_GT(movies->rowCount(), 0);
    for (int row = 0; row < movies->rowCount(); ++row)
        EXPECT_TRUE(movies->movieAt(row)->titleTags().fourK) << movies->movieAt(row)->name.toStdString();
}

TEST_F(MediaQmlTest, SeriesGridOpensTheSeries)
{
    showScreen("SeriesScreen {}", u"seriesGrid"_s, {1000, 700});
    QAbstractItemModelTester tester(model()->items(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto* list = static_cast<SeriesScreenModel*>(model())->seriesList();
    const QString first = list->itemIdAt(0);
    const QVariantMap inputs = openedFrom(0);
    ASSERT_EQ(inputs[u"series"_s].metaType(), QMetaType::fromType<Series>());
    EXPECT_EQ(inputs[u"series"_s].value<Series>().seriesId, first);
    // Series posters carry no progress.
    EXPECT_FALSE(inTile(0, u"progressBar"_s)->isVisible());

    // Clearing a search that found nothing must bring back the same first series.
    model()->setQuery(u"zzq"_s);
    ASSERT_TRUE(waitFor(u"seriesEmpty"_s));
    model()->setQuery(QString());
    EXPECT_EQ(list->itemIdAt(0), first);

    // A wider window: more columns, and the cells measured again at the new tile size.
    const int columns = gridItem->property("columns").toInt();
    view->resize(1600, 900);
    root->setSize(QSizeF(1600, 900));
    // The tile is looked up again on every try, since the grid may replace it while laying itself
    // out. Its size must equal the grid's current tile size, so tiles that kept the measures of
    // the narrow window would fail.
    EXPECT_TRUE(spinUntil([&] {
        QQuickItem* tile = tileAt(0);
        return tile && gridItem->property("columns").toInt() > columns
               && tile->width() == gridItem->property("tileWidth").toDouble()
               && tile->height() == gridItem->property("tileHeight").toDouble();
    }));
}

} // namespace
