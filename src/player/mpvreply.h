#pragma once

#include <QCoreApplication>
#include <QString>
#include <coroutine>
#include <memory>

// The answer to one asynchronous libmpv request, and the awaiter that waits for it. The engine
// completes it from its event pump; the waiting coroutine is resumed by a queued call, so it never
// runs inside the pump and is resumed even when the engine is gone by then.
struct MpvReply
{
    bool done = false;
    int error = 0;
    QString value;
    std::coroutine_handle<> waiter;

    void complete(int errorCode, QString text = {})
    {
        if (done)
            return;
        done = true;
        error = errorCode;
        value = std::move(text);
        if (waiter) {
            auto resume = std::exchange(waiter, {});
            QMetaObject::invokeMethod(QCoreApplication::instance(), [resume] { resume.resume(); },
                                      Qt::QueuedConnection);
        }
    }
};

// Holds no ownership: the awaiting coroutine keeps the reply alive. (Not an aggregate on purpose:
// GCC 12 destroys aggregate temporaries of a co_await expression twice.)
class MpvReplyAwaiter
{
public:
    explicit MpvReplyAwaiter(MpvReply* reply) : m_reply(reply) {}

    bool await_ready() const noexcept { return m_reply->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_reply->waiter = handle; }
    MpvReply await_resume() const { return *m_reply; }

private:
    MpvReply* m_reply;
};
