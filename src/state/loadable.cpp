#include "state/loadable.h"

QVariant LoadableBase::failureValue() const
{
    return m_failure ? QVariant::fromValue(*m_failure) : QVariant();
}

void LoadableBase::reload(bool forceRefresh)
{
    [[maybe_unused]] auto detached = startLoad(forceRefresh);
}

void LoadableBase::dispose()
{
    m_disposed = true;
    ++m_generation;
    disconnect(this, nullptr, nullptr, nullptr);
}
