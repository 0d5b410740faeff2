/*
 * Samples the position on a timer and counts checks in a row without movement. start sets the
 * baseline, and each check compares against it and replaces it; movement, or a sample that need
 * not advance, clears the count.
 */
#include "player/stallwatchdog.h"

StallWatchdog::StallWatchdog(std::chrono::milliseconds interval, std::function<Sample()> sample,
                             QObject* parent)
    : QObject(parent), m_sample(std::move(sample))
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &StallWatchdog::check);
}

void StallWatchdog::start(qint64 position)
{
    m_lastPosition = position;
    m_stalledChecks = 0;
    m_timer.start();
}

void StallWatchdog::stop()
{
    m_timer.stop();
    m_stalledChecks = 0;
}

void StallWatchdog::check()
{
    const Sample now = m_sample();
    // Any change counts as progress: a reopened stream or a seek back starts lower down.
    const bool moved = now.position != m_lastPosition;
    m_lastPosition = now.position;
    if (moved || !now.shouldAdvance) {
        m_stalledChecks = 0;
        if (moved)
            Q_EMIT advanced();
        return;
    }
    ++m_stalledChecks;
    // With a 5 s interval the first two quiet checks pass silently and the third emits stalled(3,
    // 15 s). Further quiet checks emit again with growing figures.
    if (m_stalledChecks > toleratedChecks)
        Q_EMIT stalled(m_stalledChecks, m_timer.intervalAsDuration() * m_stalledChecks);
}
