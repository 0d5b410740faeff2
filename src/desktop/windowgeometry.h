#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <optional>

// Remembers the main window's size, position and maximised state across runs, in a small settings
// file of its own beside the program's other per-user configuration. Full screen is never restored:
// a window closed in full screen comes back as it was before. A place that no screen shows any
// more (a monitor unplugged) is moved back onto the nearest one. Event-loop thread only.
class WindowGeometry : public QObject
{
    Q_OBJECT

public:
    struct Saved
    {
        QRect normal; // the window's frame-less geometry when neither maximised nor full screen
        bool maximized = false;
    };

    // `file`: the settings file (empty: the default one in the per-user configuration folder).
    explicit WindowGeometry(QString file = {}, QObject* parent = nullptr);

    static QString defaultFile();

    // Applies what was saved, then follows the window until it closes; call before the window is
    // shown, or right after.
    void attach(QWindow* window);
    // Writes the window's current state (also done when the window hides or the program quits).
    void save();

    std::optional<Saved> load() const;
    // The rectangle moved and shrunk so at least its title area lies on one of the screens
    // (`available`: their usable areas); unchanged when it already does.
    static QRect onScreen(const QRect& wanted, const QList<QRect>& available);

private:
    void track();

    QString m_file;
    QPointer<QWindow> m_window;
    QRect m_normal;
    // The normal geometry before the last change: a window manager may report the maximised or full
    // screen size before it reports the state, and then this is what the window was.
    QRect m_previous;
    bool m_maximized = false;
    QTimer m_settle; // one look per burst of geometry and state changes
};
