#pragma once

#include "core/result.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>

// What QML reads of a loadable, whatever its value type.
class LoadableBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    // The Failure of the last load, or null.
    Q_PROPERTY(QVariant failure READ failureValue NOTIFY changed)

public:
    using QObject::QObject;

    bool isLoading() const { return m_loading; }
    virtual bool hasValue() const = 0;
    const std::optional<Failure>& failure() const { return m_failure; }
    QVariant failureValue() const;
    bool isDisposed() const { return m_disposed; }
    // How many loads were started (dispose counts as one, so a running load can never settle).
    int generation() const { return m_generation; }

    // Starts a load without waiting for it (a screen's retry).
    Q_INVOKABLE void reload(bool forceRefresh = false);
    // A running load's answer is dropped; the listeners are let go.
    void dispose();

Q_SIGNALS:
    void changed();

protected:
    virtual QCoro::Task<void> startLoad(bool forceRefresh) = 0;

    std::optional<Failure> m_failure;
    bool m_loading = false;
    bool m_disposed = false;
    int m_generation = 0;
};

// One value that must be fetched first (a listing, a category list, a film's details), with its
// loading flag and last failure. Only the newest of overlapping loads may settle the state; the
// old value stays while a new load runs.
template <typename T>
class Loadable : public LoadableBase
{
public:
    using Loader = std::function<QCoro::Task<Result<T>>(bool forceRefresh)>;

    explicit Loadable(Loader loader, QObject* parent = nullptr) : LoadableBase(parent), m_loader(std::move(loader)) {}

    const std::optional<T>& value() const { return m_value; }
    bool hasValue() const override { return m_value.has_value(); }

    QCoro::Task<void> load(bool forceRefresh = false)
    {
        if (m_disposed)
            co_return;
        const int generation = ++m_generation;
        m_loading = true;
        if (forceRefresh)
            m_failure.reset();
        Q_EMIT changed();

        QPointer<LoadableBase> self = this;
        // The loader is copied: it must outlive this object while its answer is on the way.
        const Loader loader = m_loader;
        auto task = loader(forceRefresh);
        Result<T> result = co_await std::move(task);
        if (!self || m_disposed || m_generation != generation)
            co_return;
        if (result.isOk()) {
            m_value = std::move(result).value();
            m_failure.reset();
        } else {
            m_failure = result.failure();
        }
        m_loading = false;
        Q_EMIT changed();
    }

protected:
    QCoro::Task<void> startLoad(bool forceRefresh) override { return load(forceRefresh); }

private:
    Loader m_loader;
    std::optional<T> m_value;
};
