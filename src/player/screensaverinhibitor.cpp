/*
 * Asks the platform to keep the display on while playback is active. On Linux setActive sends an
 * asynchronous Inhibit call, whose reply brings a cookie that release later hands back;
 * m_requesting and m_cookie keep a second request from starting while one is pending or held. On
 * Windows activating sets the thread's execution state, and other platforms only record the flag.
 * setHeld announces changes of the outcome.
 */
#include "player/screensaverinhibitor.h"

#include "core/log.h"

#include <QCoreApplication>

#if defined(Q_OS_LINUX)
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#endif
#if defined(Q_OS_WIN)
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

#if defined(Q_OS_LINUX)

namespace {
const QString service = u"org.freedesktop.ScreenSaver"_s;
const QString path = u"/org/freedesktop/ScreenSaver"_s;
} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject* parent)
    : ScreenSaverInhibitor(QDBusConnection::sessionBus(), parent)
{
}

ScreenSaverInhibitor::ScreenSaverInhibitor(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus)
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    if (m_cookie)
        release();
}

void ScreenSaverInhibitor::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // While a request is pending neither branch runs. Turning off and on again in that time sends
    // nothing new; the reply handler goes by the value m_active has when the answer arrives.
    if (active && !m_cookie && !m_requesting)
        inhibit();
    else if (!active && m_cookie)
        release();
}

void ScreenSaverInhibitor::inhibit()
{
    // m_active stays true here, so the next attempt comes only after a setActive(false) followed
    // by setActive(true).
    if (!m_bus.isConnected()) {
        log().debug(u"player"_s, u"no session bus; the screen saver stays as it is"_s);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, u"Inhibit"_s);
    call << QCoreApplication::applicationName() << u"Playing video"_s;
    m_requesting = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // With this object as parent and context, the watcher and the connection end with it, so the
    // handler cannot run on a destroyed inhibitor.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_requesting = false;
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            log().debug(u"player"_s, u"screen saver not inhibited: "_s + reply.error().message());
            return;
        }
        m_cookie = reply.value();
        setHeld(true);
        // Playback may have stopped while the answer was on its way.
        if (!m_active)
            release();
    });
}

void ScreenSaverInhibitor::release()
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, u"UnInhibit"_s);
    // Needs a cookie to be present. The exchange empties m_cookie as it reads it, so the cookie is
    // handed back once and a later activation can ask for a new one.
    call << *std::exchange(m_cookie, std::nullopt);
    // Sent without waiting for an answer, so held turns false whatever the service replies.
    m_bus.send(call);
    setHeld(false);
}

#elif defined(Q_OS_WIN)

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject* parent) : QObject(parent) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    setActive(false);
}

void ScreenSaverInhibitor::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // The state belongs to the calling thread; it is always the event-loop thread here.
    const EXECUTION_STATE state = active ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED : ES_CONTINUOUS;
    setHeld(active && SetThreadExecutionState(state) != 0);
}

#else

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject* parent) : QObject(parent) {}
ScreenSaverInhibitor::~ScreenSaverInhibitor() = default;

void ScreenSaverInhibitor::setActive(bool active)
{
    // No request is made here: isActive follows the flag while isHeld stays false.
    m_active = active;
}

#endif

void ScreenSaverInhibitor::setHeld(bool held)
{
    if (held == m_held)
        return;
    // Stored before the signal, so a listener that calls isHeld sees the new value.
    m_held = held;
    Q_EMIT heldChanged(held);
}
