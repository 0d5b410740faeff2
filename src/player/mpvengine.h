#pragma once

#include "player/mediaengine.h"
#include "player/mpvhandle.h"
#include "player/mpvrequests.h"

#include <QHash>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

struct mpv_event;
struct mpv_event_property;

// The media engine on libmpv. Owns one player and its one event pump, on the event-loop thread:
// libmpv's wakeup callback only posts a call to pump(), which drains the event queue. Every call
// into libmpv from here is asynchronous; answers arrive as reply events through the same pump.
class MpvEngine final : public MediaEngine
{
    Q_OBJECT

public:
    struct Options
    {
        // Video through the render API (a VideoOutput must draw it); without it vo=null.
        bool video = true;
        bool audio = true;
    };

    explicit MpvEngine(Options options, QObject* parent = nullptr);
    explicit MpvEngine(QObject* parent = nullptr) : MpvEngine(Options{}, parent) {}
    ~MpvEngine() override;

    // False when libmpv could not create or start a player; every command then fails.
    bool isValid() const { return m_valid; }

    QCoro::Task<Result<void>> open(QString address, QMap<QString, QString> headers) override;
    QCoro::Task<Result<void>> playPause() override;
    QCoro::Task<Result<void>> pause() override;
    QCoro::Task<Result<void>> seek(qint64 positionMs) override;
    QCoro::Task<Result<void>> setRate(double factor) override;
    QCoro::Task<Result<void>> setVolume(double level) override;
    QCoro::Task<Result<void>> setAudioTrack(MediaTrack track) override;
    QCoro::Task<Result<void>> setSubtitleTrack(MediaTrack track) override;

    bool hasPropertyAccess() const override { return true; }
    QCoro::Task<Result<void>> setEngineProperty(QString name, QString value) override;
    QCoro::Task<Result<QString>> engineProperty(QString name) override;

    void dispose() override;
    bool isDisposed() const override { return m_disposed; }

    bool isPlaying() const override { return m_playing; }
    bool isBuffering() const override { return m_buffering; }
    bool isCompleted() const override { return m_completed; }
    qint64 position() const override { return m_position; }
    qint64 duration() const override { return m_duration; }
    QList<MediaTrack> audioTracks() const override { return m_audioTracks; }
    QList<MediaTrack> subtitleTracks() const override { return m_subtitleTracks; }
    MediaTrack selectedAudioTrack() const override { return m_selectedAudio; }
    MediaTrack selectedSubtitleTrack() const override { return m_selectedSubtitle; }

    // For the video renderer: the player to draw, null without video or after dispose. Read on the
    // render thread while the GUI thread is blocked in the scene graph's synchronisation.
    std::shared_ptr<MpvHandle> renderHandle() const { return m_options.video ? m_handle : nullptr; }
    // The renderer created (or dropped) its render context for `handle`. libmpv cannot start video
    // without one, so loading waits until it exists.
    void setRenderContextReady(const MpvHandle* handle, bool ready);

    // Fast properties reach listeners at most this often.
    static constexpr int fastPropertyIntervalMs = 200;

Q_SIGNALS:
    // The player the video output should draw changed (it goes away on dispose).
    void renderHandleChanged();

private:
    void configure(mpv_handle* handle);
    void schedulePump();
    void pump();
    void handleEvent(const mpv_event& event);
    void handleProperty(std::uint64_t id, const mpv_event_property& property);
    void noteLogMessage(const mpv_event& event);
    void endFile(const mpv_event& event);
    void reportPendingError();
    void beginLoading();
    void updatePlaying();
    void updateBuffering();
    void setCompleted(bool completed);
    void noteFastValue();
    void flushFastValues();
    void readTrackList(const mpv_event_property& property);
    void updateSelectedTracks();

    QCoro::Task<Result<void>> load(QString address);
    QCoro::Task<void> loadPending();

    Options m_options;
    std::shared_ptr<MpvHandle> m_handle;
    MpvRequests m_requests;
    bool m_valid = false;
    bool m_disposed = false;
    bool m_renderReady = false;
    std::optional<QString> m_pendingLoad;
    std::atomic<bool> m_pumpPosted{false};
    QString m_defaultUserAgent;

    // The address being played, kept out of error texts, and what libmpv said about it lately.
    QString m_address;
    QStringList m_recentMessages;
    std::optional<QString> m_pendingError;

    bool m_paused = false;
    bool m_started = false; // the current item showed its first frame
    bool m_loading = false;
    bool m_waitingForCache = false;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_completed = false;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    qint64 m_buffer = 0;
    qint64 m_sentPosition = 0;
    qint64 m_sentBuffer = 0;
    QTimer m_fastTimer;

    // Values set through setEngineProperty that libmpv confirmed and still holds.
    QHash<QString, QString> m_heldProperties;

    QList<MediaTrack> m_audioTracks{MediaTrack::automatic(), MediaTrack::none()};
    QList<MediaTrack> m_subtitleTracks{MediaTrack::automatic(), MediaTrack::none()};
    QString m_playingAudio;
    QString m_playingSubtitle;
    QString m_aid;
    QString m_sid;
    MediaTrack m_selectedAudio = MediaTrack::automatic();
    MediaTrack m_selectedSubtitle = MediaTrack::automatic();
};
