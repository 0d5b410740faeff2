/*
 * Walks the window's item tree for player models and announces a change when the last open one
 * found differs from the one held. A depth change in the navigator starts a timer whose timeout
 * runs the walk; calling rescan() directly skips that wait.
 */
#include "desktop/playertracker.h"

#include "features/player/playerscreenmodel.h"
#include "state/session.h"
#include "ui/navigator.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Player models hang as plain objects under their page's item; depth-first, so the newest page
// (drawn last) is found last.
void collect(QQuickItem* item, QList<PlayerScreenModel*>& found)
{
    for (PlayerScreenModel* model : item->findChildren<PlayerScreenModel*>(Qt::FindDirectChildrenOnly))
        found.append(model);
    for (QQuickItem* child : item->childItems())
        collect(child, found);
}

} // namespace

PlayerTracker::PlayerTracker(Navigator* navigator, QQuickWindow* window, QObject* parent)
    : QObject(parent), m_window(window)
{
    m_settle.setSingleShot(true);
    // Zero means the next turn of the event loop; restarting a pending timer leaves one timeout,
    // so several depth changes in one turn cost one scan.
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &PlayerTracker::rescan);
    if (navigator)
        connect(navigator, &Navigator::depthChanged, &m_settle, qOverload<>(&QTimer::start));
}

PlayerScreenModel* PlayerTracker::current() const
{
    return m_current;
}

void PlayerTracker::rescan()
{
    QList<PlayerScreenModel*> found;
    if (m_window)
        collect(m_window->contentItem(), found);
    PlayerScreenModel* newest = nullptr;
    // Each open model overwrites the one before: with A and B open and C closed, B wins.
    for (PlayerScreenModel* model : std::as_const(found))
        if (!model->isClosed())
            newest = model;
    if (newest == m_current)
        return;
    m_current = newest;
    Q_EMIT currentChanged(newest);
}
