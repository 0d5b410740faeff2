#pragma once

#include "player/playbackcontroller.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The player controls' state and decisions: whether they show (shown by any key or mouse movement,
// hidden 8 s after the last show but only while playing), the information panel, the seek drag
// (no seek until release), the key table, and the labels and ticks of the options and track menus.
// Commands go to the controller, to the window mode or out through the request signals.
// Labels that need the interface language come as {key, values} or {text} maps for QML's Texts.
class PlayerControlsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlaybackController* controller READ controller WRITE setController NOTIFY controllerChanged)
    // The Fullscreen singleton: `isOn`, set(bool), toggle().
    Q_PROPERTY(QObject* fullscreen READ fullscreen WRITE setFullscreen NOTIFY fullscreenChanged)
    // Whether next and previous channel are offered.
    Q_PROPERTY(bool canStep READ canStep WRITE setCanStep NOTIFY canStepChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    Q_PROPERTY(bool showStats READ showStats NOTIFY showStatsChanged)
    Q_PROPERTY(int hideDelay READ hideDelay WRITE setHideDelay NOTIFY hideDelayChanged)
    Q_PROPERTY(bool dragging READ isDragging NOTIFY positionChanged)
    // The time the bar shows: the dragged value while dragging, else the position.
    Q_PROPERTY(qint64 shownPosition READ shownPosition NOTIFY positionChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY positionChanged)
    // The seek slider: 0 to the duration (at least 1), its value held within.
    Q_PROPERTY(double sliderMax READ sliderMax NOTIFY positionChanged)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY positionChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY stateChanged)
    Q_PROPERTY(bool isSeekable READ isSeekable NOTIFY stateChanged)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY stateChanged)
    Q_PROPERTY(bool isReconnecting READ isReconnecting NOTIFY stateChanged)
    Q_PROPERTY(int reconnectAttempts READ reconnectAttempts NOTIFY stateChanged)
    Q_PROPERTY(double volume READ volume NOTIFY stateChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY stateChanged)
    Q_PROPERTY(double rate READ rate NOTIFY stateChanged)
    // The VideoFit as its position: 0 fit, 1 fill, 2 stretch.
    Q_PROPERTY(int fitIndex READ fitIndex WRITE setFitIndex NOTIFY stateChanged)
    Q_PROPERTY(bool showsOnAir READ showsOnAir NOTIFY positionChanged)
    Q_PROPERTY(bool hasTrackMenu READ hasTrackMenu NOTIFY tracksChanged)
    Q_PROPERTY(bool showsAudioTracks READ showsAudioTracks NOTIFY tracksChanged)
    Q_PROPERTY(bool showsSubtitleTracks READ showsSubtitleTracks NOTIFY tracksChanged)
    // Rows of the information panel: {label (a text key), value} or {label, valueKey, values}.
    Q_PROPERTY(QVariantList infoRows READ infoRows NOTIFY statsChanged)
    Q_PROPERTY(bool hasStats READ hasStats NOTIFY statsChanged)
    Q_PROPERTY(bool isStruggling READ isStruggling NOTIFY statsChanged)
    Q_PROPERTY(QVariantMap strugglingValues READ strugglingValues NOTIFY statsChanged)
    // Whether the options menu offers speeds: taken when the menu is opened.
    Q_PROPERTY(bool speedOffered READ speedOffered NOTIFY speedOfferedChanged)
    // The pop-up lists, entry by entry: {type: "heading" | "divider" | "item", label ({key, values}
    // or {text}), checked, action, value}; choose(action, value) runs an item.
    Q_PROPERTY(QVariantList optionsEntries READ optionsEntries NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList trackEntries READ trackEntries NOTIFY tracksChanged)

