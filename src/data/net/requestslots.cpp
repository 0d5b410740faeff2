/*
 * Counts the slots in use: a take either counts itself in at once or queues its awaiter, and a
 * returned slot passes to the front waiter.
 */
#include "data/net/requestslots.h"

RequestSlots::~RequestSlots()
{
    // A suspended waiter would otherwise never finish.
    releaseWaiters();
}

bool RequestSlots::Take::await_ready()
{
    if (m_slots.m_active < m_slots.m_limit) {
        ++m_slots.m_active;
        return true;
    }
    return false;
}

void RequestSlots::Take::await_suspend(std::coroutine_handle<> waiter)
{
    m_handle = waiter;
    m_slots.m_waiting.push_back(this);
}

void RequestSlots::giveBack()
{
    // The count drops only when no slot is handed on. With 4 active and the limit cut to 2, two
    // returns bring it to 2, and the third goes to a waiter.
    if (m_waiting.empty() || m_limit < m_active) {
        --m_active;
        return;
    }
    Take* next = m_waiting.front();
    // Unqueued before resuming, because the resumed coroutine may call back into this object.
    m_waiting.pop_front();
    next->m_handle.resume();
}

void RequestSlots::setLimit(int limit)
{
    m_limit = limit;
    while (m_active < m_limit && !m_waiting.empty()) {
        Take* next = m_waiting.front();
        m_waiting.pop_front();
        ++m_active;
        next->m_handle.resume();
    }
}

void RequestSlots::releaseWaiters()
{
    while (!m_waiting.empty()) {
        Take* next = m_waiting.front();
        m_waiting.pop_front();
        next->m_holdsSlot = false;
        next->m_handle.resume();
    }
}
