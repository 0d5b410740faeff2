/*
 * Keeps one process-wide full-screen flag in step with the main window in both directions. A
 * request goes through set() to a replaceable switch function, by default switchWindow(), and an
 * empty answer lets set() record the new mode. The window's own state signal updates the flag the
 * other way. ensureInitialized() and attachWindow() have to run before set() can succeed with the
 * default switch.
 */
#include "app/fullscreen.h"

#include "core/errortext.h"
#include "core/log.h"

#include <QQmlEngine>

using namespace Qt::StringLiterals;

Fullscreen::Fullscreen(QObject* parent) : QObject(parent) {}

Fullscreen& Fullscreen::instance()
{
    static Fullscreen* fullscreen = new Fullscreen(nullptr);
    return *fullscreen;
}

Fullscreen* Fullscreen::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void Fullscreen::ensureInitialized()
{
    // A repeated call must not put the default switch back over one given through
    // setWindowSwitch().
    if (m_initialized)
        return;
    m_initialized = true;
    m_switch = [this](bool on) { return switchWindow(on); };
}

void Fullscreen::attachWindow(QWindow* window)
{
    m_window = window;
    if (!window)
        return;
    // The window manager may leave full screen on its own (a desktop shortcut): follow it.
    connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        // Every other state counts as off, minimised and maximised included.
        const bool on = state == Qt::WindowFullScreen;
        if (on != m_on) {
            m_on = on;
            Q_EMIT changed();
        }
    });
}

QString Fullscreen::switchWindow(bool on)
{
    if (!m_window)
        return u"no window to switch"_s;
    if (on)
        m_window->showFullScreen();
    else
        m_window->showNormal();
    return {};
}

void Fullscreen::set(bool on)
{
    if (on == m_on)
        return;
    QString error;
    try {
        error = m_switch ? m_switch(on) : u"full-screen support is not initialised"_s;
    } catch (...) {
        error = describeException(std::current_exception());
    }
    if (!error.isEmpty()) {
        log().error(u"fullscreen"_s, error, StackTrace::current(1));
        return;
    }
    m_on = on;
    Q_EMIT changed();
}
