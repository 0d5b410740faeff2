#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <functional>

// Runs a coroutine to completion on the test's event loop and returns its value.
template <typename T>
T runTask(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// How long a wait for a condition may run before the test gives up. Generous, since a wait ends as
// soon as its condition holds: only a failing test pays for it.
inline constexpr int waitCeilingMs = 10000;

// Spins the event loop until `done` holds or `timeoutMs` passes; answers whether it held.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = waitCeilingMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}
