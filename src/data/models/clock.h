#pragma once

#include <QDateTime>
#include <functional>

// The one source of "now" for answers that depend on it (which guide entry is on, how far it has run).
// Tests pin it to an instant; everything else gets the local clock.
class Clock
{
public:
    static QDateTime now();
    // An empty function goes back to the local clock.
    static void setSource(std::function<QDateTime()> source);

    // Pins the clock for a scope and restores the local clock after it.
    class Pinned
    {
    public:
        explicit Pinned(const QDateTime& at);
        ~Pinned();
        Pinned(const Pinned&) = delete;
        Pinned& operator=(const Pinned&) = delete;
        void set(const QDateTime& at);

    private:
        QDateTime m_at;
    };
};
