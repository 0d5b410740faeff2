/*
 * Checks that a window's size, place and maximised state survive from one run to the next, and
 * that a rectangle lying on no screen is moved back onto one. The placement rule is tested with
 * plain rectangles, without a window. The other tests model a run as a scope: an object on a
 * shared settings file is attached to a shown window, the window changes, and a later object reads
 * the file and applies it to a new window.
 */
#include "desktop/windowgeometry.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(WindowGeometryPlaceTest, KeepsWindowsOnAScreenAndMovesLostOnesBack)
{
    // The screens lie side by side: the first covers x 0 to 1919, the second x 1920 to 3199 and
    // only 1024 in height.
    const QList<QRect> twoScreens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case
    {
        const char* name;
        QRect wanted;
        QRect expected;
    };
    // A rectangle that lies partly on a screen is kept as it is. One that lies on none goes to the
    // nearest screen and keeps its size if it fits: x 4000 with width 800 becomes 1920 + 1280 -
    // 800 = 2400, and y -900 becomes 0. A size of 3000 by 2000 does not fit and shrinks to the
    // whole second screen.
    const Case cases[] = {
        {"on the first screen", {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"on the second screen", {2000, 50, 800, 600}, {2000, 50, 800, 600}},
        {"partly off the right edge", {1500, 100, 800, 600}, {1500, 100, 800, 600}},
        {"screen unplugged: far right", {4000, 100, 800, 600}, {2400, 100, 800, 600}},
        {"above every screen", {100, -900, 800, 600}, {100, 0, 800, 600}},
        {"larger than the nearest screen", {5000, 0, 3000, 2000}, {1920, 0, 1280, 1024}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowGeometry::onScreen(c.wanted, twoScreens), c.expected) << c.name;
    EXPECT_EQ(WindowGeometry::onScreen({1, 2, 3, 4}, {}), QRect(1, 2, 3, 4)) << "no screens known";
}

class WindowGeometryTest : public TempDirTest
{
protected:
    QString file() const { return path(u"window.ini"_s); }

    // A window followed from its start: the program's shows itself as QML builds it, and is
    // attached right after.
    std::unique_ptr<QWindow> open(WindowGeometry& geometry)
    {
        auto window = std::make_unique<QWindow>();
        // Differs from the rectangles the tests save, so a restored geometry cannot be mistaken
        // for this starting one.
        window->setGeometry(50, 60, 640, 480);
        window->show();
        geometry.attach(window.get());
        return window;
    }

    QRect area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(WindowGeometryTest, SizeAndPlaceComeBackOnTheNextRun)
{
    const QRect wanted(area().x() + 30, area().y() + 40, 700, 500);
    {
        // Declared before the window and so destroyed after it: at the end of the scope the
        // followed window goes away first.
        WindowGeometry geometry(file());
        auto window = open(geometry);
        window->setGeometry(wanted);
        ASSERT_TRUE(spinUntil([&] { return window->geometry() == wanted; }));
        // Nothing in this test calls save(); storing is left to the attached object as it follows
        // the window.
        window->close();
    }
    WindowGeometry geometry(file());
    ASSERT_TRUE(geometry.load());
    EXPECT_EQ(geometry.load()->normal, wanted);
    EXPECT_FALSE(geometry.load()->maximized);
    auto window = open(geometry);
    EXPECT_EQ(window->geometry(), wanted);
}

TEST_F(WindowGeometryTest, MaximisedComesBackButFullScreenDoesNot)
{
    const QRect normal(area().x() + 20, area().y() + 20, 600, 400);
    {
        WindowGeometry geometry(file());
        auto window = open(geometry);
        window->setGeometry(normal);
        ASSERT_TRUE(spinUntil([&] { return window->geometry() == normal; }));
        // Taken in now, as the change signals would a moment later.
        geometry.save();
        window->showMaximized();
        ASSERT_TRUE(spinUntil([&] { return window->windowStates() & Qt::WindowMaximized; }));
        // The normal rectangle from the first save has to survive this one, although the window
        // itself now has its maximised size.
        geometry.save();
    }
    {
        WindowGeometry geometry(file());
        ASSERT_TRUE(geometry.load());
        EXPECT_TRUE(geometry.load()->maximized);
        EXPECT_EQ(geometry.load()->normal, normal) << "the size to come back to from maximised";
        auto window = open(geometry);
        EXPECT_TRUE(window->windowStates() & Qt::WindowMaximized);

        // Out of maximised into full screen, then closed there.
        window->showNormal();
        ASSERT_TRUE(spinUntil([&] { return !(window->windowStates() & Qt::WindowMaximized); }));
        window->showFullScreen();
        ASSERT_TRUE(spinUntil([&] { return window->windowStates() & Qt::WindowFullScreen; }));
        // Full screen is not carried over: the next run gets the last normal rectangle and no
        // maximised flag.
        window->close();
    }
    WindowGeometry geometry(file());
    ASSERT_TRUE(geometry.load());
    EXPECT_FALSE(geometry.load()->maximized);
    EXPECT_EQ(geometry.load()->normal, normal);
    auto window = open(geometry);
    EXPECT_FALSE(window->windowStates() & Qt::WindowFullScreen);
}

TEST_F(WindowGeometryTest, UnreadableOrEmptySettingsLeaveTheWindowAlone)
{
    QFile broken(file());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The rectangle has a negative width and height, so the maximised entry beside it must not be
    // enough for load() to return something.
    broken.write("[window]\ngeometry=@Rect(0 0 -5 -5)\nmaximized=yes\n\x01\x02");
    broken.close();
    WindowGeometry geometry(file());
    EXPECT_FALSE(geometry.load());
    auto window = open(geometry);
    // This is the size open() set before attaching, which shows that attaching changed nothing
    // about it.
    EXPECT_EQ(window->geometry().size(), QSize(640, 480));
}
