/*
 * Tests TestProbe over its local socket, with a small QML scene whose animations have known
 * lengths. SetUp() shows the scene, starts the probe on it and connects a client; ask() then sends
 * one line and returns the JSON object that comes back. Client and scene share the test's event
 * loop, so waiting has to keep that loop running. The tests check that "sync" waits for finite
 * animations, that it gives up at its ceiling, and that the describing requests match the scene.
 */
#include "app/testprobe.h"
#include "support/quickitems.h"
#include "support/tempdir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QQuickView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A page change, a popup and a Behavior that each take 400 ms, and a spinner that never ends.
constexpr auto scene = R"(
import QtQuick
import QtQuick.Controls
Item {
    width: 400; height: 300
    function pushPage() { stack.push(page) }
    function openPopup() { popup.open() }
    function fade() { box.opacity = 0.25 }
    function startLong() { longRun.start() }
    StackView {
        id: stack
        objectName: "rootStack"
        anchors.fill: parent
        initialItem: Rectangle { objectName: "rootPage"; color: "grey" }
        pushEnter: Transition { NumberAnimation { property: "x"; from: 400; to: 0; duration: 400 } }
    }
    Component { id: page; Rectangle { objectName: "secondPage"; color: "red" } }
    Popup {
        id: popup
        objectName: "testPopup"
        width: 100; height: 100
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 400 } }
    }
    Rectangle {
        id: box
        objectName: "box"
        x: 10; y: 20; width: 30; height: 40
        Behavior on opacity { NumberAnimation { duration: 400 } }
        property string text: "a box"
    }
    BusyIndicator { running: true }
    NumberAnimation { id: longRun; target: box; property: "rotation"; from: 0; to: 360; duration: 60000 }
}
)";

