#pragma once

#include <QString>
#include <QStringList>

// The call stack at the point where an error was caught, kept as text frames for the log and
// Diagnostics. Empty where the platform cannot tell.
class StackTrace
{
public:
    StackTrace() = default;
    static StackTrace current(int skipFrames = 1);

    bool isEmpty() const { return m_frames.isEmpty(); }
    const QStringList& frames() const { return m_frames; }
    QString toString() const { return m_frames.join(u'\n'); }

private:
    QStringList m_frames;
};
