/*
 * Checks viewers, the people sharing one app: their avatars, the limit on how many there are, and
 * adding, editing, deleting and switching between them. Some tests drive the drawn screens by
 * object name, others call the model's applyAsync() with the map an edit dialog would return. In
 * both cases the result is read from the session, which holds the viewer list and the active id.
 * The default viewer has an empty id, which is why it appears as "default" in item names and as
 * QString() in calls.
 */
#include "features/viewers/viewersmodel.h"
#include "data/repo/userdatarepository.h"
#include "shelltest.h"
#include "ui/avatarlook.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)

namespace {

class ViewersTest : public ShellTest
{
protected:
    // Numbering restarts at 0 on each call, so a second call repeats names; adding a duplicate
    // name must succeed.
    void addViewers(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(runTask(session->viewers().add(u"Viewer %1"_s.arg(i), false)));
    }
};

} // namespace

TEST(ViewerAvatarTest, ShowsTheFirstPerceivedCharacterOfTheTrimmedLabelInCapitals)
{
    struct Case
    {
        const char* name;
        QString label;
        QString initial;
    };
    // The first character is what a reader sees as one, not one code unit: the thumb with its skin
    // tone is two code points in four UTF-16 units, and the family emoji is joined by U+200D. The
    // accent stays a separate mark after the capital. A label that is empty once trimmed gives
    // "?".
    const QList<Case> cases{
        {"leading space", u" ada"_s, u"A"_s},
        {"emoji with a skin tone", u"\U0001F44D\U0001F3FD Team"_s, u"\U0001F44D\U0001F3FD"_s},
        {"family emoji", u"\U0001F469\u200D\U0001F467 Home"_s, u"\U0001F469\u200D\U0001F467"_s},
        {"letter with a combining accent", u"e\u0301mile"_s, u"E\u0301"_s},
        {"empty", QString(), u"?"_s},
        {"spaces only", u"   "_s, u"?"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AvatarLook::initialOf(c.label), c.initial) << c.name;
}

TEST(ViewerAvatarTest, ColoursFollowTheRemainderModuloEight)
{
    // 9 leaves remainder 1 and -1 must count as 7. The C++ expression -1 % 8 gives -1, which would
    // be no valid palette index.
    EXPECT_EQ(AvatarLook::colourOf(0), QColor(0xE2171D));
    EXPECT_EQ(AvatarLook::colourOf(9), QColor(0x2E7DD1));
    EXPECT_EQ(AvatarLook::colourOf(-1), QColor(0xC7568F));
}

TEST_F(ViewersTest, TheAddRowIsOfferedUpToEightViewers)
{
    connect();
    show("ViewersScreen {}");
    ViewersModel* model = root->property("model").value<ViewersModel*>();
    ASSERT_TRUE(model);
    addViewers(6);
    // Six added viewers and the default one make 7, one below the limit. The next one makes 8 and
    // withdraws the row.
    EXPECT_EQ(model->rowCount(), 7);
    EXPECT_TRUE(model->canAdd());
    EXPECT_TRUE(waitFor(u"addViewer"_s));
    addViewers(1);
    EXPECT_FALSE(model->canAdd());
    EXPECT_TRUE(spinUntil([&] { return !shows(u"addViewer"_s); }));
}

TEST_F(ViewersTest, OnlyViewersOtherThanTheDefaultOneCanBeDeleted)
{
    connect();
    const auto ada = runTask(session->viewers().add(u"Ada"_s, true));
    ASSERT_TRUE(ada);
    show("ViewersScreen {}");
    ASSERT_TRUE(waitFor(u"edit_default"_s));

    click(u"edit_default"_s);
    ASSERT_TRUE(waitFor(u"viewerNameField"_s));
    EXPECT_EQ(find(u"viewerNameField"_s)->property("text").toString(), u"Me"_s);
    EXPECT_FALSE(shows(u"viewerDelete"_s));
    click(u"viewerCancel"_s);
    // Both dialogs use the same field name, so the first has to be gone before the second opens,
    // or the wait would find the old field.
    ASSERT_TRUE(spinUntil([&] { return !shows(u"viewerNameField"_s); }));

    click(u"edit_"_s + ada->id);
    ASSERT_TRUE(waitFor(u"viewerNameField"_s));
    EXPECT_EQ(find(u"viewerNameField"_s)->property("text").toString(), u"Ada"_s);
    EXPECT_TRUE(find(u"viewerRestrictedSwitch"_s)->property("checked").toBool());
    EXPECT_TRUE(shows(u"viewerDelete"_s));
}

TEST_F(ViewersTest, SavingTrimsTheNameAndRefusesAnEmptyOne)
{
    connect();
    ViewersModel model;
    model.setSession(session.get());
    // The second argument chooses between adding (true) and editing the viewer with the given id
    // (false). A name of spaces is empty after trimming, so nothing is added and the count stays
    // 1.
    runTask(model.applyAsync(QString(), true, {{u"name"_s, u"   "_s}, {u"restricted"_s, false}}));
    EXPECT_EQ(session->viewers().viewers().size(), 1);
    runTask(model.applyAsync(QString(), true, {{u"name"_s, u"  Bo "_s}, {u"restricted"_s, true}}));
    // Asserted, because at(1) below needs a second entry.
    ASSERT_EQ(session->viewers().viewers().size(), 2);
    const Viewer bo = session->viewers().viewers().at(1);
    EXPECT_EQ(bo.name, u"Bo"_s);
    EXPECT_TRUE(bo.restricted);

    // The default viewer keeps the name typed for it.
    runTask(model.applyAsync(QString(), false, {{u"name"_s, u"Sam"_s}, {u"restricted"_s, false}}));
    EXPECT_EQ(session->viewers().viewers().at(0).name, u"Sam"_s);
    EXPECT_EQ(session->viewers().viewers().at(0).id, QString());
}

TEST_F(ViewersTest, RemovingTheActiveViewerMakesTheDefaultOneActiveWithItsOwnData)
{
    connect(false, withPin(u"2468"_s, false));
    const auto ada = runTask(session->viewers().add(u"Ada"_s, false));
    ASSERT_TRUE(ada);
    // Switching comes first, so the unlock and the locked category that follow belong to Ada's
    // time and data.
    runTask(session->switchViewer(ada->id));
    session->unlockParental();
    session->userData().setCategoryLocked(MediaKind::live, u"7"_s, true);
    ViewersModel model;
    // The default viewer has no name of its own yet, so the label shown for it is supplied here.
    model.setDefaultLabel(u"Me"_s);
    model.setSession(session.get());
    ASSERT_EQ(model.activeName(), u"Ada"_s);

    // Deleting arrives through the same answer map as an edit, marked by its "delete" entry.
    runTask(model.applyAsync(ada->id, false, {{u"delete"_s, true}}));
    EXPECT_EQ(session->viewers().viewers().size(), 1);
    EXPECT_EQ(session->viewers().activeId(), QString());
    EXPECT_EQ(model.activeLabel(), u"Me"_s);
    // The session moved to the default viewer's data, and the PIN entered for Ada is gone.
    EXPECT_FALSE(session->userData().isCategoryLocked(MediaKind::live, u"7"_s));
    EXPECT_FALSE(session->isParentalUnlocked());
}

TEST_F(ViewersTest, TheSwitcherListsTheViewersAndSwitchesOnATap)
{
    connect();
    const auto ada = runTask(session->viewers().add(u"Ada"_s, true));
    ASSERT_TRUE(ada);
    show("HomeScreen {}", {900, 700});
    click(u"railHeader"_s);
    ASSERT_TRUE(waitFor(u"switcherHeading"_s));
    EXPECT_TRUE(shows(u"switch_default"_s));
    EXPECT_TRUE(shows(u"manageViewers"_s));
    EXPECT_EQ(find(u"switcherPlaylist"_s)->property("subtitle").toString(), u"Playlist a"_s);
    click(u"switch_"_s + ada->id);
    // Switching runs on after the click returns, so the active id is polled, and then the closing
    // of the switcher.
    EXPECT_TRUE(spinUntil([&] { return session->viewers().activeId() == ada->id; }));
    EXPECT_TRUE(spinUntil([&] { return !shows(u"switcherHeading"_s); }));
}
