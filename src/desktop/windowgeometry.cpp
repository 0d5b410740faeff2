#include "desktop/windowgeometry.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Enough of the top edge to grab the window by.
constexpr int grabHeight = 48;
constexpr int grabWidth = 120;

} // namespace

WindowGeometry::WindowGeometry(QString file, QObject* parent)
    : QObject(parent), m_file(file.isEmpty() ? defaultFile() : std::move(file))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &WindowGeometry::track);
}

QString WindowGeometry::defaultFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(u"window.ini"_s);
}

std::optional<WindowGeometry::Saved> WindowGeometry::load() const
{
    QSettings settings(m_file, QSettings::IniFormat);
    const QRect normal = settings.value(u"window/geometry"_s).toRect();
    if (!normal.isValid() || normal.width() < 1 || normal.height() < 1)
        return std::nullopt;
    return Saved{normal, settings.value(u"window/maximized"_s).toBool()};
}

QRect WindowGeometry::onScreen(const QRect& wanted, const QList<QRect>& available)
{
    if (available.isEmpty())
        return wanted;
    const QRect grab(wanted.x(), wanted.y(), std::min(wanted.width(), grabWidth),
                     std::min(wanted.height(), grabHeight));
    for (const QRect& area : available)
        if (area.intersected(grab).width() >= grab.width() / 2 && area.contains(grab.center()))
            return wanted;
    // The screen nearest to where the window was, then the window fitted inside it.
    const QRect* nearest = &available.first();
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& area : available) {
        const QPoint d = area.center() - wanted.center();
        const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (distance < best) {
            best = distance;
            nearest = &area;
        }
    }
    QRect fitted(wanted.topLeft(), wanted.size().boundedTo(nearest->size()));
    fitted.moveLeft(std::clamp(fitted.left(), nearest->left(), nearest->right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), nearest->top(), nearest->bottom() - fitted.height() + 1));
    return fitted;
}

void WindowGeometry::attach(QWindow* window)
{
    m_window = window;
    if (!window)
        return;
    if (const std::optional<Saved> saved = load()) {
        QList<QRect> areas;
        for (const QScreen* screen : QGuiApplication::screens())
            areas.append(screen->availableGeometry());
        const QRect normal = onScreen(saved->normal, areas);
        window->setGeometry(normal);
        m_normal = normal;
        m_maximized = saved->maximized;
        if (saved->maximized)
            window->setWindowStates(Qt::WindowMaximized);
    } else {
        m_normal = window->geometry();
    }
    m_previous = m_normal;
    const auto settle = [this] { m_settle.start(); };
    connect(window, &QWindow::xChanged, this, settle);
    connect(window, &QWindow::yChanged, this, settle);
    connect(window, &QWindow::widthChanged, this, settle);
    connect(window, &QWindow::heightChanged, this, settle);
    // The state at once: a window closed right after going full screen must not save that size.
    connect(window, &QWindow::windowStateChanged, this, &WindowGeometry::track);
    connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            save();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowGeometry::save);
}

void WindowGeometry::track()
{
    if (!m_window)
        return;
    const Qt::WindowStates states = m_window->windowStates();
    const QRect now = m_window->geometry();
    if (states & (Qt::WindowFullScreen | Qt::WindowMaximized)) {
        // The big size may have been taken for the normal one before the state came.
        if (m_normal == now && m_previous.isValid())
            m_normal = m_previous;
    }
    // Full screen and minimised say nothing about how the window should come back.
    if (states & (Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    m_maximized = states & Qt::WindowMaximized;
    if (!m_maximized && now != m_normal) {
        m_previous = m_normal;
        m_normal = now;
    }
}

void WindowGeometry::save()
{
    // The window's geometry as it is now: its change signals may still be on their way.
    m_settle.stop();
    track();
    if (!m_normal.isValid())
        return;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(u"window/geometry"_s, m_normal);
    settings.setValue(u"window/maximized"_s, m_maximized);
    settings.sync();
}
