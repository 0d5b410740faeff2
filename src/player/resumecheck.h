#pragma once

#include <QtGlobal>
#include <chrono>
#include <optional>

// Brings a film or episode to its saved position. The engine is asked to start there; some
// streams ignore that, so this follows the position reports and asks for a seek again, a few
// times and not too often, until the position is near the target. Writes its own log lines.
class ResumeCheck
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int maxTries = 6;
    // How close counts as arrived, and how near the end a target counts as finished.
    static constexpr qint64 windowMs = 10000;

    // Finished from the start: nothing to resume.
    ResumeCheck() = default;
    ResumeCheck(std::optional<std::chrono::milliseconds> target, std::chrono::milliseconds spacing);

    // Called on every position or duration report. Answers the position to seek to when a seek is due.
    std::optional<qint64> check(qint64 positionMs, qint64 durationMs, Clock::time_point now);

    bool isDone() const { return m_done; }
    int tries() const { return m_tries; }

private:
    std::optional<qint64> m_targetMs;
    std::chrono::milliseconds m_spacing{800};
    bool m_done = true;
    int m_tries = 0;
    std::optional<Clock::time_point> m_lastTry;
};
