/*
 * Tests the parts around the screens: exceptions caught from the event loop, the fullscreen
 * switch, the licence list and the box shown for a part that cannot be built. The log, Fullscreen
 * and LicenceRegistry are shared by the whole process, so tests that count entries clear them
 * first. main() builds the application before the tests run, because they need its event loop and
 * use qApp as a context object.
 */
#include "app/fullscreen.h"
#include "app/ondrilapplication.h"
#include "core/licences.h"
#include "core/log.h"
#include "core/zone.h"
#include "support/taskrunner.h"

#include <QCoroTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>
#include <stdexcept>

Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)

using namespace Qt::StringLiterals;

namespace {

// Each comparison adds 0 or 1, so only errors tagged "zone" count.
int zoneEntries()
{
    int count = 0;
    for (const LogEntry& entry : log().entries())
        count += entry.tag == u"zone"_s && entry.level == LogLevel::error;
    return count;
}

} // namespace

TEST(Zone, ExceptionFromASlotIsLoggedAndTheLoopGoesOn)
{
    log().clear();
    bool laterRan = false;
    QTimer::singleShot(0, qApp, [] { throw std::runtime_error("slot failed"); });
    QObject sender;
    // The queued connection runs the handler from the event loop. A direct one would throw through
    // setObjectName() into the test body.
    QObject::connect(&sender, &QObject::objectNameChanged, qApp, [] { throw std::logic_error("handler failed"); },
                     Qt::QueuedConnection);
    sender.setObjectName(u"x"_s);
    // This later timer shows that the loop still delivers events after both exceptions.
    QTimer::singleShot(20, qApp, [&] { laterRan = true; });
    ASSERT_TRUE(spinUntil([&] { return laterRan; }));
    EXPECT_EQ(zoneEntries(), 2);
    EXPECT_EQ(log().entries().first().message, u"slot failed"_s);
}

TEST(Zone, ExceptionFromADetachedCoroutineIsLogged)
{
    log().clear();
    // The lambda is a temporary that dies after the call, while the coroutine is still suspended;
    // a capture would dangle, so it has none.
    runDetached([]() -> QCoro::Task<void> {
        QTimer timer;
        timer.start(10);
        // Suspending here moves the throw to a later turn of the event loop, out of reach of any
        // try block around the call.
        co_await timer;
        throw std::runtime_error("coroutine failed");
    }());
    ASSERT_TRUE(spinUntil([] { return zoneEntries() == 1; }));
    EXPECT_EQ(log().entries().last().message, u"coroutine failed"_s);
}

TEST(Fullscreen, AsksTheWindowOnlyWhenTheValueChanges)
{
    Fullscreen& fullscreen = Fullscreen::instance();
    int calls = 0;
    QString refusal;
    // The switch returns the current value of refusal, so the test can change the window's answer
    // without installing another switch.
    fullscreen.setWindowSwitch([&](bool) {
        ++calls;
        return refusal;
    });
    fullscreen.set(false);
    EXPECT_EQ(calls, 0);
    fullscreen.toggle();
    EXPECT_TRUE(fullscreen.isOn());
    EXPECT_EQ(calls, 1);
    fullscreen.set(true);
    EXPECT_EQ(calls, 1);

    log().clear();
    // A refused change must leave the old state in place and log exactly one error.
    refusal = u"the window manager said no"_s;
    fullscreen.set(false);
    EXPECT_TRUE(fullscreen.isOn());
    ASSERT_EQ(log().entries().size(), 1);
    EXPECT_EQ(log().entries().first().tag, u"fullscreen"_s);
    EXPECT_EQ(log().entries().first().level, LogLevel::error);
    refusal.clear();
    fullscreen.set(false);
    EXPECT_FALSE(fullscreen.isOn());
}

TEST(Licences, ProgramThenLibmpvThenFFmpegAsDebianBuildsThem)
{
    // Without clearing, entries registered earlier would break the exact count and the positions
    // checked below.
    LicenceRegistry::instance().clearForTests();
    registerNativeLicenses();
    const auto entries = LicenceRegistry::instance().entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].packageLabel, u"Talvero Ondril"_s);
    EXPECT_TRUE(entries[0].text.contains(
        u"either version 3 of the License, or (at your option) any later version"_s));
    EXPECT_EQ(entries[1].packageLabel, u"libmpv (mpv)"_s);
    EXPECT_TRUE(entries[1].text.contains(u"libmpv2"_s));
    EXPECT_EQ(entries[2].packageLabel, u"FFmpeg"_s);
    EXPECT_TRUE(entries[2].text.contains(u"--enable-gpl"_s));
    // The package links Debian's GPL builds: no entry may claim an LGPL-only build or another platform's
    // files.
    for (const LicenceEntry& entry : entries) {
        for (const QString& claim :
             {u"-Dgpl=false"_s, u"--disable-gpl"_s, u"LGPL build"_s, u".dll"_s, u"Android"_s})
            EXPECT_FALSE(entry.text.contains(claim))
                << entry.packageLabel.toStdString() << " says " << claim.toStdString();
    }
}

TEST(BuildErrorBox, StandsInForAPartThatFailsToBuild)
{
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine);
    // One loader gets a source that is not QML and the other a valid component, so the error box
    // must appear for the first alone.
    component.setData(R"(
        import QtQuick
        import Ondril.Ui
        Item {
            width: 400; height: 200
            SafeLoader { objectName: "broken"; anchors.fill: parent; source: "data:text/plain,not qml" }
            SafeLoader { objectName: "fine"; anchors.fill: parent; sourceComponent: Rectangle {} }
        }
    )",
                      QUrl(u"inline.qml"_s));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* broken = root->findChild<QQuickItem*>(u"broken"_s);
    auto* fine = root->findChild<QQuickItem*>(u"fine"_s);
    ASSERT_TRUE(broken && fine);
    EXPECT_TRUE(broken->property("failed").toBool());
    EXPECT_FALSE(fine->property("failed").toBool());
    auto* text = broken->findChild<QQuickItem*>(u"buildErrorText"_s);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->property("text").toString(), u"This part of the screen could not be shown."_s);
}

int main(int argc, char** argv)
{
    // Must be set before the application object exists, since Qt picks its platform plugin during
    // construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    OndrilApplication app(argc, argv);
    log().setEcho(false);
    const int failed = RUN_ALL_TESTS();
    // Replies queued as the application closed finish before exit, as in the shared test main.
    for (int round = 0; round < 3; ++round) {
        // Deferred deletes are sent explicitly because processEvents() does not deliver them
        // outside a running event loop. Handling one round may post more events, hence the
        // repeats.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return failed;
}
