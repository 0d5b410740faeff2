#pragma once

#include <QObject>
#include <optional>

#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#endif

// Keeps the display awake while something plays: through the desktop's org.freedesktop.ScreenSaver
// service on Linux, SetThreadExecutionState on Windows. A desktop without the service only gets a
// debug line in the log. Lives on the event-loop thread; D-Bus calls never block it.
class ScreenSaverInhibitor : public QObject
{
    Q_OBJECT

public:
    explicit ScreenSaverInhibitor(QObject* parent = nullptr);
#if defined(Q_OS_LINUX)
    ScreenSaverInhibitor(const QDBusConnection& bus, QObject* parent = nullptr);
#endif
    ~ScreenSaverInhibitor() override;

    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Whether the system currently holds our request (on Linux: a cookie came back).
    bool isHeld() const { return m_held; }

Q_SIGNALS:
    void heldChanged(bool held);

private:
    void setHeld(bool held);
#if defined(Q_OS_LINUX)
    void inhibit();
    void release();

    QDBusConnection m_bus;
    bool m_requesting = false;
    std::optional<uint> m_cookie;
#endif
    bool m_active = false;
    bool m_held = false;
};
