/*
 * Drives the real root screen from start-up to its first-run, failure and home views, and checks
 * what is visible, focused and stored. A test usually saves playlists first, then calls launch(),
 * because the session reads the store as it starts. Input goes in as clicks and key events, and
 * results are polled with waitFor() or spinUntil(), since loading, animations and network replies
 * finish on later turns of the event loop. FakePanel stands in for the playlist server, and a
 * wrong password is the usual way to reach the failure view.
 */
#include "l10n/apptext.h"
#include "screentest.h"
#include "ui/apptheme.h"
#include "ui/navigator.h"
#include "ui/shortmessages.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML plugins must be imported by name, or the linker may drop them and the QML
// imports fail.
Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)

using RootTest = ScreenTest;

TEST_F(RootTest, FirstStartShowsTheFirstRunFormWithNoWayBack)
{
    // Nothing was saved, so the session starts without a playlist.
    launch();
    ASSERT_TRUE(waitFor(u"firstRunForm"_s));
    EXPECT_EQ(find(u"rootStack"_s)->property("depth").toInt(), 1);
    // The first recorded body must already be the form, which rules out another view flashing up
    // before it.
    EXPECT_EQ(shownViews.value(0), u"firstRunForm"_s) << shownViews.join(u' ').toStdString();
    ASSERT_TRUE(waitFor(u"playlistForm"_s));
    EXPECT_TRUE(shows(u"formHeading"_s));
    EXPECT_FALSE(shows(u"cancelButton"_s));
    EXPECT_FALSE(shows(u"formTitle"_s));
    // The keyboard starts in the server field, so a link can be pasted at once.
    EXPECT_TRUE(spinUntil([&] { return find(u"serverField"_s)->hasActiveFocus(); }));
    // Text on the dark surface is drawn in the light on-surface colour.
    EXPECT_EQ(find(u"formHeading"_s)->property("color").value<QColor>(), AppTheme::dark().onSurface());

    // The kind selector switches the fields; typed texts stay.
    click(u"usernameField"_s);
    // type() sends keys to whatever holds the focus, so the click on the field has to come first.
    type(u"ann"_s);
    EXPECT_EQ(textOf(u"usernameField"_s), u"ann"_s);
    click(u"kindM3u"_s);
    // Both halves matter: the new kind's note has to appear and the old kind's field has to go.
    EXPECT_TRUE(spinUntil([&] { return shows(u"m3uNote"_s) && !shows(u"usernameField"_s); }));
    EXPECT_FALSE(shows(u"passwordField"_s));
    click(u"kindXtream"_s);
    EXPECT_TRUE(spinUntil([&] { return shows(u"usernameField"_s); }));
    EXPECT_EQ(textOf(u"usernameField"_s), u"ann"_s);

    // Choosing a language saves it and re-labels the open form at once.
    EXPECT_EQ(textOf(u"languageButton"_s), u"Match system"_s);
    click(u"languageButton"_s);
    // A menu item is visible while its menu is still animating, so the click waits until the popup
    // reports that it has opened.
    ASSERT_TRUE(spinUntil([&] { return popupOpened(u"language_de"_s); }));
    click(u"language_de"_s);
    const AppLocale german = *AppLocale::byCode(u"de"_s);
    // The expected heading comes from the text catalogue, so rewording the German text does not
    // break this test.
    ASSERT_TRUE(spinUntil([&] { return textOf(u"formHeading"_s) == AppText::lookup(german, u"login.title"_s); }))
        << textOf(u"formHeading"_s).toStdString();
    EXPECT_EQ(app->session()->settings().localeCode, u"de"_s);
    EXPECT_EQ(textOf(u"languageButton"_s), german.nativeName);
}

TEST_F(RootTest, OnAShortWindowTheFocusedFieldScrollsIntoView)
{
    // The window is 480 high instead of the default 700, so the form does not fit and has to
    // scroll.
    launch(QLocale(QLocale::English), {400, 480});
    ASSERT_TRUE(waitFor(u"playlistForm"_s));
    QQuickItem* scroller = find(u"formScroller"_s);
    ASSERT_TRUE(scroller);
    ASSERT_TRUE(spinUntil([&] { return find(u"serverField"_s)->hasActiveFocus(); }));
    // Positions are measured from the top of the scroller and the whole item must fit. In a
    // scroller 480 high, an item 40 high at 450 ends at 490 and is not in view.
    const auto inView = [&](const QString& name) {
        QQuickItem* item = find(name);
        const double top = item->mapToItem(scroller, QPointF(0, 0)).y();
        return top >= 0 && top + item->height() <= scroller->height();
    };
    // The connect button lies below the fold until the keyboard reaches it.
    ASSERT_FALSE(inView(u"connectButton"_s));
    // Focus is set directly because the button is outside the visible area; scrolling to it is
    // what is being tested.
    QMetaObject::invokeMethod(find(u"connectButton"_s), "forceActiveFocus");
    EXPECT_TRUE(spinUntil([&] { return inView(u"connectButton"_s); }));
    QMetaObject::invokeMethod(find(u"serverField"_s), "forceActiveFocus");
    EXPECT_TRUE(spinUntil([&] { return inView(u"serverField"_s); }));
}

