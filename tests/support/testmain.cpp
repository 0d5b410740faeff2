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
    return RUN_ALL_TESTS();
}
