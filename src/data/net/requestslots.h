#pragma once

#include <coroutine>
#include <deque>

// Bounds how many requests of one client run at once. A request takes a slot before it starts and
// gives it back when it ends; the rest wait in arrival order and inherit a freed slot. Event-loop
// only: counters change between awaits, so no lock is needed.
class RequestSlots
{
public:
    explicit RequestSlots(int limit) : m_limit(limit) {}
    ~RequestSlots();
    RequestSlots(const RequestSlots&) = delete;
    RequestSlots& operator=(const RequestSlots&) = delete;

    // `co_await slots.take()` answers true when the caller now holds a slot, false when it was let
    // go by releaseWaiters without one (it must then not call giveBack).
    class Take
    {
    public:
        explicit Take(RequestSlots& slots) : m_slots(slots) {}
        bool await_ready();
        void await_suspend(std::coroutine_handle<> waiter);
        bool await_resume() const { return m_holdsSlot; }

    private:
        friend class RequestSlots;
        RequestSlots& m_slots;
        std::coroutine_handle<> m_handle;
        bool m_holdsSlot = true;
    };
    Take take() { return Take(*this); }
    void giveBack();

    // A new limit; waiters are let in while there is room. Running requests are never cut.
    void setLimit(int limit);
    // Resumes every waiter, in order, without a slot.
    void releaseWaiters();

    int limit() const { return m_limit; }
    int active() const { return m_active; }

private:
    int m_limit;
    int m_active = 0;
    std::deque<Take*> m_waiting;
};
