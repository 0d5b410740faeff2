/*
 * Tests the home shell at two levels: first HomeShellModel alone, fed with a session, then the
 * HomeScreen component drawn in a window. Sections have fixed indexes, while positions count only
 * the sections the playlist shows, so the two can differ. The tests call connect() before the
 * model or the screen is set up, because both work on the session it makes. Model tests run each
 * selection to its end as a task; screen tests click or press keys and wait for the named items to
 * appear.
 */
#include "features/home/homeshellmodel.h"
#include "shelltest.h"

#include <QtQml/qqmlextensionplugin.h>

// A QML module linked in statically is registered through its plugin class. Without these
// references the linker can drop the modules, and QML that imports them would fail to load.
Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)

namespace {

using Section = HomeShellModel::Section;

// Gives each test a fresh model without a session. As a member of the derived class it is
// destroyed before anything ShellTest holds.
class HomeShellTest : public ShellTest
{
protected:
    HomeShellModel model;
};

} // namespace

TEST_F(HomeShellTest, AnM3uPlaylistShowsHomeLiveTvAndSettingsAtPositionsZeroToTwo)
{
    connect(/*m3u*/ true);
    model.setSession(session.get());
    ASSERT_TRUE(model.isReady());
    EXPECT_EQ(model.shown(), (QList<int>{Section::Home, Section::LiveTv, Section::Settings}));
    EXPECT_EQ(model.destinations().size(), 3);

    // Settings keeps index 4 but stands at position 2, because indexes 2 and 3 are not shown for
    // this playlist. Home comes last, as it is already selected at the start and would prove
    // nothing as the first step.
    for (auto [position, index] : {std::pair{1, 1}, {2, 4}, {0, 0}}) {
        model.selectAt(position);
        EXPECT_TRUE(spinUntil([&] { return model.selectedIndex() == index; })) << position;
        EXPECT_EQ(model.selectedPosition(), position);
    }
}

TEST_F(HomeShellTest, AStoredSelectionThePlaylistNoLongerShowsBecomesHome)
{
    connect();
    model.setSession(session.get());
    EXPECT_EQ(model.shown().size(), 5);
    runTask(model.selectAsync(Section::Movies));
    ASSERT_EQ(model.selectedIndex(), Section::Movies);

    // The model is not told of the switch by the test: it has to notice that the same session now
    // runs another profile and leave Movies, which an M3U playlist does not show.
    runTask(session->use(profile(u"m"_s, /*m3u*/ true)));
    ASSERT_EQ(session->phase(), Session::Phase::Ready);
    EXPECT_EQ(model.selectedIndex(), Section::Home);
    EXPECT_EQ(model.selectedPosition(), 0);
}

TEST_F(HomeShellTest, SectionsAreBuiltWhenFirstShownAndKept)
{
    connect();
    model.setSession(session.get());
    EXPECT_EQ(model.built(), QList<int>{Section::Home});
    runTask(model.selectAsync(Section::Series));
    runTask(model.selectAsync(Section::Home));
    // Home appears once although it was selected again, and Series stays listed after it was left.
    EXPECT_EQ(model.built(), (QList<int>{Section::Home, Section::Series}));
}

TEST_F(HomeShellTest, BackOnAnotherSectionSelectsHomeAndBackOnHomePassesOn)
{
    connect();
    model.setSession(session.get());
    runTask(model.selectAsync(Section::Movies));
    EXPECT_TRUE(model.back());
    EXPECT_EQ(model.selectedIndex(), Section::Home);
    EXPECT_FALSE(model.back());
    EXPECT_EQ(model.selectedIndex(), Section::Home);
}

TEST_F(HomeShellTest, LockedSettingsAskForThePinUntilTheViewerChanges)
{
    connect(false, withPin(u"2468"_s, /*lockSettings*/ true));
    // The request is declared before the dialog that refers to it, so it is destroyed after it.
    DialogRequest request;
    ScriptedDialog pin(request);
    model.setSession(session.get());
    model.setProperty("pinDialog", QVariant::fromValue(&request));
    // Starting from Live TV rather than Home tells a cancelled prompt, which keeps the section,
    // from a fall back to Home.
    runTask(model.selectAsync(Section::LiveTv));

    // Cancelled: the previous section stays.
    runTask(model.selectAsync(Section::Settings));
    EXPECT_EQ(pin.openings, 1);
    EXPECT_EQ(model.selectedIndex(), Section::LiveTv);
    EXPECT_FALSE(session->isParentalUnlocked());

    // The dialog confirms only the right PIN.
    pin.answers = {true};
    runTask(model.selectAsync(Section::Settings));
    EXPECT_EQ(model.selectedIndex(), Section::Settings);
    EXPECT_TRUE(session->isParentalUnlocked());

    // Unlocked: no more questions.
    runTask(model.selectAsync(Section::Home));
    runTask(model.selectAsync(Section::Settings));
    EXPECT_EQ(pin.openings, 2);
    EXPECT_EQ(model.selectedIndex(), Section::Settings);

    // Another viewer must enter it again.
    runTask(model.selectAsync(Section::Home));
    const auto other = runTask(session->viewers().add(u"Ada"_s, false));
    ASSERT_TRUE(other);
    runTask(session->switchViewer(other->id));
    // The third opening shows that the unlock ended with the switch of viewer. The selection stays
    // on Home, chosen just before.
    runTask(model.selectAsync(Section::Settings));
    EXPECT_EQ(pin.openings, 3);
    EXPECT_EQ(model.selectedIndex(), Section::Home);
}

