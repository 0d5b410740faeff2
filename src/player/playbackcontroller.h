#pragma once

#include "core/failure.h"
#include "data/models/appsettings.h"
#include "player/decodingpolicy.h"
#include "player/mediaengine.h"
#include "player/mediatrackmodel.h"
#include "player/playable.h"
#include "player/playbackphase.h"
#include "player/playbackstats.h"
#include "player/resumecheck.h"
#include "player/stallwatchdog.h"
#include "player/videofit.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

// Drives one media engine for one player screen: opens a playable with the properties the
// settings ask for, follows the engine into a few phases, resumes films, watches for stalls,
// reconnects live streams with growing pauses, tries the alternate stream form once and turns
// what the engine reports into a failure the viewer can read. Owns the engine. Event-loop thread
// only; a generation counter makes superseded opens stop.
// Each group of values has its own notify signal, so an overlay's bindings on the title or phase do
// not re-run on every position tick; changed() follows every change of any of them for C++ listeners.
class PlaybackController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A playback controller is made by its player screen")
    Q_PROPERTY(MediaEngine* engine READ engine CONSTANT)
    Q_PROPERTY(PlaybackPhase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(bool hasPlayable READ hasPlayable NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)
    Q_PROPERTY(bool isLive READ isLive NOTIFY stateChanged)
    Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY stateChanged)
    Q_PROPERTY(bool hasWarning READ hasWarning NOTIFY stateChanged)
    Q_PROPERTY(PlaybackWarning warning READ warningValue NOTIFY stateChanged)
    Q_PROPERTY(int reconnectAttempts READ reconnectAttempts NOTIFY stateChanged)
    Q_PROPERTY(bool isReconnecting READ isReconnecting NOTIFY stateChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    // Load zeroes the duration, so a new playable always notifies this too.
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool isSeekable READ isSeekable NOTIFY durationChanged)
    // How far the engine has read ahead, in milliseconds of media time.
    Q_PROPERTY(qint64 buffered READ buffered NOTIFY bufferedChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(double rate READ rate WRITE setRate NOTIFY rateChanged)
    Q_PROPERTY(VideoFit fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(bool hasStats READ hasStats NOTIFY statsChanged)
    Q_PROPERTY(PlaybackStats stats READ statsValue NOTIFY statsChanged)
    Q_PROPERTY(bool isAudioOnly READ isAudioOnly NOTIFY statsChanged)
    Q_PROPERTY(MediaTrackModel* audioTracks READ audioTracks CONSTANT)
    Q_PROPERTY(MediaTrackModel* subtitleTracks READ subtitleTracks CONSTANT)

public:
    // The controller's clocks; tests shorten them.
    struct Timing
    {
        std::chrono::milliseconds watchdog{5000};
        std::chrono::milliseconds statistics{2000};
        std::chrono::milliseconds errorSettling{3000};
        // The first reconnect pause; each further one doubles it.
        std::chrono::milliseconds reconnectBase{1000};
        std::chrono::milliseconds resumeSpacing{800};
    };

    static constexpr int maxReconnects = 4;

    // Plays through libmpv with video for a VideoOutput.
    explicit PlaybackController(AppSettings settings, QObject* parent = nullptr);
    // Plays through the given engine, which it takes over.
    PlaybackController(AppSettings settings, MediaEngine* engine, Timing timing, QObject* parent = nullptr);
    ~PlaybackController() override;

    // Starts a new item; finishes when its open has gone as far as it will.
    QCoro::Task<void> load(Playable playable);
    // Starts the current item again from the address it had reached, with every count reset.
    QCoro::Task<void> retry();
    Q_INVOKABLE void retryNow();
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void seek(qint64 positionMs);
    Q_INVOKABLE void skip(qint64 offsetMs);
    void setRate(double factor);
    void setVolume(double level);
    void setZoom(double factor);
    void setFit(VideoFit fit);
    Q_INVOKABLE void selectAudioTrack(const MediaTrack& track);
    Q_INVOKABLE void selectSubtitleTrack(const MediaTrack& track);
    Q_INVOKABLE void dismissWarning();
    // Stops everything for good: no engine call, timer or notification follows.
    void dispose();

    MediaEngine* engine() const { return m_engine; }
    PlaybackPhase phase() const { return m_phase; }
    const std::optional<Failure>& failure() const { return m_failure; }
    const std::optional<Playable>& playable() const { return m_playable; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    qint64 buffered() const { return m_buffered; }
    double volume() const { return m_volume; }
    double rate() const { return m_rate; }
    VideoFit fit() const { return m_fit; }
    double zoom() const { return m_zoom; }
    std::optional<PlaybackWarning> warning() const { return m_warning; }
    const std::optional<PlaybackStats>& stats() const { return m_policy.stats(); }
    int reconnectAttempts() const { return m_reconnectAttempts; }
    bool isSeekable() const;
    bool isReconnecting() const;
    bool isAudioOnly() const { return m_policy.isAudioOnly(); }
    bool isDisposed() const { return m_disposed; }
    MediaTrackModel* audioTracks() { return &m_audioTracks; }
    MediaTrackModel* subtitleTracks() { return &m_subtitleTracks; }

Q_SIGNALS:
    // Phase, playable, failure, warning and reconnect count.
    void stateChanged();
    void positionChanged();
    void durationChanged();
    void bufferedChanged();
    void volumeChanged();
    void rateChanged();
    void fitChanged();
    void zoomChanged();
    // A statistics reading was taken (every couple of seconds while playing).
    void statsChanged();
    // After any of the above.
    void changed();

private:
    // Which groups of values a step changed; each gets its notify signal, then changed() once.
    enum Change
    {
        State = 1 << 0,
        Position = 1 << 1,
        Duration = 1 << 2,
        Buffered = 1 << 3,
        Volume = 1 << 4,
        Rate = 1 << 5,
        Fit = 1 << 6,
        Zoom = 1 << 7,
        Stats = 1 << 8,
    };
    void notify(int changes);

    bool hasPlayable() const { return m_playable.has_value(); }
    QString title() const { return m_playable ? m_playable->title() : QString(); }
    QString subtitle() const { return m_playable ? m_playable->subtitle().value_or(QString()) : QString(); }
    bool isLive() const { return m_playable && m_playable->isLive(); }
    bool hasFailure() const { return m_failure.has_value(); }
    bool hasWarning() const { return m_warning.has_value(); }
    PlaybackWarning warningValue() const { return m_warning.value_or(PlaybackWarning::AudioOnly); }
    bool hasStats() const { return stats().has_value(); }
    PlaybackStats statsValue() const { return stats().value_or(PlaybackStats{}); }

    QCoro::Task<void> open(Playable playable, quint64 generation);
    // Sets each property in turn, logging the ones the engine refuses; false once `generation` is stale.
    QCoro::Task<bool> applySettings(QList<EngineSetting> settings, quint64 generation);
    bool isCurrent(quint64 generation) const { return !m_disposed && generation == m_generation; }
    bool isHealthy() const;
    void subscribe();
    void stopTimers();

    void onPosition(qint64 positionMs);
    void onDuration(qint64 durationMs);
    void onBuffer(qint64 bufferedUntilMs);
    void onBuffering(bool buffering);
    void onPlaying(bool playing);
    void onCompleted(bool completed);
    void onError(const QString& text);
    void onTracks();
    void settleError();

    void handleFailure(const QString& text);
    void reconnect(const QString& reason);
    void reopen();
    void onAdvanced();
    void onStalled(int checks, std::chrono::milliseconds quiet);
    void reopenInSoftware();
    void checkResume();
    void fail(Failure failure);
    void raiseWarning(PlaybackWarning warning);
    // Runs an engine command; a refusal is logged under "player." + label and goes no further.
    void guarded(QCoro::Task<Result<void>> command, QString label);

    AppSettings m_settings;
    MediaEngine* m_engine = nullptr; // child; its life ends with ours
    Timing m_timing;
    QList<QMetaObject::Connection> m_subscriptions;

    PlaybackPhase m_phase = PlaybackPhase::Idle;
    std::optional<Failure> m_failure;
    std::optional<Playable> m_playable;
    qint64 m_position = 0;
    // Since the last load, for the log line that says how long the first picture took.
    QElapsedTimer m_loadedAt;
    bool m_startNoted = false;
    qint64 m_duration = 0;
    qint64 m_buffered = 0;
    double m_volume = 100;
    double m_rate = 1;
    VideoFit m_fit = VideoFit::Fit;
    double m_zoom = 1;
    std::optional<PlaybackWarning> m_warning;
    int m_reconnectAttempts = 0;
    MediaTrackModel m_audioTracks;
    MediaTrackModel m_subtitleTracks;

    quint64 m_generation = 0;
    bool m_disposed = false;
    bool m_triedAlternate = false;
    QSet<PlaybackWarning> m_dismissedWarnings;
    std::optional<QString> m_pendingError;
    ResumeCheck m_resume;
    std::optional<Playable> m_reconnecting; // what the pending reconnect opens

    StallWatchdog m_watchdog;
    DecodingPolicy m_policy; // owns the statistics readings
    QTimer m_reconnectTimer;
    QTimer m_settleTimer;
};
