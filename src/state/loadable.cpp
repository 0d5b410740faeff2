/*
 * Starts loads without waiting for them and, on dispose, raises the generation so a running load's
 * answer no longer counts.
 */
#include "state/loadable.h"
#include "core/zone.h"

QVariant LoadableBase::failureValue() const
{
    return m_failure ? QVariant::fromValue(*m_failure) : QVariant();
}

void LoadableBase::reload(bool forceRefresh)
{
    runDetached(startLoad(forceRefresh));
}

void LoadableBase::dispose()
{
    m_disposed = true;
    ++m_generation;
    disconnect(this, nullptr, nullptr, nullptr);
}
