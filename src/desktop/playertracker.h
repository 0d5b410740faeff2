#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class Navigator;
class PlayerScreenModel;
class QQuickWindow;

// Finds the player screen the window shows, if any, whenever pages open or close: the model of
// the newest player page that has not closed. Looks once the navigator's change has settled, since
// a page that leaves closes its playback right after it is popped. Event-loop thread only.
class PlayerTracker : public QObject
{
    Q_OBJECT

public:
    PlayerTracker(Navigator* navigator, QQuickWindow* window, QObject* parent = nullptr);

    PlayerScreenModel* current() const;
    // Looks again now (also done by itself after every page change).
    void rescan();

Q_SIGNALS:
    void currentChanged(PlayerScreenModel* player);

private:
    QPointer<QQuickWindow> m_window;
    QPointer<PlayerScreenModel> m_current;
    QTimer m_settle;
};
