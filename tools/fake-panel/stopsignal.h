#pragma once

#include <condition_variable>
#include <mutex>

// The panel's one "we are stopping" flag: every wait in a request thread goes through it, so SIGTERM
// wakes stalled answers and paced streams at once.
class StopSignal
{
public:
    void raise();
    bool raised() const;
    // Sleeps up to ms; answers false when the panel is stopping.
    bool sleepFor(long ms) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    bool m_raised = false;
};
