#include "core/log.h"

#include <QGuiApplication>
#include <clocale>
#include <gtest/gtest.h>

// Every test runs inside a Qt application on the main thread, so coroutines, timers and network
// replies work as in the program. Tests without a display run on the offscreen platform.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (qEnvironmentVariableIsEmpty("ONDRIL_TEST_ECHO"))
        log().setEcho(false);
    const int failed = RUN_ALL_TESTS();
    // Work a test started and the event loop has already answered (a reply queued as the engine
    // closed, a deferred delete) finishes before exit instead of showing up as a leak.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return failed;
}
