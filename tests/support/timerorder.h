#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <chrono>

// Waits that follow the timers of the code under test instead of the clock, so a check that
// something did not happen holds on a slow machine too. Qt fires the due timers of a thread in the
// order of their deadlines, however late the loop comes round to them.

// Runs the event loop until a timer of `span`, started now, has fired: by then every timer due
// earlier has fired as well, and what they posted has been delivered.
inline void runPastTimersDue(std::chrono::milliseconds span)
{
    QEventLoop loop;
    QTimer witness;
    witness.setSingleShot(true);
    witness.setTimerType(Qt::PreciseTimer);
    QObject::connect(&witness, &QTimer::timeout, &loop, &QEventLoop::quit);
    witness.start(span);
    loop.exec();
    QCoreApplication::sendPostedEvents();
}

// Counts how often the QTimers of one interval have fired, seen through an event filter on the
// application: how a test knows that a private clock of the code under test has ticked. A count
// goes up just before the timer's own handler runs.
class TimerTicks : public QObject
{
public:
    explicit TimerTicks(std::chrono::milliseconds interval) : m_interval(interval)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TimerTicks() override { QCoreApplication::instance()->removeEventFilter(this); }

    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer) {
            const auto* timer = qobject_cast<const QTimer*>(watched);
            if (timer && timer->intervalAsDuration() == m_interval)
                ++m_count;
        }
        return false;
    }

private:
    std::chrono::milliseconds m_interval;
    int m_count = 0;
};
