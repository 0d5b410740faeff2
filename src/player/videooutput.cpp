/*
 * Ties a media engine to a Qt Quick item on the item's thread, while a renderer on the render
 * thread does the drawing. A new engine, fit, subtitle style or height leads to
 * applyViewProperties, which sends the engine only the values that differ from the last ones sent.
 * The engine's playing state drives the wake lock, and a hidden or minimized view pauses it. The
 * render thread reaches back through the shared frame sink and through renderContextChanged, which
 * queues its work for the item.
 */
#include "player/videooutput.h"

#include "core/log.h"
#include "core/zone.h"
#include "player/mpvengine.h"
#include "player/videoframesink.h"
#include "player/videorenderer.h"

#include <QGuiApplication>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

// Takes the task and name by value because callers run it detached: both must live in the
// coroutine's own frame after the caller has returned.
QCoro::Task<void> warnIfFailed(QCoro::Task<Result<void>> call, QString name)
{
    const Result<void> result = co_await std::move(call);
    if (!result.isOk())
        log().warn(u"player"_s, u"could not set "_s + name + u": "_s + result.failure().message());
}

} // namespace

VideoOutput::VideoOutput(QQuickItem* parent)
    : QQuickFramebufferObject(parent), m_sink(std::make_shared<VideoFrameSink>([this] {
          // The sink calls this with its mutex held and from other threads; queuing returns at
          // once and runs update() on the item's thread.
          QMetaObject::invokeMethod(this, &QQuickItem::update, Qt::QueuedConnection);
      }))
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Losing focus on a desktop is not going to the background; hiding or suspending is.
        if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
            goToBackground();
    });
}

VideoOutput::~VideoOutput()
{
    m_sink->detach();
}

QQuickFramebufferObject::Renderer* VideoOutput::createRenderer() const
{
    // The renderer shares the sink, so the raw pointer it gives libmpv stays valid even when the
    // item goes first.
    return new VideoRenderer(m_sink);
}

void VideoOutput::setEngine(MediaEngine* engine)
{
    if (engine == m_engine)
        return;
    if (m_engine) {
        disconnect(m_playingConnection);
        disconnect(m_handleConnection);
    }
    m_engine = engine;
    // Null for an engine of another kind; renderHandle() then gives null and the renderer clears
    // the view to black.
    m_mpv = qobject_cast<MpvEngine*>(engine);
    // The new engine has received none of these values, so keeping the old record would make
    // applyProperty skip them.
    m_applied.clear();
    if (m_engine)
        m_playingConnection = connect(m_engine, &MediaEngine::playingChanged, this, &VideoOutput::updateWakeLock);
    if (m_mpv)
        m_handleConnection = connect(m_mpv, &MpvEngine::renderHandleChanged, this, [this] {
            updateWakeLock();
            update();
        });
    applyViewProperties();
    updateWakeLock();
    update();
    Q_EMIT engineChanged();
}

void VideoOutput::setFit(VideoFit fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    applyViewProperties();
    Q_EMIT fitChanged();
}

void VideoOutput::setSubtitleStyle(const SubtitleStyle& style)
{
    if (style == m_subtitleStyle)
        return;
    m_subtitleStyle = style;
    applyViewProperties();
    Q_EMIT subtitleStyleChanged();
}

std::shared_ptr<MpvHandle> VideoOutput::renderHandle() const
{
    // A null handle makes the renderer free its render context at the next synchronisation.
    return m_mpv && !m_mpv->isDisposed() ? m_mpv->renderHandle() : nullptr;
}

void VideoOutput::renderContextChanged(const MpvHandle* handle, bool ready, const QString& error)
{
    // Called on the render thread: hand over to the item's own thread.
    QMetaObject::invokeMethod(
        this,
        [this, handle, ready, error] {
            if (!error.isEmpty())
                log().error(u"player"_s, u"libmpv could not draw into the view: "_s + error);
            if (m_mpv)
                m_mpv->setRenderContextReady(handle, ready);
        },
        Qt::QueuedConnection);
}

void VideoOutput::applyViewProperties()
{
    if (!m_engine || m_engine->isDisposed() || !m_engine->hasPropertyAccess())
        return;
    // Each case sets both properties, so nothing lingers from the previous fit. From Fill to Fit,
    // keepaspect stays "yes" and is skipped, while panscan goes from "1.0" to "0.0" and is sent.
    switch (m_fit) {
    case VideoFit::Fit:
        applyProperty(u"keepaspect"_s, u"yes"_s);
        applyProperty(u"panscan"_s, u"0.0"_s);
        break;
    case VideoFit::Fill:
        applyProperty(u"keepaspect"_s, u"yes"_s);
        applyProperty(u"panscan"_s, u"1.0"_s);
        break;
    case VideoFit::Stretch:
        applyProperty(u"keepaspect"_s, u"no"_s);
        applyProperty(u"panscan"_s, u"0.0"_s);
        break;
    }
    for (const auto& [name, value] : m_subtitleStyle.mpvProperties(height()))
        applyProperty(name, value);
}

void VideoOutput::applyProperty(const QString& name, const QString& value)
{
    const auto known = m_applied.constFind(name);
    if (known != m_applied.cend() && *known == value)
        return;
    // Recorded before the engine answers, so the same value asked for meanwhile is not sent twice.
    m_applied.insert(name, value);
    runDetached(warnIfFailed(m_engine->setEngineProperty(name, value), name));
}

void VideoOutput::updateWakeLock()
{
    m_inhibitor.setActive(m_engine && !m_engine->isDisposed() && m_engine->isPlaying());
}

void VideoOutput::goToBackground()
{
    if (m_engine && !m_engine->isDisposed() && m_engine->isPlaying())
        runDetached(warnIfFailed(m_engine->pause(), u"pause"_s));
}

void VideoOutput::itemChange(ItemChange change, const ItemChangeData& value)
{
    // The window is null when the item leaves its scene; watchWindow then only drops the old
    // connections.
    if (change == ItemSceneChange)
        watchWindow(value.window);
    QQuickFramebufferObject::itemChange(change, value);
}

void VideoOutput::watchWindow(QWindow* window)
{
    if (m_window)
        disconnect(m_window, &QWindow::visibilityChanged, this, nullptr);
    disconnect(m_swapConnection);
    m_window = window;
    if (window) {
        connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility visibility) {
            if (visibility == QWindow::Minimized || visibility == QWindow::Hidden)
                goToBackground();
        });
    }
    if (auto* quickWindow = qobject_cast<QQuickWindow*>(window)) {
        // Emitted on the render thread: only the sink, which outlives the item, is touched there.
        m_swapConnection = connect(
            quickWindow, &QQuickWindow::frameSwapped, this, [sink = m_sink] { sink->shown(); },
            Qt::DirectConnection);
    }
}

// Only the height feeds the subtitle properties: going from 800x450 to 1000x450 sends nothing, to
// 800x600 recalculates them.
void VideoOutput::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickFramebufferObject::geometryChange(newGeometry, oldGeometry);
    // Subtitle sizes are given in view pixels; libmpv wants them against its 720-row reference.
    if (newGeometry.height() != oldGeometry.height())
        applyViewProperties();
}
