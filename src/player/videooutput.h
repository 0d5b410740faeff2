#pragma once

#include "player/mediaengine.h"
#include "player/mpvhandle.h"
#include "player/screensaverinhibitor.h"
#include "player/subtitlestyle.h"
#include "player/videofit.h"

#include <QHash>
#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class MpvEngine;
class VideoFrameSink;
class QWindow;

// The video view: draws an engine's picture on black, centred, with the fit and subtitle style set
// from outside, and no controls of its own. While the engine plays it keeps the display awake;
// when the application goes to the background it pauses playback and leaves it paused.
class VideoOutput : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MediaEngine* engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(VideoFit fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(SubtitleStyle subtitleStyle READ subtitleStyle WRITE setSubtitleStyle NOTIFY subtitleStyleChanged)

public:
    explicit VideoOutput(QQuickItem* parent = nullptr);
    ~VideoOutput() override;

    MediaEngine* engine() const { return m_engine; }
    void setEngine(MediaEngine* engine);
    VideoFit fit() const { return m_fit; }
    void setFit(VideoFit fit);
    SubtitleStyle subtitleStyle() const { return m_subtitleStyle; }
    void setSubtitleStyle(const SubtitleStyle& style);

    // Whether the display is being kept awake right now.
    bool keepsDisplayAwake() const { return m_inhibitor.isActive(); }

    Renderer* createRenderer() const override;

    // For the renderer, during the scene graph's synchronisation (the GUI thread waits meanwhile).
    std::shared_ptr<MpvHandle> renderHandle() const;
    void renderContextChanged(const MpvHandle* handle, bool ready, const QString& error);

Q_SIGNALS:
    void engineChanged();
    void fitChanged();
    void subtitleStyleChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void applyViewProperties();
    void applyProperty(const QString& name, const QString& value);
    void updateWakeLock();
    void watchWindow(QWindow* window);
    void goToBackground();

    QPointer<MediaEngine> m_engine;
    QPointer<MpvEngine> m_mpv;
    QMetaObject::Connection m_playingConnection;
    QMetaObject::Connection m_handleConnection;
    QMetaObject::Connection m_swapConnection;
    QPointer<QWindow> m_window;
    VideoFit m_fit = VideoFit::Fit;
    SubtitleStyle m_subtitleStyle;
    // What was last handed to the engine, so unchanged values are not sent again.
    QHash<QString, QString> m_applied;
    ScreenSaverInhibitor m_inhibitor;
    std::shared_ptr<VideoFrameSink> m_sink;
};
