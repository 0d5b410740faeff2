#pragma once

#include <QHash>
#include <QString>
#include <coroutine>
#include <deque>
#include <memory>

// Takes turns per file: a coroutine that writes a file awaits its turn, so two writes of one name
// run one after the other in the order they were asked for. Event-loop thread only.
class WriteTurns : public std::enable_shared_from_this<WriteTurns>
{
public:
    // Held while a write runs; the next waiter for the same key starts when it is dropped.
    class Turn
    {
    public:
        Turn(std::shared_ptr<WriteTurns> owner, QString key)
            : m_owner(std::move(owner)), m_key(std::move(key))
        {
        }
        Turn(Turn&& other) noexcept = default;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn()
        {
            if (m_owner)
                m_owner->release(m_key);
        }

    private:
        std::shared_ptr<WriteTurns> m_owner;
        QString m_key;
    };

    class Awaiter
    {
    public:
        Awaiter(std::shared_ptr<WriteTurns> owner, QString key)
            : m_owner(std::move(owner)), m_key(std::move(key))
        {
        }
        bool await_ready() { return m_owner->tryTake(m_key); }
        void await_suspend(std::coroutine_handle<> waiter) { m_owner->enqueue(m_key, waiter); }
        Turn await_resume() { return Turn(m_owner, m_key); }

    private:
        std::shared_ptr<WriteTurns> m_owner;
        QString m_key;
    };

    // co_await turns->take(key) gives a Turn; it completes at once when nobody holds the key.
    Awaiter take(const QString& key) { return Awaiter(shared_from_this(), key); }
    bool isBusy(const QString& key) const { return m_lines.contains(key); }

private:
    bool tryTake(const QString& key);
    void enqueue(const QString& key, std::coroutine_handle<> waiter);
    void release(const QString& key);

    // A key is present while someone holds it; its queue holds those waiting, first come first.
    QHash<QString, std::deque<std::coroutine_handle<>>> m_lines;
};
