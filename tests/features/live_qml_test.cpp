/*
 * Drives the drawn Live TV screen with clicks, keys and drags, and reads the result from named
 * items, the screen's model and the session's user data. showLive() must come first in each test:
 * it connects, draws the screen at a given size and returns once channel rows are there. The
 * window width matters, as it decides between the category list and the chips. Most effects arrive
 * through the event loop, so the tests spin until a condition holds.
 */
#include "features/live/livescreenmodel.h"
#include "data/repo/userdatarepository.h"
#include "shelltest.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_PlayerPlugin)

namespace {

// The Live TV screen as drawn, on the fake panel's channels.
class LiveQmlTest : public ShellTest
{
protected:
    // The listing loads after the screen is drawn, so this waits for a visible list with at least
    // one row. The long limit covers a slow first load.
    void showLive(QSize size)
    {
        connect();
        show("LiveScreen {}", size);
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem* list = find(u"channelList"_s);
            return list && list->isVisible() && list->property("count").toInt() > 0;
        }, 20000));
    }
    // Read from the root item at each call; the result is null if the property holds something
    // else.
    LiveScreenModel* model() const { return root->property("model").value<LiveScreenModel*>(); }
};

TEST_F(LiveQmlTest, WideWindowListsCategoriesBesideRowsWithNowLines)
{
    showLive({1400, 900});
    EXPECT_TRUE(shows(u"categoryList"_s));
    EXPECT_FALSE(shows(u"categoryChips"_s));
    // Drawn rows ask for their guides; the now lines fill in.
    EXPECT_TRUE(spinUntil([&] { return shows(u"nowTitle"_s); }));
    EXPECT_FALSE(textOf(u"nowTitle"_s).isEmpty());

    // The heart takes its own click; the row does not play.
    click(u"favouriteButton"_s);
    ASSERT_TRUE(spinUntil([&] { return !session->userData().favourites(MediaKind::live).isEmpty(); }));
    EXPECT_TRUE(session->userData().recentChannelIds().isEmpty());
    // Takes the favourite back, because the next step needs an empty favourites list to see its
    // hint.
    session->userData().toggleFavourite(MediaKind::live, session->userData().favourites(MediaKind::live).first());

    // The item name is the prefix category_ followed by the id __favourites__, hence the run of
    // underscores.
    click(u"category___favourites__"_s);
    ASSERT_TRUE(waitFor(u"liveEmpty"_s));
    EXPECT_EQ(textOf(u"emptyMessage"_s), u"No favourites yet. Tap the heart on a channel to add one."_s);
}

TEST_F(LiveQmlTest, NarrowWindowUsesChipsAndAQueryFadesThem)
{
    showLive({600, 800});
    EXPECT_TRUE(shows(u"categoryChips"_s));
    QQuickItem* field = find(u"liveSearch"_s);
    ASSERT_TRUE(field);
    // Typed keys reach only the item with focus.
    field->forceActiveFocus();
    type(u"zzq"_s);
    ASSERT_TRUE(spinUntil([&] { return model()->query() == u"zzq"_s; }));
    ASSERT_TRUE(waitFor(u"liveEmpty"_s));
    EXPECT_EQ(textOf(u"emptyMessage"_s), u"No results for \"zzq\"."_s);
    QQuickItem* pane = find(u"categoryPane"_s);
    // While a query is typed the category plays no part, so the pane stays visible but takes no
    // input.
    EXPECT_FALSE(pane->isEnabled());
    EXPECT_TRUE(spinUntil([&] { return qFuzzyCompare(pane->opacity(), 0.4); }));
}