TEST_F(HomeShellTest, SettingsOpenFreelyWithoutALockOrWithoutAPin)
{
    AppSettings lockedWithoutPin;
    lockedWithoutPin.parental.lockSettings = true;
    // Each of the two settings lacks one half of the lock: the first has a PIN but no lock, the
    // second a lock but no PIN.
    for (const AppSettings& settings : {withPin(u"2468"_s, false), lockedWithoutPin}) {
        connect(false, settings);
        DialogRequest request;
        ScriptedDialog pin(request);
        HomeShellModel shell;
        shell.setSession(session.get());
        shell.setProperty("pinDialog", QVariant::fromValue(&request));
        runTask(shell.selectAsync(Section::Settings));
        EXPECT_EQ(shell.selectedIndex(), Section::Settings);
        EXPECT_EQ(pin.openings, 0);
        // The session is ended before its store directory is deleted, and the next round then
        // starts with nothing saved by this one.
        session->dispose();
        session.reset();
        ASSERT_TRUE(QDir(path(u"store"_s)).removeRecursively());
    }
}

TEST_F(HomeShellTest, TheWindowWidthChoosesBarNarrowRailOrExtendedRail)
{
    connect();
    struct Case
    {
        int width;
        const char* frame;
    };
    // 699 and 700 lie on either side of the first boundary. The widest case must stay last, as the
    // label checks after the loop read the extended rail it leaves on screen.
    for (const Case& c : {Case{699, "bottomBar"}, Case{700, "narrowRail"}, Case{1100, "extendedRail"}}) {
        show("HomeScreen {}", {c.width, 700});
        EXPECT_TRUE(shows(QString::fromLatin1(c.frame))) << c.width;
        for (const char* other : {"bottomBar", "narrowRail", "extendedRail"})
            if (qstrcmp(other, c.frame) != 0)
                EXPECT_FALSE(shows(QString::fromLatin1(other))) << c.width << " " << other;
    }
    // The extended rail names the viewer and the playlist.
    EXPECT_EQ(textOf(u"railViewerLabel"_s), u"Me"_s);
    EXPECT_EQ(textOf(u"railPlaylistName"_s), u"Playlist a"_s);
    EXPECT_TRUE(shows(u"railViewerLabel"_s));
}

TEST_F(HomeShellTest, ASectionKeepsItsStateWhileAnotherIsShown)
{
    connect();
    show("HomeScreen {}", {900, 700});
    click(u"rail_2"_s);
    ASSERT_TRUE(waitFor(u"moviesScreen"_s));
    QQuickItem* movies = find(u"section_2"_s)->property("item").value<QQuickItem*>();
    ASSERT_TRUE(movies);
    // Setting a property the item does not declare attaches it to this one object. A rebuilt item
    // could land at the same address, but it would not carry the 42.
    movies->setProperty("probe", 42);

    click(u"rail_0"_s);
    ASSERT_TRUE(waitFor(u"dashboardScreen"_s));
    EXPECT_FALSE(shows(u"moviesScreen"_s));
    click(u"rail_2"_s);
    ASSERT_TRUE(waitFor(u"moviesScreen"_s));
    EXPECT_EQ(find(u"section_2"_s)->property("item").value<QQuickItem*>(), movies);
    EXPECT_EQ(movies->property("probe").toInt(), 42);
    // Never chosen, never built.
    EXPECT_FALSE(find(u"section_3"_s)->property("item").value<QQuickItem*>());
}

TEST_F(HomeShellTest, ArrowKeysMoveAlongTheRailAndABackRequestComesHome)
{
    connect();
    show("HomeScreen {}", {900, 700});
    // Key events go to the item with focus. From Home, two steps down reach the third destination,
    // Movies, and Return selects it.
    find(u"railDestinations"_s)->forceActiveFocus();
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor(u"moviesScreen"_s));
    QVariant taken;
    // Functions written in QML take and return QVariant when called from C++, hence the QVariant
    // for a yes or no answer.
    QMetaObject::invokeMethod(root, "back", Q_RETURN_ARG(QVariant, taken));
    EXPECT_TRUE(taken.toBool());
    EXPECT_TRUE(waitFor(u"dashboardScreen"_s));
}
