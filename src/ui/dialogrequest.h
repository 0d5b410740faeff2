#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <coroutine>
#include <memory>

// Lets C++ await a dialog that QML draws. The screen that hosts the dialog hands its request to
// the view-model; run() emits opened() for the dialog to show itself and completes with what the
// dialog passes to finish(). Dismissing, a newer run() and the request's destruction all complete
// it with an invalid QVariant. The waiting coroutine is resumed from the event loop, never from
// inside the dialog's own handler. Event-loop thread only.
class DialogRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pending READ isPending NOTIFY pendingChanged)

public:
    explicit DialogRequest(QObject* parent = nullptr);
    ~DialogRequest() override;

    QCoro::Task<QVariant> run(QVariantMap inputs = {});
    bool isPending() const { return bool(m_waiting); }

    // The dialog's answer; nothing when no run() is waiting.
    Q_INVOKABLE void finish(const QVariant& result = {});
    // Closed without an answer (Escape, Cancel, a tap outside).
    Q_INVOKABLE void dismiss() { finish({}); }

Q_SIGNALS:
    void opened(const QVariantMap& inputs);
    void pendingChanged();

private:
    struct Waiting
    {
        bool done = false;
        QVariant result;
        std::coroutine_handle<> handle;
    };
    struct Awaiter
    {
        std::shared_ptr<Waiting> waiting;
        bool await_ready() const noexcept { return waiting->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { waiting->handle = handle; }
        QVariant await_resume() const { return waiting->result; }
    };
    static void settle(const std::shared_ptr<Waiting>& waiting, const QVariant& result);

    std::shared_ptr<Waiting> m_waiting;
};
