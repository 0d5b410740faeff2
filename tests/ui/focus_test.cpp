/*
 * Checks where lists, grids and nested views scroll when an item inside them takes the focus, and
 * which item gets a click, a long press or an arrow key. Each test loads a small QML scene, acts
 * on it through focus, mouse or keys and polls properties, since the scroll is animated. The
 * expected offset is the item's start − (view length − item length) × alignment, held within the
 * range the view can scroll. Where a test focuses a delegate directly, it first waits until the
 * delegate has been placed.
 */
#include "support/taskrunner.h"
#include "ui/focusscroller.h"
#include "widgettest.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class FocusTest : public WidgetTest
{
protected:
    // Delegates in the cache buffer are made over the next frames and placed after that; none of the
    // items these tests focus sits at its view's origin.
    bool placed(const QString& name)
    {
        // An item at (0, 0) counts as not placed yet, so the first delegate of a view would never
        // pass and the wait would run out.
        return spinUntil([&] {
            const QQuickItem* made = find(name);
            return made && (made->x() != 0 || made->y() != 0);
        });
    }
};

// Delegates named "item<index>".
QByteArray verticalList(double alignment)
{
    // The 50 rows are 3000 high and five fit in the view. The large cacheBuffer has the rest
    // created as well, so a test can find and focus item49 without scrolling there first.
    return R"(ListView {
        objectName: "list"; width: 400; height: 300; cacheBuffer: 10000
        model: 50
        delegate: FocusableItem { objectName: "item" + index; width: 400; height: 60; scrollAlignment: )" +
           QByteArray::number(alignment) + R"( }
    })";
}

} // namespace

TEST_F(FocusTest, AFocusedItemScrollsToItsAlignmentInTheListsAroundIt)
{
    // startY is the root's offset before the focus moves; contentX and contentY are the offsets
    // expected of the view named in list.
    struct Case
    {
        const char* name;
        QByteArray qml;
        double startY;
        QString item;
        QString list;
        double contentX;
        double contentY;
    };
    // Two cases reach the limits: item49 would need 2940 − 240 × 0.4 = 2844 but the largest offset
    // is 2700, and item1 would need 60 − 240 × 0.5 = −60 but 0 is the smallest. Starting item1 at
    // 600 makes the list scroll back. The grid and the row set no alignment and are expected at
    // 0.5: item10 gives 1000 − (400 − 100) × 0.5 = 850.
    const Case cases[] = {
        // 20 × 60 − (300 − 60) × 0.4
        {"list, row 20 at 0.4", verticalList(0.4), 0, u"item20"_s, u"list"_s, 0, 1104},
        {"list, last row held at the end", verticalList(0.4), 0, u"item49"_s, u"list"_s, 0, 50 * 60 - 300},
        {"list, first row held at the start", verticalList(0.5), 600, u"item1"_s, u"list"_s, 0, 0},
        // row 5 of 4 columns × 100: 500 − (300 − 100) × 0.5
        {"grid, centred", R"(GridView {
            objectName: "list"; width: 400; height: 300; cacheBuffer: 10000; cellWidth: 100; cellHeight: 100
            model: 40
            delegate: FocusableItem { objectName: "item" + index; width: 100; height: 100 }
        })",
         0, u"item21"_s, u"list"_s, 0, 400},
        // A horizontal row inside a page: the row moves across, the page down.
        {"row in a page", R"(Flickable {
            objectName: "page"; width: 400; height: 300; contentHeight: 1200
            ListView {
                objectName: "row"; y: 800; width: 400; height: 100; orientation: ListView.Horizontal; cacheBuffer: 10000
                model: 30
                delegate: FocusableItem { objectName: "item" + index; width: 100; height: 100 }
            }
        })",
         0, u"item10"_s, u"row"_s, 850, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.qml);
        // The list is the root itself in all cases but the last, where it lies inside the page.
        QQuickItem* list = root->objectName() == c.list ? root : find(c.list);
        ASSERT_TRUE(list);
        root->setProperty("contentY", c.startY);
        ASSERT_TRUE(placed(c.item));
        QQuickItem* item = find(c.item);
        item->forceActiveFocus();
        // Both offsets must fit at the same time, so a move along the wrong axis fails too. Half a
        // pixel is allowed for rounding.
        const auto settled = [&] {
            return std::abs(list->property("contentX").toDouble() - c.contentX) < 0.5 &&
                   std::abs(list->property("contentY").toDouble() - c.contentY) < 0.5;
        };
        EXPECT_TRUE(spinUntil(settled, 10000)) << "contentX " << list->property("contentX").toDouble()
                                              << " contentY " << list->property("contentY").toDouble();
        // Only the nested case gets here: focusing one item must have moved the page as well as
        // the row.
        if (root != list) {
            // 800 − (300 − 100) × 0.5
            EXPECT_NEAR(root->property("contentY").toDouble(), 700, 0.5);
        }
    }
}