public:
    static constexpr int defaultHideDelay = 8000;
    static constexpr qint64 skipStep = 10000;
    static constexpr double volumeStep = 5;

    explicit PlayerControlsModel(QObject* parent = nullptr);

    PlaybackController* controller() const { return m_controller; }
    void setController(PlaybackController* controller);
    QObject* fullscreen() const { return m_fullscreen; }
    void setFullscreen(QObject* fullscreen);
    bool canStep() const { return m_canStep; }
    void setCanStep(bool canStep);
    int hideDelay() const { return m_hideTimer.interval(); }
    void setHideDelay(int ms);

    bool isShown() const { return m_shown; }
    bool showStats() const { return m_showStats; }
    bool isHideTimerRunning() const { return m_hideTimer.isActive(); }
    bool isDragging() const { return m_dragPosition.has_value(); }
    qint64 shownPosition() const;
    QString positionText() const;
    QString durationText() const;
    double sliderMax() const;
    double sliderValue() const;
    bool isPlaying() const;
    bool isSeekable() const { return m_controller && m_controller->isSeekable(); }
    bool showsSpinner() const;
    bool isReconnecting() const { return m_controller && m_controller->isReconnecting(); }
    int reconnectAttempts() const { return m_controller ? m_controller->reconnectAttempts() : 0; }
    double volume() const { return m_controller ? m_controller->volume() : 0; }
    double zoom() const { return m_controller ? m_controller->zoom() : 1; }
    double rate() const { return m_controller ? m_controller->rate() : 1; }
    int fitIndex() const { return m_controller ? int(m_controller->fit()) : 0; }
    void setFitIndex(int index);
    bool showsOnAir() const;
    bool hasTrackMenu() const { return showsAudioTracks() || showsSubtitleTracks(); }
    bool showsAudioTracks() const;
    bool showsSubtitleTracks() const;
    QVariantList infoRows() const;
    bool hasStats() const { return m_controller && m_controller->stats(); }
    bool isStruggling() const { return hasStats() && m_controller->stats()->isStruggling(); }
    QVariantMap strugglingValues() const;
    bool speedOffered() const { return m_speedOffered; }
    QVariantList optionsEntries() const;
    QVariantList trackEntries() const;

    // Shows the controls and restarts the hide timer.
    Q_INVOKABLE void show();
    // A tap on the player: flips whether they show.
    Q_INVOKABLE void tap();
    // A double tap: full screen on or off.
    Q_INVOKABLE void doubleTap();
    Q_INVOKABLE void toggleStats();
    // A key press; true when it was handled. Repeats are never handled.
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat);
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void skip(qint64 offsetMs);
    Q_INVOKABLE void setVolume(double level);
    Q_INVOKABLE void setZoom(double zoom);
    Q_INVOKABLE void setRate(double rate);
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void dragTo(double value);
    Q_INVOKABLE void release(double value);
    // Called as the options button is drawn or pressed.
    Q_INVOKABLE void noteOptionsOpened();

    Q_INVOKABLE static QString formatTime(qint64 ms);
    // {text} for a title or language, else {key, values}.
    Q_INVOKABLE static QVariantMap trackLabel(const QString& id, const QString& title, const QString& language);
    // {key: "player.zoomOff"} for 1.0, else {text: "+10%"} and so on.
    Q_INVOKABLE static QVariantMap zoomLabel(double zoom);
    Q_INVOKABLE static QString speedLabel(double rate);
    Q_INVOKABLE void choose(const QString& action, const QVariant& value);

Q_SIGNALS:
    void controllerChanged();
    void fullscreenChanged();
    void canStepChanged();
    void shownChanged();
    void showStatsChanged();
    void hideDelayChanged();
    void positionChanged();
    void stateChanged();
    void tracksChanged();
    void statsChanged();
    void speedOfferedChanged();
    void optionsChanged();
    void backRequested();
    void nextRequested();
    void previousRequested();

private:
    void setShown(bool shown);
    void onHideTimer();
    void onControllerChanged();
    bool fullscreenOn() const;

    QPointer<PlaybackController> m_controller;
    QMetaObject::Connection m_controllerConnection;
    QPointer<QObject> m_fullscreen;
    bool m_canStep = false;
    bool m_shown = true;
    bool m_showStats = false;
    bool m_speedOffered = false;
    std::optional<double> m_dragPosition;
    QTimer m_hideTimer;
    // What was last announced, so a position tick does not re-run every binding.
    struct Seen
    {
        PlaybackPhase phase = PlaybackPhase::idle;
        bool seekable = false;
        bool reconnecting = false;
        int attempts = 0;
        double volume = -1;
        double zoom = 0;
        double rate = 0;
        VideoFit fit = VideoFit::fit;
        std::optional<PlaybackStats> stats;
        int audio = 0;
        int subtitles = 0;
        QString audioId;
        QString subtitleId;
        bool operator==(const Seen&) const = default;
    } m_seen;
};
