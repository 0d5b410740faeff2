#include "player/videorenderer.h"

#include "core/log.h"
#include "player/videoframesink.h"
#include "player/videooutput.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <mpv/render_gl.h>

using namespace Qt::StringLiterals;

namespace {

void* procAddress(void*, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

} // namespace

VideoRenderer::VideoRenderer(std::shared_ptr<VideoFrameSink> sink) : m_sink(std::move(sink)) {}

VideoRenderer::~VideoRenderer()
{
    // The scene graph deletes renderers on the render thread with the context current.
    detach(nullptr);
}

QOpenGLFramebufferObject* VideoRenderer::createFramebufferObject(const QSize& size)
{
    return new QOpenGLFramebufferObject(size);
}

void VideoRenderer::synchronize(QQuickFramebufferObject* item)
{
    // The GUI thread waits while this runs, so the item and its engine can be read safely.
    auto* output = static_cast<VideoOutput*>(item);
    std::shared_ptr<MpvHandle> wanted = output->renderHandle();
    if (wanted == m_handle)
        return;
    detach(output);
    m_handle = std::move(wanted);
    if (m_handle)
        attach(output);
}

void VideoRenderer::attach(VideoOutput* item)
{
    mpv_opengl_init_params gl{procAddress, nullptr};
    char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const int created = mpv_render_context_create(&m_context, m_handle->get(), params);
    if (created < 0) {
        m_context = nullptr;
        // Not logged from here: the log lives on the GUI thread; the item reports it.
        item->renderContextChanged(m_handle.get(), false, QString::fromUtf8(mpv_error_string(created)));
        return;
    }
    mpv_render_context_set_update_callback(
        m_context, [](void* sink) { static_cast<VideoFrameSink*>(sink)->requestFrame(); }, m_sink.get());
    item->renderContextChanged(m_handle.get(), true, {});
}

void VideoRenderer::detach(VideoOutput* item)
{
    if (m_context) {
        mpv_render_context_free(m_context);
        m_context = nullptr;
        if (item)
            item->renderContextChanged(m_handle.get(), false, {});
    }
    // Shuts the player down here when the engine has already let go of it.
    m_handle.reset();
}

void VideoRenderer::render()
{
    QOpenGLFramebufferObject* fbo = framebufferObject();
    if (!m_context) {
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    } else {
        mpv_render_context_update(m_context);
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flip = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &target},
            {MPV_RENDER_PARAM_FLIP_Y, &flip},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(m_context, params);
    }
    QQuickOpenGLUtils::resetOpenGLState();
    m_sink->drawn();
}
