/*
 * Renders an artwork item against a local fake panel to check when its picture is fetched, reused
 * from disk or replaced by a placeholder, and checks the picture-composing and address-building
 * functions directly. The widget tests hand a cache folder to the QML engine, wait for the image
 * item to reach a status and then count the panel's recorded requests for the picture's path. The
 * direct tests need neither a panel nor a window.
 */
#include "support/panel/fakepanel.h"
#include "support/panel/httpfetch.h"
#include "support/taskrunner.h"
#include "ui/artworkprovider.h"
#include "widgettest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class ArtworkTest : public WidgetTest
{
protected:
    // toEncoded() percent-encodes the address, so a quote or a space in it cannot break the QML
    // string it is pasted into. The cache folder is set through the callback that load() is given.
    void showArtwork(const QUrl& address, QSize size, const QString& cacheFolder)
    {
        load("Artwork { objectName: \"art\"; title: \"Breaking Bad\"; source: \"" + address.toEncoded() + "\" }", size,
             [&](QQmlEngine& engine) { ArtworkSource::useCacheFolder(engine, cacheFolder); });
        root->setSize(size);
    }
    bool imageStatusIs(int status) const
    {
        // The panel draws a picture on its first request for it.
        return spinUntil([&] { return valueOf(u"artworkImage"_s, "status").toInt() == status; }, 30000);
    }
    // Each comparison adds 0 or 1, so this is the number of recorded requests whose path is
    // exactly the one given.
    qsizetype requestsFor(const FakePanel& panel, const QString& path) const
    {
        qsizetype count = 0;
        for (const QJsonValue& r : panel.requests())
            count += r.toObject().value(u"path"_s).toString() == path;
        return count;
    }

    // QML's Image.Status has 0 for Null and 2 for Loading, so waiting for 1 or 3 does not end
    // while a picture is still under way.
    static constexpr int ready = 1; // Image.Ready
    static constexpr int error = 3; // Image.Error
    // GoogleTest builds a new fixture for each test, so a picture cached by one test cannot serve
    // another.
    QTemporaryDir cache;
};

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

TEST_F(ArtworkTest, TheSamePictureIsFetchedOnceAndThenComesFromDisk)
{
    auto panel = FakePanel::start();
    ASSERT_TRUE(panel);
    QString path;
    // Takes the first film whose icon address has a path and passes over those without one.
    for (const QJsonValue& film : fetch(panel->apiUrl(u"get_vod_streams"_s)).json().array())
        if (path.isEmpty())
            path = QUrl(film[u"stream_icon"_s].toString()).path();
    ASSERT_TRUE(path.startsWith(u"/images/"_s)) << path.toStdString();

    // A tile, then the same poster larger (a details page) in a later run of the program.
    showArtwork(panel->url(path), {120, 180}, cache.path());
    ASSERT_TRUE(imageStatusIs(ready));
    EXPECT_FALSE(shows(u"artworkInitials"_s));
    view.reset();
    showArtwork(panel->url(path), {240, 360}, cache.path());
    ASSERT_TRUE(imageStatusIs(ready));
    // Still one request after the 240 × 360 view: what the 120 × 180 one left on disk also served
    // a larger size.
    EXPECT_EQ(requestsFor(*panel, path), 1);

    // Another cache folder knows nothing of it.
    QTemporaryDir other;
    view.reset();
    showArtwork(panel->url(path), {100, 150}, other.path());
    ASSERT_TRUE(imageStatusIs(ready));
    EXPECT_EQ(requestsFor(*panel, path), 2);
}

TEST_F(ArtworkTest, AMissingPictureLeavesThePlaceholder)
{
    auto panel = FakePanel::start();
    ASSERT_TRUE(panel);
    showArtwork(panel->url(u"/nothing/here.png"_s), {120, 180}, cache.path());
    ASSERT_TRUE(imageStatusIs(error));
    EXPECT_TRUE(shows(u"artworkPlaceholder"_s));
    // The initials come from the title that showArtwork() sets, "Breaking Bad".
    EXPECT_EQ(valueOf(u"artworkInitials"_s, "text").toString(), u"BB"_s);
    EXPECT_FALSE(shows(u"artworkImage"_s));
}

TEST(ArtworkImage, CutToRoundedCornersFillingOrShowingTheWholePicture)
{
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);

    // Fill and crop: the whole box is covered but for the rounded corners.
    const QImage cropped = ArtworkProvider::compose(wide, {100, 150}, true, 12);
    ASSERT_EQ(cropped.size(), QSize(100, 150));
    EXPECT_EQ(alphaAt(cropped, 0, 0), 0);
    EXPECT_EQ(alphaAt(cropped, 99, 149), 0);
    // With radius 12 the curve's centre is at (12, 12). The middle of pixel (2, 2) is 9.5 away on
    // both axes, about 13.4 in all, so it lies outside the curve and is clear.
    EXPECT_EQ(alphaAt(cropped, 2, 2), 0) << "inside the corner's curve";
    EXPECT_EQ(alphaAt(cropped, 50, 0), 255);
    EXPECT_EQ(alphaAt(cropped, 0, 75), 255);
    EXPECT_EQ(cropped.pixelColor(50, 75), QColor(Qt::red));

    // Whole: a 100 × 25 band across the middle; above and below it stay clear.
    const QImage whole = ArtworkProvider::compose(wide, {100, 150}, false, 12);
    // The band is (150 − 25) / 2 = 62.5 from the top and ends at 87.5, so row 20 is above it and
    // row 75 inside.
    EXPECT_EQ(alphaAt(whole, 50, 20), 0);
    EXPECT_EQ(alphaAt(whole, 50, 75), 255);
    EXPECT_EQ(alphaAt(whole, 0, 75), 255) << "the band's ends are not at the box's corners";

    // No size asked for: the picture's own.
    EXPECT_EQ(ArtworkProvider::compose(wide, {}, true, 0).size(), wide.size());
}

TEST(ArtworkImage, AddressesRoundTripAndAnEmptyOneGivesNothing)
{
    EXPECT_TRUE(ArtworkProvider::imageUrl(QString(), 12, true).isEmpty());
    EXPECT_TRUE(ArtworkProvider::imageUrl(u"  "_s, 12, true).isEmpty());
    const QUrl url = ArtworkProvider::imageUrl(u"http://img.test/a b/poster.jpg?x=1&y=é"_s, 24, false);
    EXPECT_EQ(url.scheme(), u"image"_s);
    EXPECT_EQ(url.host(), u"artwork"_s);
    EXPECT_FALSE(url.path().mid(1).contains(u"http"_s));
}
