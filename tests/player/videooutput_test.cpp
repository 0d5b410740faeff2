#include "player/mpvengine.h"
#include "player/videooutput.h"
#include "support/media/mediafixtures.h"
#include "support/panel/fakepanel.h"
#include "support/qtprinters.h"
#include "support/taskrunner.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

bool isBlack(QRgb c)
{
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
}
bool isRed(QRgb c)
{
    return qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90;
}
bool isBright(QRgb c)
{
    return qRed(c) > 170 && qGreen(c) > 170 && qBlue(c) > 170;
}

// The video item from the QML module in a real window; the fixture is 4:3 with a red band on top
// and a white right edge, shown in a 8:3 window so that each fit looks different.
class VideoOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() == u"offscreen"_s)
            GTEST_SKIP() << "video needs a real display (Xvfb); offscreen Qt Quick draws no GL content";
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        const QFileInfo film(mediaFixturePath(MediaFixture::mp4));
        ASSERT_TRUE(film.exists());
        panel = FakePanel::start({.scenario = {{u"static"_s, QJsonArray{QJsonObject{{u"prefix"_s, u"/media/"_s},
                                                                                   {u"dir"_s, film.path()}}}}}});
        ASSERT_TRUE(panel);
        filmUrl = panel->url(u"/media/"_s + film.fileName());

        qml.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&qml);
        component.setData("import QtQuick\nimport Ondril.Player\n"
                          "VideoOutput { width: 640; height: 240 }",
                          QUrl());
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(root) << qPrintable(component.errorString());
        video = qobject_cast<VideoOutput*>(root.get());
        ASSERT_TRUE(video);

        window = std::make_unique<QQuickWindow>();
        window->setColor(Qt::darkBlue); // anything the item leaves undrawn shows up as blue
        window->resize(640, 240);
        root->setParentItem(window->contentItem());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // The view goes first here; the dispose test covers the other order.
        root.reset();
        window.reset();
        engine.reset();
    }

    void play()
    {
        video->setEngine(engine.get());
        ASSERT_TRUE(runTask(engine->setEngineProperty(u"loop-file"_s, u"inf"_s)).isOk());
        ASSERT_TRUE(runTask(engine->open(filmUrl.toString(), {})).isOk());
        ASSERT_TRUE(spinUntil([&] { return engine->isPlaying(); }, 15000));
    }

    // Waits until the window shows what `check` wants; the last grab is kept for the message.
    bool showsWithin(const std::function<bool(const QImage&)>& check, int ms = waitCeilingMs)
    {
        return spinUntil(
            [&] {
                frame = window->grabWindow();
                return !frame.isNull() && check(frame);
            },
            ms);
    }

    // The share of black pixels in a part of the window, given in fractions of its size.
    double blackShare(double left, double top, double right, double bottom) const
    {
        int black = 0;
        int all = 0;
        for (int y = int(top * frame.height()); y < int(bottom * frame.height()); ++y) {
            for (int x = int(left * frame.width()); x < int(right * frame.width()); ++x, ++all)
                black += isBlack(frame.pixel(x, y));
        }
        return all ? double(black) / all : 0;
    }

    QRgb at(double x, double y) const { return frame.pixel(int(x * (frame.width() - 1)), int(y * (frame.height() - 1))); }

    std::unique_ptr<FakePanel> panel;
    QUrl filmUrl;
    QQmlEngine qml;
    std::unique_ptr<QQuickItem> root;
    std::unique_ptr<QQuickWindow> window;
    VideoOutput* video = nullptr;
    std::unique_ptr<MpvEngine> engine = std::make_unique<MpvEngine>(MpvEngine::Options{.video = true, .audio = false});
    QImage frame;
};

TEST_F(VideoOutputTest, drawsFramesUprightOnBlackAndKeepsTheDisplayAwake)
{
    EXPECT_TRUE(showsWithin([&](const QImage&) { return isBlack(at(0.5, 0.5)); })) << "no black fill before playback";
    play();
    EXPECT_TRUE(video->keepsDisplayAwake());

    // Fit: the 4:3 picture sits in the middle of the 8:3 view with black on both sides.
    EXPECT_TRUE(showsWithin([&](const QImage&) { return isRed(at(0.5, 0.03)) && isBlack(at(0.97, 0.5)); }))
        << "top centre " << std::hex << at(0.5, 0.03) << ", right edge " << at(0.97, 0.5);
    EXPECT_FALSE(isRed(at(0.5, 0.97))) << "the picture is upside down";
    EXPECT_TRUE(isBlack(at(0.03, 0.5)));

    ASSERT_TRUE(runTask(engine->pause()).isOk());
    ASSERT_TRUE(spinUntil([&] { return !video->keepsDisplayAwake(); }));
}

