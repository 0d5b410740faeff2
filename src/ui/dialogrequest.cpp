#include "dialogrequest.h"

#include <QTimer>

DialogRequest::DialogRequest(QObject* parent) : QObject(parent) {}

DialogRequest::~DialogRequest()
{
    // The waiting caller learns the dialog is gone; it guards its own lifetime.
    if (m_waiting)
        settle(std::exchange(m_waiting, nullptr), {});
}

QCoro::Task<QVariant> DialogRequest::run(QVariantMap inputs)
{
    if (m_waiting)
        settle(std::exchange(m_waiting, nullptr), {});
    auto waiting = std::make_shared<Waiting>();
    m_waiting = waiting;
    Q_EMIT pendingChanged();
    Q_EMIT opened(inputs);
    // `this` may be gone once this returns: only the shared state is read after the wait. The
    // awaiter is named: GCC 12 can destroy a temporary inside co_await twice.
    Awaiter awaiter{waiting};
    const QVariant result = co_await awaiter;
    co_return result;
}

void DialogRequest::finish(const QVariant& result)
{
    if (!m_waiting)
        return;
    settle(std::exchange(m_waiting, nullptr), result);
    Q_EMIT pendingChanged();
}

void DialogRequest::settle(const std::shared_ptr<Waiting>& waiting, const QVariant& result)
{
    waiting->done = true;
    waiting->result = result;
    if (!waiting->handle)
        return;
    QTimer::singleShot(0, [waiting] {
        if (auto handle = std::exchange(waiting->handle, nullptr))
            handle.resume();
    });
}