TEST_F(RootTest, FailureOffersRetryOnlyWhenRetryableAndAlwaysPlaylists)
{
    struct Case
    {
        const char* name;
        bool wrongPassword;
        bool retry;
    };
    // The two cases differ in whether trying again could help: a refused password gets no retry
    // button, an unreachable server does.
    const Case cases[] = {{"refused sign-in", true, false}, {"unreachable server", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rounds use the same folder path. Emptying it keeps the first round's playlist out
        // of the second.
        tempDir.remove();
        ASSERT_TRUE(QDir().mkpath(tempDir.path()));
        auto panel = FakePanel::start();
        ASSERT_TRUE(panel);
        // The unreachable case keeps the correct sign-in data and changes only the address, so the
        // failure comes from the connection.
        const QUrl address = c.wrongPassword ? panel->baseUrl() : QUrl(u"http://127.0.0.1:9"_s);
        saveProfiles({xtreamProfile(u"a"_s, address, panel->username(), c.wrongPassword ? u"wrong"_s : panel->password())},
                     u"a"_s);
        launch();
        // This view appears only after a connection attempt has failed, so it gets a longer
        // ceiling than the default.
        ASSERT_TRUE(waitFor(u"failureView"_s, 30000));
        EXPECT_EQ(shows(u"retryButton"_s), c.retry);
        EXPECT_TRUE(shows(u"secondaryButton"_s));
        EXPECT_EQ(textOf(u"secondaryButton"_s), u"Playlists"_s);
        EXPECT_FALSE(textOf(u"failureTitle"_s).isEmpty());
        // The view and the application must be gone before the next round deletes their folder.
        // The fixture's own TearDown() later resets pointers that are already null, which does
        // nothing.
        TearDown();
    }
}

TEST_F(RootTest, ReadyShowsThePlaylistNameAndTheLookFollowsTheSettings)
{
    auto panel = FakePanel::start();
    ASSERT_TRUE(panel);
    saveProfiles({xtreamProfile(u"a"_s, panel->baseUrl(), panel->username(), panel->password())}, u"a"_s);
    launch();
    ASSERT_TRUE(waitFor(u"homeScreen"_s, 30000));
    ASSERT_TRUE(waitFor(u"dashboardScreen"_s));
    EXPECT_EQ(textOf(u"railPlaylistName"_s), u"Playlist a"_s);
    // Comparing the whole list also proves the order and that no failure view appeared on the way.
    EXPECT_EQ(shownViews, (QStringList{u"startingView"_s, u"connectingView"_s, u"homeScreen"_s}));
    EXPECT_EQ(app->connectingName(), u"Playlist a"_s);

    // Short messages from anywhere reach the window's one bar.
    ShortMessages* messages = ShortMessages::of(find(u"rootStack"_s));
    ASSERT_TRUE(messages);
    messages->show(u"Saved"_s);
    EXPECT_TRUE(waitFor(u"sharedSnackBar"_s));
    EXPECT_EQ(textOf(u"snackMessage"_s), u"Saved"_s);

    const QColor darkSurface(u"#0E1116"_s);
    EXPECT_TRUE(app->isDark());
    // copyWith() replaces just the named field, and runTask() returns when the update is done, so
    // isDark() can be checked straight away.
    runTask(app->session()->updateSettings(app->session()->settings().copyWith({.themeMode = AppThemeMode::light})));
    EXPECT_FALSE(app->isDark());
    // The page background fades to the light surface without a restart.
    QQuickItem* page = find(u"rootPage"_s);
    ASSERT_TRUE(page);
    const QColor lightSurface = AppTheme::light().surface();
    // The colour is animated, so it is polled until it reaches the exact end value.
    EXPECT_TRUE(spinUntil([&] {
        return page->property("color").value<QColor>() == lightSurface;
    }));
    // If both themes had the same surface colour, the check above would prove nothing.
    EXPECT_NE(lightSurface, darkSurface);

    // A right-to-left language mirrors the frame and re-labels at once.
    runTask(app->session()->updateSettings(app->session()->settings().copyWith({.localeCode = u"ar"_s})));
    EXPECT_EQ(app->texts().code(), u"ar"_s);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    // Dropping the saved language returns to the system one, which launch() set to English, so the
    // layout runs left to right again.
    runTask(app->session()->updateSettings(app->session()->settings().copyWith({.clearLocale = true})));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

// Calls the decision functions directly, without a window or a store.
TEST(OndrilApp, InterfaceLanguageFromTheSettingsOrTheSystem)
{
    struct Case
    {
        const char* name;
        std::optional<QString> saved;
        QLocale system;
        QString expected;
    };
    // A saved code wins if it is known. Otherwise the system language is used, and English when
    // that is not offered either: "xx" on an Italian system gives "it", while Swahili without a
    // saved choice gives "en".
    const Case cases[] = {
        {"saved choice", u"de"_s, QLocale(QLocale::French), u"de"_s},
        {"no choice: system", std::nullopt, QLocale(QLocale::French), u"fr"_s},
        {"unknown saved code: system", u"xx"_s, QLocale(QLocale::Italian), u"it"_s},
        {"system outside the 40: English", std::nullopt, QLocale(QLocale::Swahili), u"en"_s},
    };
    for (const Case& c : cases) {
        AppSettings settings;
        settings = settings.copyWith({.localeCode = c.saved});
        EXPECT_EQ(OndrilApp::languageFor(settings, c.system).code, c.expected) << c.name;
    }
    // A fixed mode ignores the second argument; the system mode follows it.
    EXPECT_TRUE(OndrilApp::isDarkFor(AppThemeMode::dark, false));
    EXPECT_FALSE(OndrilApp::isDarkFor(AppThemeMode::light, true));
    EXPECT_TRUE(OndrilApp::isDarkFor(AppThemeMode::system, true));
}

TEST_F(RootTest, PlaylistsFromTheFailureScreenRemoveOnlyAfterConfirming)
{
    auto panel = FakePanel::start();
    ASSERT_TRUE(panel);
    // The wrong password makes the session fail, which opens the way to the playlists page from
    // the failure screen.
    saveProfiles({xtreamProfile(u"a"_s, panel->baseUrl(), panel->username(), u"wrong"_s)}, u"a"_s);
    launch();
    ASSERT_TRUE(waitFor(u"failureView"_s, 30000));
    click(u"secondaryButton"_s);
    ASSERT_TRUE(waitFor(u"profile_a"_s));
    EXPECT_EQ(find(u"rootStack"_s)->property("depth").toInt(), 2);
    // The stack is busy while its page transition runs; the focus check and the clicks wait for it
    // to end.
    ASSERT_TRUE(spinUntil([&] { return !find(u"rootStack"_s)->property("busy").toBool(); }));
    // The keyboard moves to the first card.
    EXPECT_TRUE(spinUntil([&] { return find(u"profile_a"_s)->hasActiveFocus(); }));

    // Two popups open in turn, the card's menu and then the confirmation. Each must have finished
    // opening before its button is clicked.
    const auto openRemoveDialog = [&] {
        click(u"menu_a"_s);
        ASSERT_TRUE(spinUntil([&] { return shows(u"remove_a"_s); }));
        ASSERT_TRUE(spinUntil([&] { return popupOpened(u"remove_a"_s); }));
        click(u"remove_a"_s);
        ASSERT_TRUE(spinUntil([&] { return popupOpened(u"removeCancel"_s); }));
    };
    openRemoveDialog();
    click(u"removeCancel"_s);
    EXPECT_TRUE(spinUntil([&] { return !shows(u"removeCancel"_s); }));
    EXPECT_TRUE(shows(u"profile_a"_s));
    // Cancelling must leave both the playlist and the failed session as they were.
    EXPECT_EQ(app->session()->phase(), Session::Phase::Failed);

    openRemoveDialog();
    click(u"removeConfirm"_s);
    ASSERT_TRUE(waitFor(u"profilesEmpty"_s));
    // The only playlist is gone, so the session has nothing left to connect to and asks for a new
    // one.
    EXPECT_EQ(app->session()->phase(), Session::Phase::NeedsProfile);
    EXPECT_EQ(textOf(u"emptyMessage"_s), u"No playlists yet."_s);

    // Escape is the back action: the root's own view shows again.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return find(u"rootStack"_s)->property("depth").toInt() == 1; }));
}

// Closes the same page in four ways and checks that the caller gets exactly the value passed to
// close(), or an invalid QVariant when there was none.
TEST_F(RootTest, PagesOpenByKindAndTheirCallerGetsTheResult)
{
    auto panel = FakePanel::start();
    ASSERT_TRUE(panel);
    saveProfiles({xtreamProfile(u"a"_s, panel->baseUrl(), panel->username(), u"wrong"_s)}, u"a"_s);
    launch();
    ASSERT_TRUE(waitFor(u"failureView"_s, 30000));
    QQuickItem* stack = find(u"rootStack"_s);
    Navigator* navigator = Navigator::of(stack);
    ASSERT_TRUE(navigator);
    // With nothing open, back() reports that it did nothing.
    EXPECT_FALSE(navigator->back()) << "no page is open";

    const QVariantMap inputs{{u"session"_s, QVariant::fromValue(app->session())}};
    // Open, and holding the keyboard.
    const auto opened = [&] {
        // The navigator counts only the pages above the root, while the stack counts the root too:
        // one open page means 1 here and 2 there.
        if (navigator->depth() != 1 || stack->property("depth").toInt() != 2 || !shows(u"profile_a"_s))
            return false;
        // The focus may sit on a card deep inside the page, so the walk goes up through the
        // parents until it meets the page itself.
        for (QQuickItem* at = view->activeFocusItem(); at; at = at->parentItem())
            if (at->objectName() == u"profilesScreen"_s)
                return true;
        return false;
    };
    struct Case
    {
        const char* name;
        std::function<void()> close;
        QVariant expected;
    };
    const Case cases[] = {
        {"closed with a result", [&] { navigator->close(42); }, 42},
        {"Escape", [&] { QTest::keyClick(view.get(), Qt::Key_Escape); }, {}},
        {"Alt+Left", [&] { QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier); }, {}},
        {"the session's root replaced", [&] { navigator->closeAll(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The optional separates "no answer yet" from "answered with an invalid QVariant", which
        // three of the cases expect.
        std::optional<QVariant> result;
        navigator->show(Navigator::Page::Playlists, inputs).then([&](QVariant value) { result = value; });
        ASSERT_TRUE(spinUntil(opened));
        EXPECT_FALSE(result);
        c.close();
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.expected);
        // The answer can arrive while the closing transition still runs, so the stack depth is
        // polled. The next case needs to start from the bare root.
        EXPECT_TRUE(spinUntil([&] { return stack->property("depth").toInt() == 1; }));
        EXPECT_EQ(navigator->depth(), 0);
    }
    // A kind without a page answers at once and pushes nothing (the root registers every kind it
    // has a screen for, so the test takes one away).
    navigator->registerPage(Navigator::Page::Diagnostics, nullptr);
    // The page for this kind has just been replaced by null, so the call must finish with an
    // invalid value instead of leaving its caller waiting.
    EXPECT_FALSE(runTask(navigator->show(Navigator::Page::Diagnostics, {})).isValid());
    EXPECT_EQ(stack->property("depth").toInt(), 1);
}

// One back key does one step: close the page on top, then return from a section to the dashboard,
// and at the dashboard do nothing.
TEST_F(RootTest, BackKeysCloseTheTopPageThenBringTheShellHome)
{
    auto panel = FakePanel::start();
    ASSERT_TRUE(panel);
    saveProfiles({xtreamProfile(u"a"_s, panel->baseUrl(), panel->username(), panel->password())}, u"a"_s);
    launch();
    ASSERT_TRUE(waitFor(u"dashboardScreen"_s, 30000));

    click(u"rail_2"_s);
    ASSERT_TRUE(waitFor(u"moviesScreen"_s));
    // The switcher's "Manage viewers" opens the viewers page above the shell.
    click(u"railHeader"_s);
    ASSERT_TRUE(waitFor(u"manageViewers"_s));
    click(u"manageViewers"_s);
    ASSERT_TRUE(waitFor(u"viewersScreen"_s));

    QTest::keyClick(view.get(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !shows(u"viewersScreen"_s); }));
    // Movies is a section inside the shell, not a page on the stack, so closing the viewers page
    // must leave it selected.
    EXPECT_TRUE(shows(u"moviesScreen"_s));
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(waitFor(u"dashboardScreen"_s));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_TRUE(shows(u"dashboardScreen"_s));
}
