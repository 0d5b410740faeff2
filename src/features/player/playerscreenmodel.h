#pragma once

#include "channelsequence.h"
#include "data/models/mediasnapshot.h"
#include "player/playable.h"
#include "player/playbackcontroller.h"
#include "subtitlestylebuilder.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class Session;
class UserDataRepository;

// The player screen's state: owns the playback controller, plays the resolved item, remembers what
// is watched, saves resume points (every 5 s, when the application goes inactive, before a channel
// change and on close), steps through the caller's channel list with wrap-around, and gives the
// controls the favourite, the warning and the subtitle style. Made by PlayerScreen.qml, which sets
// the inputs and calls start(); close() (or destruction) ends it. Event-loop thread only.
class PlayerScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY inputsChanged)
    // A Playable.
    Q_PROPERTY(QVariant playable READ playableValue WRITE setPlayable NOTIFY playableChanged)
    // A ChannelSequence, or nothing.
    Q_PROPERTY(QVariant channels READ channelsValue WRITE setChannels NOTIFY inputsChanged)
    Q_PROPERTY(int channelIndex READ channelIndex WRITE setChannelIndex NOTIFY playableChanged)
    // The process-wide window mode (the Fullscreen singleton): `isOn`, set(bool).
    Q_PROPERTY(QObject* fullscreen READ fullscreen WRITE setFullscreen NOTIFY inputsChanged)

    Q_PROPERTY(PlaybackController* controller READ controller NOTIFY controllerChanged)
    Q_PROPERTY(QString title READ title NOTIFY playableChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY playableChanged)
    Q_PROPERTY(bool isLive READ isLive NOTIFY playableChanged)
    Q_PROPERTY(bool canChangeChannel READ canChangeChannel NOTIFY playableChanged)
    Q_PROPERTY(bool hasFavourite READ hasFavourite NOTIFY playableChanged)
    Q_PROPERTY(bool isFavourite READ isFavourite NOTIFY favouriteChanged)
    // The warning for the banner as a text key and its values; an empty key for none.
    Q_PROPERTY(QString warningKey READ warningKey NOTIFY warningChanged)
    Q_PROPERTY(QVariantMap warningValues READ warningValues NOTIFY warningChanged)
    Q_PROPERTY(bool showsFailure READ showsFailure NOTIFY failureChanged)
    Q_PROPERTY(QVariant failure READ failureValue NOTIFY failureChanged)
    Q_PROPERTY(SubtitleStyle subtitleStyle READ subtitleStyle NOTIFY subtitleStyleChanged)

public:
    // Tests hand the controller a scripted engine and short clocks.
    struct EngineSetup
    {
        std::function<MediaEngine*()> makeEngine;
        PlaybackController::Timing timing;
    };
    static void setEngineSetupForTests(std::optional<EngineSetup> setup);

    static constexpr std::chrono::milliseconds resumeSaveInterval{5000};

    explicit PlayerScreenModel(QObject* parent = nullptr);
    ~PlayerScreenModel() override;

    Session* session() const { return m_session; }
    void setSession(Session* session);
    QVariant playableValue() const;
    void setPlayable(const QVariant& playable);
    QVariant channelsValue() const;
    void setChannels(const QVariant& channels);
    int channelIndex() const { return m_channelIndex; }
    void setChannelIndex(int index);
    QObject* fullscreen() const { return m_fullscreen; }
    void setFullscreen(QObject* fullscreen);

    PlaybackController* controller() const { return m_controller; }
    const std::optional<Playable>& playable() const { return m_playable; }
    QString title() const;
    QString subtitle() const;
    bool isLive() const;
    bool canChangeChannel() const;
    bool hasFavourite() const;
    bool isFavourite() const;
    QString warningKey() const;
    QVariantMap warningValues() const;
    bool showsFailure() const;
    QVariant failureValue() const;
    SubtitleStyle subtitleStyle() const { return m_subtitles.style(); }
    int subtitleStyleBuilds() const { return m_subtitles.builds(); }

    // Creates the controller and plays the resolved item. Once only.
    Q_INVOKABLE void start();
    Q_INVOKABLE void next() { step(+1); }
    Q_INVOKABLE void previous() { step(-1); }
    Q_INVOKABLE void toggleFavourite();
    Q_INVOKABLE void retry();
    // Stops listening, saves the resume point, disposes the controller and leaves full screen.
    Q_INVOKABLE void close();
    bool isClosed() const { return m_closed; }

    // The item with its stored resume point applied when it has none of its own and the point is
    // resumable; live items and items with a point of their own play unchanged.
    static Playable resolved(const Playable& playable, const UserDataRepository* data);
    // The snapshot remembered for an item (the dashboard's copy).
    static MediaSnapshot snapshotOf(const Playable& playable);

    void saveResume();
    // Tests shorten the 5 s period.
    void setResumeSaveInterval(std::chrono::milliseconds interval) { m_resumeTimer.setInterval(interval); }

Q_SIGNALS:
    void inputsChanged();
    void controllerChanged();
    void playableChanged();
    void favouriteChanged();
    void warningChanged();
    void failureChanged();
    void subtitleStyleChanged();

private:
    bool isReady() const;
    UserDataRepository* userData() const;
    void step(int delta);
    void notePlaying() const;
    void remember(const Playable& playable);
    void onControllerChanged();
    void onSessionChanged();
    void setFullscreenOff();

    QPointer<Session> m_session;
    std::optional<Playable> m_playable;
    std::optional<ChannelSequence> m_channels;
    int m_channelIndex = -1;
    QPointer<QObject> m_fullscreen;

    PlaybackController* m_controller = nullptr; // child
    QTimer m_resumeTimer;
    QList<QMetaObject::Connection> m_listening;
    bool m_started = false;
    bool m_closed = false;
    bool m_remembered = false;
    SubtitleStyleBuilder m_subtitles;

    // Last values handed out, so signals go only on a change.
    QString m_warningKey;
    QVariantMap m_warningValues;
    bool m_showsFailure = false;
};
