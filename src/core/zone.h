#pragma once

#include <QCoroTask>

// Starts a coroutine that nobody awaits. Whatever it throws is logged under "zone" instead of being
// lost with the task; the program goes on.
void runDetached(QCoro::Task<void> task);

// The same for a task whose value nobody needs.
template <typename T>
void runDetached(QCoro::Task<T> task)
{
    runDetached([](QCoro::Task<T> inner) -> QCoro::Task<void> { co_await std::move(inner); }(std::move(task)));
}

// Logs the exception being handled under "zone" (for catch blocks at the top of the event loop).
void logZoneError(std::exception_ptr error);