TEST_F(FocusTest, TheScrollIsAnimatedWithAnEaseOut)
{
    load(verticalList(0.5));
    ASSERT_TRUE(placed(u"item30"_s));
    find(u"item30"_s)->forceActiveFocus();
    // The first step seen is part of the way: the list moves, it does not jump.
    ASSERT_TRUE(spinUntil([&] { return root->property("contentY").toDouble() > 0; }));
    const double partway = root->property("contentY").toDouble();
    // Row 30 starts at 1800, and centring takes off (300 − 60) × 0.5 = 120, so the target is 1680.
    const double target = 30 * 60 - 120;
    EXPECT_LT(partway, target);
    EXPECT_TRUE(
        spinUntil([&] { return std::abs(root->property("contentY").toDouble() - target) < 0.5; }));
    // Ease-out: quicker at the start than at the end.
    const QEasingCurve curve = FocusScroller::easeOut();
    // A linear curve would give exactly 0.5 here; more than 0.6 means that over half of the way is
    // done at half time.
    EXPECT_GT(curve.valueForProgress(0.5), 0.6);
    EXPECT_DOUBLE_EQ(curve.valueForProgress(1.0), 1.0);
}

TEST_F(FocusTest, LongPressRunsTheLongPressActionOnlyWhenThereIsOne)
{
    load(R"(Row {
        property int clicks: 0
        property int longPresses: 0
        FocusableItem { objectName: "plain"; width: 100; height: 100; onActivated: parent.clicks++ }
        FocusableItem { objectName: "withMenu"; width: 100; height: 100; hasLongPress: true
                        onActivated: parent.clicks++; onLongPressed: parent.longPresses++ }
    })");
    // An ASSERT in here leaves only the lambda, so the checks after a failed call still run.
    const auto longPress = [&](const QString& name) {
        QQuickItem* item = find(name);
        // Held until the item's touch area has seen a long press.
        QObject* area = nullptr;
        for (QQuickItem* child : item->childItems()) {
            // The mouse area's class is private to Qt Quick, so it is known by its class name. The
            // match is exact: a MouseArea that declares properties of its own in QML has a longer
            // class name and would not be found.
            if (qstrcmp(child->metaObject()->className(), "QQuickMouseArea") == 0)
                area = child;
        }
        ASSERT_TRUE(area);
        // The spy is made before the press so that it cannot miss the signal. The button is then
        // held until the signal comes, not for a fixed time.
        QSignalSpy held(area, SIGNAL(pressAndHold(QQuickMouseEvent*)));
        const QPoint at = item->mapToScene(QPointF(50, 50)).toPoint();
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(held.wait(waitCeilingMs));
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, at);
    };
    longPress(u"withMenu"_s);
    EXPECT_EQ(root->property("longPresses").toInt(), 1);
    // The release that ends the long press must not count as a click as well.
    EXPECT_EQ(root->property("clicks").toInt(), 0);
    longPress(u"plain"_s);
    EXPECT_EQ(root->property("clicks").toInt(), 1) << "a long press without a long-press action is a click";
    EXPECT_TRUE(find(u"plain"_s)->hasActiveFocus());
}

TEST_F(FocusTest, AButtonInsideACardTakesItsOwnClickAndTextLetsTheCardHaveIt)
{
    // The button needs three parents to reach the root where the card needs one: children written
    // inside a FocusableItem sit in an item between them and it.
    load(R"(Item {
        width: 200; height: 100
        property int cardClicks: 0
        property int buttonClicks: 0
        FocusableItem { objectName: "card"; width: 200; height: 100; onActivated: parent.cardClicks++
            Text { width: 100; height: 100; text: "title" }
            MouseArea { objectName: "button"; x: 150; width: 50; height: 50; onClicked: parent.parent.parent.buttonClicks++ }
        }
    })");
    // (175, 25) is inside the button, which covers x 150 to 200 and y 0 to 50. The later click at
    // (50, 50) hits only the text and the card.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(175, 25));
    EXPECT_EQ(root->property("buttonClicks").toInt(), 1);
    EXPECT_EQ(root->property("cardClicks").toInt(), 0);
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(root->property("cardClicks").toInt(), 1);
}

TEST_F(FocusTest, ArrowKeysInAListMoveTheFocusAndTheListFollowsToTheAlignment)
{
    load(R"(ListView {
        objectName: "list"; width: 400; height: 300; focus: true
        model: 50
        delegate: FocusableItem { objectName: "item" + index; width: 400; height: 60; scrollAlignment: 0.4 }
    })");
    root->forceActiveFocus();
    // Each key press waits for its row to have the focus before the next one. This list sets no
    // large cacheBuffer, so a row further down may not exist until the list has moved, and find()
    // is tested for null first.
    for (int i = 1; i <= 15; ++i) {
        sendKey(Qt::Key_Down);
        const QString next = u"item"_s + QString::number(i);
        ASSERT_TRUE(spinUntil([&] { return find(next) && find(next)->hasActiveFocus(); })) << i;
    }
    ASSERT_TRUE(spinUntil([&] { return find(u"item15"_s) && find(u"item15"_s)->hasActiveFocus(); }));
    // 15 × 60 − (300 − 60) × 0.4
    EXPECT_TRUE(spinUntil([&] { return std::abs(root->property("contentY").toDouble() - 804) < 0.5; }))
        << root->property("contentY").toDouble();
}
