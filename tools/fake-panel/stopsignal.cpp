/*
 * Keeps one flag under a mutex: raise() sets it and wakes the waiters, so sleepFor() returns false
 * early, or at once if already raised.
 */
#include "stopsignal.h"

#include <chrono>

void StopSignal::raise()
{
    {
        std::lock_guard lock(m_mutex);
        m_raised = true;
    }
    m_wake.notify_all();
}

bool StopSignal::raised() const
{
    std::lock_guard lock(m_mutex);
    return m_raised;
}

bool StopSignal::sleepFor(long ms) const
{
    std::unique_lock lock(m_mutex);
    if (ms > 0)
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_raised; });
    return !m_raised;
}
