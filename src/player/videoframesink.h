#pragma once

#include <chrono>
#include <functional>
#include <mutex>

// Where libmpv's "new frame" callback (on libmpv's threads) sends its wish for a redraw. The
// item detaches itself when it goes away, so the callback never reaches a deleted item.
//
// One frame at a time: the next redraw is asked for only once the last one is on screen. Each redraw
// makes the GUI thread wait for the render thread at the scene graph's synchronisation; asked for
// while the render thread is still drawing the last frame, that wait lasts the whole frame, which on
// a slow (software) renderer kept the interface from answering for a tenth of a second at a time.
// A request that comes meanwhile is kept and answered by the next redraw.
class VideoFrameSink
{
public:
    using Clock = std::chrono::steady_clock;

    // `redraw` asks the item for a redraw from any thread (a queued update()).
    explicit VideoFrameSink(std::function<void()> redraw) : m_redraw(std::move(redraw)) {}

    // Any thread.
    void requestFrame()
    {
        std::lock_guard lock(m_mutex);
        // A frame that never reached the screen (the window hidden meanwhile) does not hold the
        // next one back for long.
        if (m_inFlight && Clock::now() - m_requestedAt < stuckAfter) {
            m_wanted = true;
            return;
        }
        askLocked();
    }

    // The render thread, once the item drew a frame.
    void drawn()
    {
        std::lock_guard lock(m_mutex);
        m_drawn = true;
    }

    // The render thread, once the window's frame went to the screen.
    void shown()
    {
        std::lock_guard lock(m_mutex);
        if (!m_inFlight || !m_drawn)
            return;
        m_inFlight = false;
        if (m_wanted)
            askLocked();
    }

    // The item's thread, before the item is destroyed.
    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_redraw = nullptr;
    }

private:
    static constexpr std::chrono::milliseconds stuckAfter{500};

    void askLocked()
    {
        m_wanted = false;
        m_drawn = false;
        m_inFlight = true;
        m_requestedAt = Clock::now();
        if (m_redraw)
            m_redraw();
    }

    std::mutex m_mutex;
    std::function<void()> m_redraw;
    bool m_inFlight = false;
    bool m_wanted = false;
    bool m_drawn = false;
    Clock::time_point m_requestedAt;
};