TEST_F(VideoOutputTest, fitDecidesWhatPartOfThePictureShows)
{
    play();
    video->setFit(VideoFit::Stretch); // the whole picture over the whole view: white right edge, red top
    EXPECT_TRUE(showsWithin([&](const QImage&) { return isBright(at(0.97, 0.5)) && isRed(at(0.5, 0.03)); }))
        << "right edge " << std::hex << at(0.97, 0.5) << ", top centre " << at(0.5, 0.03);

    video->setFit(VideoFit::Fill); // scaled to the width and cropped: the red band is cut off
    EXPECT_TRUE(showsWithin([&](const QImage&) { return isBright(at(0.97, 0.5)) && !isRed(at(0.5, 0.03)); }))
        << "right edge " << std::hex << at(0.97, 0.5) << ", top centre " << at(0.5, 0.03);

    video->setFit(VideoFit::Fit);
    EXPECT_TRUE(showsWithin([&](const QImage&) { return isBlack(at(0.97, 0.5)) && isRed(at(0.5, 0.03)); }));
}

TEST_F(VideoOutputTest, subtitleStyleReachesThePicture)
{
    // "SUBTITLE LINE" sits centred above the bottom margin, where the stretched pattern has no black.
    const auto subtitleArea = [&] { return blackShare(0.3, 0.72, 0.7, 0.92); };
    video->setFit(VideoFit::Stretch);
    SubtitleStyle boxed;
    boxed.backgroundColor = Qt::black;
    video->setSubtitleStyle(boxed);
    play();
    ASSERT_TRUE(runTask(engine->setSubtitleTrack(engine->subtitleTracks().value(2))).isOk());
    EXPECT_TRUE(showsWithin([&](const QImage&) { return subtitleArea() > 0.3; })) << subtitleArea();

    video->setSubtitleStyle(SubtitleStyle{}); // no box
    EXPECT_TRUE(showsWithin([&](const QImage&) { return subtitleArea() < 0.05; })) << subtitleArea();

    // Hiding a boxed line takes the box away too.
    video->setSubtitleStyle(boxed);
    EXPECT_TRUE(showsWithin([&](const QImage&) { return subtitleArea() > 0.3; })) << subtitleArea();
    SubtitleStyle hidden = boxed;
    hidden.visible = false;
    video->setSubtitleStyle(hidden);
    EXPECT_TRUE(showsWithin([&](const QImage&) { return subtitleArea() < 0.05; })) << subtitleArea();
}

TEST_F(VideoOutputTest, hidingTheWindowPausesAndShowingDoesNotResume)
{
    play();
    window->hide();
    ASSERT_TRUE(spinUntil([&] { return !engine->isPlaying(); }));
    QSignalSpy drawn(window.get(), &QQuickWindow::frameSwapped);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Shown and drawn again: then a question to libmpv, whose core takes a client's requests in the
    // order they came, answers after anything the showing asked of it.
    ASSERT_TRUE(spinUntil([&] { return drawn.count() > 0; }));
    EXPECT_EQ(runTask(engine->engineProperty(u"pause"_s)).valueOr({}), u"yes"_s)
        << "showing the window resumed playback";
    EXPECT_FALSE(engine->isPlaying());
}

TEST_F(VideoOutputTest, disposingTheEngineLeavesTheViewBlack)
{
    play();
    ASSERT_TRUE(showsWithin([&](const QImage&) { return isRed(at(0.5, 0.03)); }));
    engine->dispose();
    EXPECT_TRUE(showsWithin([&](const QImage&) { return isBlack(at(0.5, 0.03)) && isBlack(at(0.5, 0.5)); }));
    EXPECT_FALSE(video->keepsDisplayAwake());
    engine.reset(); // the engine goes before the view
}

} // namespace
