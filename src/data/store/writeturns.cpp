#include "data/store/writeturns.h"

#include <QCoreApplication>
#include <QMetaObject>

bool WriteTurns::tryTake(const QString& key)
{
    if (m_lines.contains(key))
        return false;
    m_lines.insert(key, {});
    return true;
}

void WriteTurns::enqueue(const QString& key, std::coroutine_handle<> waiter)
{
    m_lines[key].push_back(waiter);
}

void WriteTurns::release(const QString& key)
{
    auto line = m_lines.find(key);
    if (line == m_lines.end())
        return;
    if (line->empty()) {
        m_lines.erase(line);
        return;
    }
    // The key passes straight to the next waiter. It resumes from the event loop, not from inside
    // the coroutine that is finishing here.
    const std::coroutine_handle<> next = line->front();
    line->pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}
