#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

// One piece of work that is running, which later requests for the same thing join instead of
// starting it again: each of them gets its result. Event-loop thread only.
template <typename R> class PendingResult
{
public:
    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<PendingResult> pending) : m_pending(std::move(pending)) {}
        bool await_ready() const noexcept { return m_pending->m_result.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) { m_pending->m_waiters.push_back(waiter); }
        R await_resume() const { return *m_pending->m_result; }

    private:
        std::shared_ptr<PendingResult> m_pending;
    };

    // Keeps the result and resumes every waiter from the event loop, so their stacks do not nest
    // inside the finishing work.
    void finish(R result)
    {
        m_result = std::move(result);
        std::vector<std::coroutine_handle<>> waiters;
        waiters.swap(m_waiters);
        QObject* loop = QCoreApplication::instance();
        for (const std::coroutine_handle<> waiter : waiters)
            QMetaObject::invokeMethod(loop, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

private:
    std::optional<R> m_result;
    std::vector<std::coroutine_handle<>> m_waiters;
};
