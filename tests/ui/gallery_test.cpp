/*
 * Renders one scene full of widgets in the dark theme, in the light theme and with the language
 * dialog open, and saves each as a PNG. The scene is loaded once; its poster, failure, focus and
 * snack bar are then set from C++, and a Binding carries the root's dark property to the theme.
 * grab() returns a picture only after the window has come to rest or its wait has run out. The
 * dark picture is also checked pixel by pixel at a few points, which needs the poster loaded and
 * the focus ring faded in beforehand.
 */
#include "core/failure.h"
#include "support/taskrunner.h"
#include "widgettest.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The widgets side by side on the dark surface, saved for people to look at.
class GalleryTest : public WidgetTest
{
protected:
    // Without ONDRIL_BUILD_DIR the current folder is used. mkpath() creates missing parents and
    // accepts a folder that exists, so this can run for each picture.
    static QString screenshotFolder()
    {
        const QString build = qEnvironmentVariable("ONDRIL_BUILD_DIR", QDir::currentPath());
        const QString folder = QDir(build).filePath(u"artifacts/screenshots"_s);
        QDir().mkpath(folder);
        return folder;
    }
    // A window that never comes to rest is reported with EXPECT, so the last frame is still saved
    // and can be looked at.
    QImage grab(const QString& name)
    {
        // Fades and transitions have ended once two frames a little apart are the same (slow under a
        // software GL).
        // The indeterminate spinner turns for ever, so its square is left out of the comparison.
        QQuickItem* spinner = find(u"endlessSpinner"_s);
        // toAlignedRect() rounds outwards, so pixels the spinner covers only in part are masked
        // too.
        const QRect turning = spinner->mapRectToScene(spinner->boundingRect()).toAlignedRect();
        // Takes the image by value and blackens the copy, so the mask never shows in the saved
        // picture. The painter is a temporary that ends with its statement, before the image is
        // returned.
        const auto still = [&](QImage image) {
            image.detach();
            QPainter(&image).fillRect(turning, Qt::black);
            return image;
        };
        QImage shot = view->grabWindow();
        QSignalSpy frames(view.get(), &QQuickWindow::frameSwapped);
        EXPECT_TRUE(spinUntil(
            [&] {
                frames.wait(100); // the next frame, or a still window
                QImage next = view->grabWindow();
                const bool same = still(next) == still(shot);
                // Each frame is compared with the one just before it, not with the first, and the
                // newer of the two is kept even when they are equal.
                shot = std::move(next);
                return same;
            },
            5000))
            << name.toStdString() << " kept changing";
        shot.save(QDir(screenshotFolder()).filePath(u"widgets-"_s + name + u".png"_s));
        return shot;
    }
};

} // namespace

