#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <functional>

class PlayerScreenModel;
class PlaybackController;

// org.mpris.MediaPlayer2.Player on the MPRIS object: follows the player screen that is open (its
// playback controller for status, position, rate and volume; its channel list for next and
// previous) and forwards the desktop's media keys and controls to it. Without a player screen it
// reports "Stopped" and ignores the commands. Changes go out as PropertiesChanged, at most once per
// turn of the event loop; a jump of the position as Seeked. Event-loop thread only.
class MprisPlayer : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ minimumRate CONSTANT)
    Q_PROPERTY(double MaximumRate READ maximumRate CONSTANT)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl CONSTANT)

public:
    // `send` puts a PropertiesChanged signal on the bus: the interface's changed properties.
    using Announce = std::function<void(const QVariantMap& changed)>;
    // `stop` ends the player screen (closes its page).
    using StopPlayer = std::function<void(PlayerScreenModel*)>;
    // `openUri` opens an address as the command line would.
    using OpenAddress = std::function<void(const QString&)>;

    MprisPlayer(QObject* object, Announce announce, StopPlayer stop, OpenAddress openUri);

    // The player screen to follow, or null.
    void setPlayer(PlayerScreenModel* player);
    PlayerScreenModel* player() const;

    QString playbackStatus() const;
    QVariantMap metadata() const;
    qlonglong position() const;
    double rate() const;
    void setRate(double rate);
    double minimumRate() const { return 0.25; }
    double maximumRate() const { return 4.0; }
    double volume() const;
    void setVolume(double volume);
    bool canGoNext() const;
    bool canGoPrevious() const { return canGoNext(); }
    bool canPlay() const;
    bool canPause() const { return canPlay(); }
    bool canSeek() const;
    bool canControl() const { return true; }

    // The D-Bus object path naming the current item (MPRIS wants one per track).
    QDBusObjectPath trackId() const;

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString& uri);

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    PlaybackController* controller() const;
    bool isPaused() const;
    // The announced properties as they are now.
    QVariantMap snapshot() const;
    void scheduleAnnounce();
    void announce();
    void onPosition();
    void follow(PlaybackController* controller);

    Announce m_announce;
    StopPlayer m_stop;
    OpenAddress m_openUri;
    QPointer<PlayerScreenModel> m_player;
    QPointer<PlaybackController> m_followed;
    QList<QMetaObject::Connection> m_connections;
    QVariantMap m_announced;
    QTimer m_announceTimer;
    // For telling a seek from playback moving on.
    qint64 m_lastPosition = 0;
    QElapsedTimer m_sinceLastPosition;
};