TEST_F(LiveQmlTest, FilterSheetShowsLiveSectionsAndTheBadgeCounts)
{
    showLive({1000, 800});
    EXPECT_FALSE(shows(u"filterBadge"_s));
    click(u"filterButton"_s);
    ASSERT_TRUE(waitFor(u"filterSheet"_s) || waitFor(u"filterApply"_s));
    EXPECT_TRUE(shows(u"onlyArchiveSwitch"_s));
    EXPECT_TRUE(shows(u"qualityLabel"_s));
    EXPECT_EQ(textOf(u"qualityLabel"_s), u"Resolution — Any"_s);
    EXPECT_FALSE(shows(u"ratingSlider"_s));
    EXPECT_FALSE(shows(u"yearSlider"_s));
    EXPECT_FALSE(find(u"filterClear"_s)->isEnabled());
    click(u"quality_HD"_s);
    EXPECT_TRUE(spinUntil([&] { return textOf(u"qualityLabel"_s) == u"Resolution — HD"_s; }));
    EXPECT_TRUE(find(u"filterClear"_s)->isEnabled());
    click(u"only4kSwitch"_s);
    click(u"filterApply"_s);
    // The minimum of HD and the 4K switch make two conditions, which the model is expected to hold
    // once Apply was clicked.
    ASSERT_TRUE(spinUntil([&] { return model()->filterCount() == 2; }));
    EXPECT_TRUE(waitFor(u"filterBadge"_s));
}

TEST_F(LiveQmlTest, GuideSheetOpensScrolledToNow)
{
    showLive({1000, 800});
    ChannelListModel* channels = model()->channels();
    int row = -1;
    // Looks for the first channel with both an archive and a guide id. The id is optional, so its
    // presence is checked before its text.
    for (int r = 0; r < channels->rowCount() && row < 0; ++r) {
        const Channel* c = channels->channelAt(r);
        if (c->hasArchive && c->epgChannelId && !c->epgChannelId->isEmpty())
            row = r;
    }
    ASSERT_GE(row, 0);
    QMetaObject::invokeMethod(root, "openGuide", Q_ARG(QVariant, row));
    // Waiting for either outcome ends the wait as soon as a load fails, and the next line then
    // reports it.
    ASSERT_TRUE(spinUntil([&] { return shows(u"guideList"_s) || shows(u"guideFailure"_s); }, 15000));
    ASSERT_TRUE(shows(u"guideList"_s));
    EXPECT_TRUE(spinUntil([&] { return shows(u"guideOnAir"_s); }));
    EXPECT_TRUE(shows(u"watchLive"_s));
    EXPECT_TRUE(shows(u"catchupButton"_s) || find(u"guideCatchup"_s));
    // The row on air is in view.
    QQuickItem* list = find(u"guideList"_s);
    QQuickItem* onAir = find(u"guideOnAir"_s);
    // The row's top edge is mapped into the list's own coordinates, where 0 to the list's height
    // is the part on screen.
    const QPointF at = onAir->mapToItem(list, QPointF(0, 0));
    EXPECT_GE(at.y(), 0);
    EXPECT_LT(at.y(), list->height());

    // The sheet opens over 75 % of the window; its handle drags it up to 95 % and no further.
    QQuickItem* handle = find(u"sheetHandle"_s);
    ASSERT_TRUE(handle);
    // The handle sits 8 below the sheet's top edge, so 8 is added back. In a window 800 high, a
    // handle at y 208 means a sheet of 600, which is 75 %.
    const auto sheetHeight = [&] { return 800 - handle->mapToScene(QPointF(0, 0)).y() + 8; };
    ASSERT_TRUE(spinUntil([&] { return qAbs(sheetHeight() - 600) < 2; })) << sheetHeight();
    QPoint grab = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    QTest::mousePress(view.get(), Qt::LeftButton, {}, grab);
    // Twelve moves of 25 make 300 upwards, enough to take the sheet from 600 to 900, past the
    // window itself. It has to stop at 760, which is 95 % of 800.
    for (int step = 1; step <= 12; ++step)
        QTest::mouseMove(view.get(), grab - QPoint(0, 25 * step));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, grab - QPoint(0, 300));
    EXPECT_TRUE(spinUntil([&] { return qAbs(sheetHeight() - 760) < 2; })) << sheetHeight();
    EXPECT_TRUE(shows(u"guideList"_s));
}

} // namespace