class TestProbeTest : public TempDirTest
{
public:
    void SetUp() override
    {
        QuickItems::useControlStyle();
        // The scene is written to a file because QQuickView loads its source from a URL.
        QFile file(path(u"scene.qml"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(scene);
        file.close();
        view.setSource(QUrl::fromLocalFile(file.fileName()));
        ASSERT_EQ(view.status(), QQuickView::Ready);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        probe = std::make_unique<TestProbe>(path(u"probe.sock"_s), &view, nullptr);
        // The socket exists only once the probe has been created, so the connection comes last.
        socket.connectToServer(path(u"probe.sock"_s));
        ASSERT_TRUE(socket.waitForConnected(5000));
    }

    // Sends a request; `onAnswer` runs the moment the answer arrives, before anything else moves.
    QJsonObject ask(const QString& request, const std::function<void()>& onAnswer = {})
    {
        QJsonObject reply;
        bool answered = false;
        const auto connection = QObject::connect(&socket, &QLocalSocket::readyRead, [&] {
            // readyRead may fire with part of a line, or again after the answer; only the first
            // complete line is taken.
            if (answered || !socket.canReadLine())
                return;
            answered = true;
            if (onAnswer)
                onAnswer();
            reply = QJsonDocument::fromJson(socket.readLine()).object();
        });
        // The newline ends the request.
        socket.write(request.toUtf8() + '\n');
        socket.flush();
        // This wait keeps processing events; a blocking wait on the socket would also stop the
        // scene's animations.
        const bool arrived = QTest::qWaitFor([&] { return answered; }, 20000);
        // The handler refers to local variables, so it must be disconnected before this function
        // returns.
        QObject::disconnect(connection);
        EXPECT_TRUE(arrived) << request.toStdString();
        // After a timeout the object is empty, and a lookup such as "ok" then reads as false.
        return reply;
    }

    void call(const char* method) { QMetaObject::invokeMethod(view.rootObject(), method); }
    QQuickItem* find(const QString& name) { return QuickItems::find(view, name); }

    // Members are destroyed in reverse order: the socket, then the probe, then the view whose
    // address the probe was given.
    QQuickView view;
    std::unique_ptr<TestProbe> probe;
    QLocalSocket socket;
};

// The point of sync: its answer comes only once what the last input started has finished.
TEST_F(TestProbeTest, SyncAnswersOnlyOnceTheSceneIsStill)
{
    struct Case
    {
        const char* start;
        std::function<bool(TestProbeTest&)> finished;
    };
    // Each name must match a function in the scene, because call() invokes it by name.
    const Case cases[] = {
        {"pushPage", [](TestProbeTest& t) {
             // The page slides from x 400 to 0, so it is finished when the stack is no longer busy
             // and the page sits at 0.
             QObject* stack = t.view.rootObject()->findChild<QObject*>(u"rootStack"_s);
             return !stack->property("busy").toBool() && t.find(u"secondPage"_s)->x() == 0;
         }},
        {"fade", [](TestProbeTest& t) { return qFuzzyCompare(t.find(u"box"_s)->opacity(), 0.25); }},
        {"openPopup", [](TestProbeTest& t) {
             // A Popup is a QObject but not a visual item, so it is looked up among the object's
             // children. It reports opened only after its enter transition.
             return t.view.rootObject()->findChild<QObject*>(u"testPopup"_s)->property("opened").toBool();
         }},
    };
    for (const Case& c : cases) {
        call(c.start);
        // Had the animation already ended, an early answer from sync would go unnoticed.
        ASSERT_FALSE(c.finished(*this)) << c.start << " ended before the sync was asked";
        bool finishedAtAnswer = false;
        // The state is sampled inside the answer handler. Checking after ask() returns would give
        // a late animation extra time to finish.
        const QJsonObject reply = ask(u"sync"_s, [&] { finishedAtAnswer = c.finished(*this); });
        EXPECT_TRUE(reply.value(u"ok"_s).toBool()) << c.start;
        EXPECT_TRUE(finishedAtAnswer) << c.start;
    }
}

TEST_F(TestProbeTest, SyncIgnoresSpinnersAndNamesWhatKeepsItBusyPastItsCeiling)
{
    // The spinner has been running since the scene loaded, so a sync that waited for it would
    // reach the 5000 ms ceiling and fail.
    EXPECT_TRUE(ask(u"sync 5000"_s).value(u"ok"_s).toBool()) << "the endless spinner held the sync";

    call("startLong");
    // The rotation takes 60000 ms against a ceiling of 200 ms, so the answer must be a refusal
    // that names the animation.
    const QJsonObject reply = ask(u"sync 200"_s);
    EXPECT_FALSE(reply.value(u"ok"_s).toBool());
    const QJsonArray busy = reply.value(u"busy"_s).toArray();
    ASSERT_FALSE(busy.isEmpty());
    EXPECT_TRUE(busy.first().toString().startsWith(u"animation"_s)) << busy.first().toString().toStdString();
}

TEST_F(TestProbeTest, StateAndItemsDescribeTheScene)
{
    call("pushPage");
    call("openPopup");
    // Without this sync the popup could still be opening, and its opened flag would be false.
    ask(u"sync"_s);
    const QJsonObject state = ask(u"state"_s);
    // Pages are listed from the bottom of the stack to the top.
    EXPECT_EQ(state.value(u"pages"_s).toArray(), (QJsonArray{u"rootPage"_s, u"secondPage"_s}));
    const QJsonArray popups = state.value(u"popups"_s).toArray();
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups.first().toObject().value(u"objectName"_s).toString(), u"testPopup"_s);
    EXPECT_TRUE(popups.first().toObject().value(u"opened"_s).toBool());
    EXPECT_EQ(state.value(u"window"_s).toObject().value(u"width"_s).toInt(), 400);

    // The numbers expected below are those given to the box in the scene.
    const QJsonObject box = ask(u"item box"_s);
    EXPECT_TRUE(box.value(u"found"_s).toBool());
    EXPECT_EQ(box.value(u"x"_s).toDouble(), 10);
    EXPECT_EQ(box.value(u"y"_s).toDouble(), 20);
    EXPECT_EQ(box.value(u"width"_s).toDouble(), 30);
    EXPECT_EQ(box.value(u"height"_s).toDouble(), 40);
    EXPECT_EQ(box.value(u"text"_s).toString(), u"a box"_s);
    EXPECT_FALSE(ask(u"item nothingHere"_s).value(u"found"_s).toBool());
    EXPECT_EQ(ask(u"items box"_s).value(u"items"_s).toArray().size(), 1);
    // An unknown request still gets a reply, so a client is not left waiting.
    EXPECT_TRUE(ask(u"what"_s).contains(u"error"_s));
}

} // namespace
