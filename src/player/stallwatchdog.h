#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

// Looks at the playback position at a fixed interval and says when it stopped moving while it
// should move (playing, or waiting for data). Paused items are never stalled. Event-loop only.
class StallWatchdog : public QObject
{
    Q_OBJECT

public:
    struct Sample
    {
        qint64 position = 0;
        bool shouldAdvance = false;
    };

    // Checks without progress that are tolerated; the next one reports a stall.
    static constexpr int toleratedChecks = 2;

    StallWatchdog(std::chrono::milliseconds interval, std::function<Sample()> sample,
                  QObject* parent = nullptr);

    // Starts afresh from `position`, replacing a running watch.
    void start(qint64 position);
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    int stalledChecks() const { return m_stalledChecks; }

Q_SIGNALS:
    // The position changed since the last check.
    void advanced();
    // No progress for `checks` checks in a row (more than tolerated), `quiet` in all.
    void stalled(int checks, std::chrono::milliseconds quiet);

private:
    void check();

    std::function<Sample()> m_sample;
    QTimer m_timer;
    qint64 m_lastPosition = 0;
    int m_stalledChecks = 0;
};
