#pragma once

#include "player/mpvhandle.h"

#include <QQuickFramebufferObject>
#include <memory>

class VideoFrameSink;
class VideoOutput;
struct mpv_render_context;

// Draws a player's frames into the video item's framebuffer through libmpv's OpenGL render API.
// Lives on the scene graph's render thread with its GL context current; it is the one place that
// creates and frees the render context, and it keeps the player alive until the context is freed.
class VideoRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit VideoRenderer(std::shared_ptr<VideoFrameSink> sink);
    ~VideoRenderer() override;

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override;
    void synchronize(QQuickFramebufferObject* item) override;
    void render() override;

private:
    void attach(VideoOutput* item);
    void detach(VideoOutput* item);

    std::shared_ptr<VideoFrameSink> m_sink;
    std::shared_ptr<MpvHandle> m_handle;
    mpv_render_context* m_context = nullptr;
};