TEST_F(GalleryTest, TilesButtonsAndStates)
{
    QTemporaryDir dir;
    // One plain colour lets a single pixel be compared exactly, and PNG keeps it unchanged. 300 ×
    // 450 has the same 2:3 shape as the 120 × 180 tile.
    QImage picture(300, 450, QImage::Format_RGB32);
    picture.fill(QColor(u"#3A6EA5"_s));
    const QString file = dir.filePath(u"poster.png"_s);
    ASSERT_TRUE(picture.save(file));

    // The three tiles cover a picture, a title without a picture, and a blank title with a
    // fallback icon. Only the LoadingView without a fraction carries the name that grab() looks
    // for to mask it; the one at 0.4 has a set value.
    load(R"(Rectangle {
        color: Theme.surface
        property string poster
        property bool dark: true
        Binding { target: Theme; property: "dark"; value: dark }
        TopBar { objectName: "topBar"; width: parent.width; title: "Playlists"; showBack: true
            ToolButton { contentItem: Icon { name: "add" } } }
        SnackBar { objectName: "snack" }
        Column {
            x: 24; y: 88; spacing: 20
            Row {
                spacing: 20
                FocusableItem { objectName: "tile"; width: 120; height: 180
                    Artwork { objectName: "poster"; anchors.fill: parent; source: poster; title: "Breaking Bad" } }
                FocusableItem { width: 120; height: 180
                    Artwork { anchors.fill: parent; title: "the wire" } }
                FocusableItem { width: 120; height: 180
                    Artwork { anchors.fill: parent; title: "   "; fallbackIcon: "live_tv" } }
                Card { width: 200; height: 180
                    Column { anchors.fill: parent; anchors.margins: 12; spacing: 8
                        Label { text: "Card"; color: Theme.foreground; font.pixelSize: 16 }
                        Divider { width: parent.width }
                        ListRow { width: parent.width; text: "Deutsch"; subtitle: "German"; checkMark: true } } }
            }
            Row {
                spacing: 12
                FilledButton { iconName: "refresh"; text: "Try again" }
                TextButton { text: "Back" }
                LanguageButton { objectName: "languageButton" }
                SearchField { width: 220; hint: "Search"; text: "star" }
            }
            Row {
                spacing: 12
                InputField { width: 260; label: "Server address"; iconName: "dns"; hint: "http://example.com:8080" }
                InputField { width: 260; label: "Username"; iconName: "person"; text: "ann" }
            }
            Row {
                spacing: 24
                LoadingView { objectName: "endlessSpinner"; label: "Starting up" }
                LoadingView { label: "Reading"; fraction: 0.4 }
                EmptyView { width: 260; height: 180; message: "No playlists yet"; actionLabel: "Add one" }
                FailureView { width: 340; height: 240; compact: true; hasSecondary: true; objectName: "failure" }
            }
        }
    })",
         {1100, 820});
    // The file's path is known only at run time, so it is set after loading, as a file URL that
    // QML can use as an image source.
    root->setProperty("poster", QUrl::fromLocalFile(file).toString());
    find(u"failure"_s)
        ->setProperty("failure",
                      QVariant::fromValue(Failure(FailureKind::network, u"The server cannot be reached."_s)));
    find(u"tile"_s)->forceActiveFocus();
    // A QML function with untyped parameters takes them as QVariant, so the arguments are wrapped
    // to match its signature.
    QMetaObject::invokeMethod(find(u"snack"_s), "show", Q_ARG(QVariant, u"Playlist removed"_s),
                              Q_ARG(QVariant, u"Undo"_s));
    ASSERT_TRUE(spinUntil([&] { return valueOf(u"poster"_s, "hasImage").toBool(); }));
    const auto ringColour = [&] {
        // border is a grouped property, an object of its own, so its colour is read through that
        // object. QColor's comparison includes alpha, so a partly transparent red does not pass.
        return valueOf(u"focusRing"_s, "border").value<QObject*>()->property("color").value<QColor>();
    };
    // The ring fades in before anything is measured.
    ASSERT_TRUE(spinUntil([&] { return ringColour() == QColor(0xE2, 0x17, 0x1D); }));
    const QImage shot = grab(u"gallery-dark"_s);

    QQuickItem* tile = find(u"tile"_s);
    // Scene coordinates are used directly as pixels of the picture, which holds at a device pixel
    // ratio of 1.
    const QPoint corner = tile->mapToScene(QPointF(0, 0)).toPoint();
    const QColor poster(u"#3A6EA5"_s);
    // The poster fills its tile but for the rounded corners, where the surface shows through the ring.
    EXPECT_EQ(shot.pixelColor(corner + QPoint(60, 90)), poster);
    EXPECT_NE(shot.pixelColor(corner + QPoint(3, 3)), poster);
    // The focus ring is drawn in the accent along the edge, once its fade-in has run.
    EXPECT_EQ(shot.pixelColor(corner + QPoint(60, 1)), QColor(0xE2, 0x17, 0x1D));
    // The point is left of the column, which starts at x 24, and above its top at y 88, so no
    // widget of the column covers it.
    EXPECT_EQ(shot.pixelColor(5, 70), QColor(0x0E, 0x11, 0x16)) << "the dark surface, under the top bar too";

    root->setProperty("dark", false);
    grab(u"gallery-light"_s);

    // Back to dark first, so the dialog's picture is in the dark theme.
    root->setProperty("dark", true);
    click(u"languageButton"_s);
    ASSERT_TRUE(spinUntil([&] { return shows(u"language_de"_s); }));
    grab(u"language-dialog"_s);
}
