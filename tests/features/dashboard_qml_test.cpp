/*
 * Draws the Home section offscreen and checks which named items appear, what text they carry and
 * where the keyboard focus goes. A test connects a session, stores viewer data through the
 * repository, then shows the screen and waits for its items. Later data changes must reach the
 * drawn rows without the screen being shown again.
 */
#include "data/repo/userdatarepository.h"
#include "shelltest.h"

#include <QtQml/qqmlextensionplugin.h>

// The plugin of a statically linked QML module has to be imported by name, or the engine cannot
// find its types at run time.
Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)

namespace {

using namespace std::chrono_literals;

// The Home section drawn offscreen with the active viewer's data.
class DashboardQmlTest : public ShellTest
{
protected:
    void showDashboard(QSize size)
    {
        show("DashboardScreen { id: d; viewers: ViewersModel { session: d.session } }", size);
    }
    UserDataRepository& data() const { return session->userData(); }
};

} // namespace

TEST_F(DashboardQmlTest, AnM3uPlaylistSearchesChannelsAndNothingSavedShowsTheHint)
{
    connect(/*m3u*/ true);
    showDashboard({600, 700});
    ASSERT_TRUE(waitFor(u"dashboardScreen"_s));
    EXPECT_EQ(textOf(u"searchLauncherText"_s), u"Search channels"_s);
    EXPECT_TRUE(shows(u"dashboardEmpty"_s));
    EXPECT_EQ(textOf(u"emptyMessage"_s), u"Once you start watching, what you were up to will appear here."_s);
    EXPECT_FALSE(shows(u"dashboardBody"_s));
    // The narrow window's title bar carries the viewer; wider windows leave it to the rail.
    EXPECT_TRUE(shows(u"viewerButton"_s));
    view->resize(900, 700);
    root->setSize({900, 700});
    EXPECT_TRUE(spinUntil([&] { return !shows(u"viewerButton"_s); }));
}

TEST_F(DashboardQmlTest, HeroAndRowsDrawTheSavedItemsAndFollowChanges)
{
    connect();
    MediaSnapshot film;
    film.id = u"4"_s;
    film.kind = MediaKind::movie;
    film.title = u"Alien"_s;
    film.streamId = u"4"_s;
    film.ext = u"mkv"_s;
    // The key is the item id that the resume point below also uses. That match lets Continue
    // watching pair the point with a title.
    data().remember(film, u"movie:4"_s);
    data().saveResume(u"movie:4"_s, u"Alien"_s, 1500s, 3000s);
    MediaSnapshot series = film;
    series.id = u"44"_s;
    series.kind = MediaKind::series;
    series.title = u"Dark"_s;
    // The copy would otherwise keep the film's stream, while this snapshot stands for the series
    // itself.
    series.streamId.reset();
    series.ext.reset();
    data().remember(series);
    data().toggleFavourite(MediaKind::series, u"44"_s);
    // Changes are reported with a delay, so the data is awaited before the first drawing.
    ASSERT_TRUE(spinUntil([&] { return data().continueWatching().size() == 1; }));

    showDashboard({1000, 800});
    ASSERT_TRUE(waitFor(u"dashboardHero"_s));
    EXPECT_EQ(textOf(u"searchLauncherText"_s), u"Search channels, films and series"_s);
    EXPECT_EQ(textOf(u"heroTitle"_s), u"Alien"_s);
    EXPECT_EQ(textOf(u"heroLabel"_s), u"CONTINUE WATCHING"_s);
    EXPECT_FALSE(shows(u"heroSubtitle"_s));
    ASSERT_TRUE(waitFor(u"row_favouriteSeries"_s));
    EXPECT_TRUE(shows(u"row_continueWatching"_s));
    // Uses find() and not shows(), because a row without items is not created at all, rather than
    // hidden.
    EXPECT_FALSE(find(u"row_favouriteMovies"_s));
    QQuickItem* seriesRow = find(u"row_favouriteSeries"_s);
    // Starting the search at the row limits the match to its own title.
    EXPECT_EQ(QuickItems::find(*view, u"rowTitle"_s, seriesRow)->property("text").toString(),
              u"Favourites · Series"_s);
    EXPECT_TRUE(shows(u"card_Dark"_s));

    // Keys: Down from the launcher reaches the hero's Resume.
    find(u"searchLauncher"_s)->forceActiveFocus();
    key(Qt::Key_Down);
    EXPECT_TRUE(spinUntil([&] { return find(u"heroResume"_s)->hasActiveFocus(); }));

    // Un-favouring the series removes its row, title and all.
    data().toggleFavourite(MediaKind::series, u"44"_s);
    EXPECT_TRUE(spinUntil([&] { return !find(u"row_favouriteSeries"_s); }));
}
