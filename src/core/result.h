#pragma once

#include "core/errortext.h"
#include "core/failure.h"
#include "core/failures.h"
#include "core/log.h"

#include <QCoroTask>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

template <typename T>
class Result;

// Ok(value) and Err(failure) convert to the Result the caller returns, so `return Ok(5);` works for
// Result<qint64> and `return Err(f);` for any Result.
template <typename T>
struct OkValue
{
    T value;
};
struct OkEmpty
{
};
struct Err
{
    Failure failure;
};

template <typename T>
OkValue<std::decay_t<T>> Ok(T&& value)
{
    return {std::forward<T>(value)};
}
inline OkEmpty Ok()
{
    return {};
}

namespace detail {
inline void logGuardError(const QString& tag, const QString& error, const StackTrace& stack)
{
    log().error(tag, error, stack);
}
} // namespace detail

// What a function that turns a caught error (its text form and stack) into a Failure looks like.
using FailureFromError = std::function<Failure(const QString& error, const StackTrace& stack)>;

// The outcome of a fallible operation: Ok with a value, or Err with a Failure.
template <typename T>
class Result
{
public:
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U, T>>>
    Result(OkValue<U> ok) : m_state(std::in_place_index<0>, T(std::move(ok.value)))
    {
    }
    Result(Err err) : m_state(std::in_place_index<1>, std::move(err.failure)) {}
    // Coroutine promises need a default; it is an unknown failure until a real outcome is assigned.
    Result() : m_state(std::in_place_index<1>, Failures::unknown()) {}

    bool isOk() const { return m_state.index() == 0; }
    std::optional<T> valueOrNull() const
    {
        return isOk() ? std::optional<T>(std::get<0>(m_state)) : std::nullopt;
    }
    std::optional<Failure> failureOrNull() const
    {
        return isOk() ? std::nullopt : std::optional<Failure>(std::get<1>(m_state));
    }
    // Only valid on an Ok / an Err respectively.
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const Failure& failure() const { return std::get<1>(m_state); }

    T valueOr(T fallback) const { return isOk() ? std::get<0>(m_state) : std::move(fallback); }

    template <typename F>
    auto map(F&& transform) const -> Result<std::decay_t<std::invoke_result_t<F, const T&>>>
    {
        if (isOk())
            return Ok(transform(std::get<0>(m_state)));
        return Err{failure()};
    }

    template <typename OnOk, typename OnErr>
    auto fold(OnOk&& onOk, OnErr&& onErr) const
    {
        return isOk() ? onOk(std::get<0>(m_state)) : onErr(failure());
    }

    static Err err(Failure failure) { return Err{std::move(failure)}; }

    QString toString() const
    {
        if (!isOk())
            return QStringLiteral("Err(") + failure().toString() + u')';
        if constexpr (std::is_convertible_v<T, QString>)
            return QStringLiteral("Ok(") + QString(std::get<0>(m_state)) + u')';
        else if constexpr (std::is_arithmetic_v<T>)
            return QStringLiteral("Ok(") + QString::number(std::get<0>(m_state)) + u')';
        else
            return QStringLiteral("Ok(…)");
    }

    // Runs the action and returns Ok of its value. A thrown Failure comes back as that Err without a
    // log entry; anything else is logged under `tag` and turned into a Failure by `onError`.
    template <typename Action>
    static QCoro::Task<Result<T>> guard(Action action, QString tag, FailureFromError onError);

private:
    std::variant<T, Failure> m_state;
};

// An operation that returns nothing: the shared value-less Ok, or an Err.
template <>
class Result<void>
{
public:
    Result(OkEmpty) {}
    Result(Err err) : m_failure(std::move(err.failure)) {}
    // Coroutine promises need a default; it is an unknown failure until a real outcome is assigned.
    Result() : m_failure(Failures::unknown()) {}

    bool isOk() const { return !m_failure.has_value(); }
    const std::optional<Failure>& failureOrNull() const { return m_failure; }
    const Failure& failure() const { return *m_failure; }

    template <typename F>
    auto map(F&& transform) const -> Result<std::decay_t<std::invoke_result_t<F>>>
    {
        if (isOk())
            return Ok(transform());
        return Err{*m_failure};
    }

    template <typename OnOk, typename OnErr>
    auto fold(OnOk&& onOk, OnErr&& onErr) const
    {
        return isOk() ? onOk() : onErr(*m_failure);
    }

    static Err err(Failure failure) { return Err{std::move(failure)}; }

    QString toString() const { return isOk() ? QStringLiteral("Ok()") : u"Err("_qs + m_failure->toString() + u')'; }

    template <typename Action>
    static QCoro::Task<Result<void>> guard(Action action, QString tag, FailureFromError onError);

private:
    std::optional<Failure> m_failure;
};

template <typename T>
template <typename Action>
QCoro::Task<Result<T>> Result<T>::guard(Action action, QString tag, FailureFromError onError)
{
    std::optional<Failure> caught;
    try {
        co_return Ok(co_await action());
    } catch (const Failure& failure) {
        caught = failure;
    } catch (...) {
        const QString text = describeException(std::current_exception());
        const StackTrace stack = StackTrace::current();
        detail::logGuardError(tag, text, stack);
        caught = onError(text, stack);
    }
    co_return Err{std::move(*caught)};
}

template <typename Action>
QCoro::Task<Result<void>> Result<void>::guard(Action action, QString tag, FailureFromError onError)
{
    std::optional<Failure> caught;
    try {
        co_await action();
        co_return Ok();
    } catch (const Failure& failure) {
        caught = failure;
    } catch (...) {
        const QString text = describeException(std::current_exception());
        const StackTrace stack = StackTrace::current();
        detail::logGuardError(tag, text, stack);
        caught = onError(text, stack);
    }
    co_return Err{std::move(*caught)};
}
