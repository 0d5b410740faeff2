#pragma once

#include "core/zone.h"

#include <QCoroQmlTask>
#include <QVariant>

// The one way an asynchronous step reaches QML: `Q_INVOKABLE QCoro::QmlTask verb()` returns
// qmlTask(verbAsync()). QML may chain `.then(result => ...)` or ignore it; either way an exception
// is logged instead of being lost with a task nobody awaits.
namespace qmltask_detail {

template <typename T>
QCoro::Task<QVariant> logged(QCoro::Task<T> task)
{
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            T value = co_await std::move(task);
            co_return QVariant::fromValue(std::move(value));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logZoneError(error);
    co_return QVariant();
}

} // namespace qmltask_detail

template <typename T>
QCoro::QmlTask qmlTask(QCoro::Task<T> task)
{
    return QCoro::QmlTask(qmltask_detail::logged(std::move(task)));
}
