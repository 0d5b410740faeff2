#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

typedef struct _GCancellable GCancellable;

// The per-user key kept in the desktop's Secret Service (libsecret). The calls block, so the owner
// runs them off the event loop; cancel() may be called from any thread to give up waiting.
class SecretServiceKey
{
public:
    enum class Lookup
    {
        found,
        missing,
        failed
    };

    SecretServiceKey();
    ~SecretServiceKey();
    SecretServiceKey(const SecretServiceKey&) = delete;
    SecretServiceKey& operator=(const SecretServiceKey&) = delete;

    // Whether a session bus is configured and a Secret Service owns or can start its bus name.
    // Never starts a bus of its own; each bus call waits at most `timeoutMs`.
    bool reachable(int timeoutMs);
    Lookup lookup(QByteArray* key);
    bool store(const QByteArray& key);
    void cancel();

    QString lastError() const { return m_lastError; }

private:
    GCancellable* m_cancellable = nullptr;
    QString m_lastError;
};
