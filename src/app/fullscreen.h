#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

// The process-wide window mode that the player switches. `isOn` changes only after the window
// manager accepted the change; a refusal is logged under "fullscreen" and leaves it as it was.
class Fullscreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isOn READ isOn NOTIFY changed)

public:
    // Asks the window manager for the mode; answers an error text, empty when it complied.
    using WindowSwitch = std::function<QString(bool on)>;

    static Fullscreen& instance();
    static Fullscreen* create(QQmlEngine*, QJSEngine*);

    // Once at start-up, before the window exists.
    void ensureInitialized();
    // The window whose mode is switched (the main window).
    void attachWindow(QWindow* window);
    // Replaces the window manager (tests).
    void setWindowSwitch(WindowSwitch windowSwitch) { m_switch = std::move(windowSwitch); }

    bool isOn() const { return m_on; }
    Q_INVOKABLE void set(bool on);
    Q_INVOKABLE void toggle() { set(!m_on); }

Q_SIGNALS:
    void changed();

private:
    explicit Fullscreen(QObject* parent);
    QString switchWindow(bool on);

    bool m_initialized = false;
    bool m_on = false;
    QPointer<QWindow> m_window;
    WindowSwitch m_switch;
};
