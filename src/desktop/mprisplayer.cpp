/*
 * Maps the open player screen onto the MPRIS player interface. `setPlayer` chooses the screen and
 * `follow` its playback controller; getters and commands all go through `controller()`, so a
 * missing or closed screen reads as stopped. Controller signals only start a timer, and when it
 * fires `announce` compares a new snapshot with the last one and hands on the differences.
 * Position stays out of that path: clients read it when they need it, and `onPosition` emits
 * Seeked when it jumps. The controller counts in milliseconds, D-Bus in microseconds.
 */
#include "desktop/mprisplayer.h"

#include "features/player/playerscreenmodel.h"
#include "player/playbackcontroller.h"
#include "state/session.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 usPerMs = 1000;
// Farther than playback could have moved since the last report (with room for late reports).
constexpr qint64 seekSlackMs = 1500;

// The path MPRIS reserves for "no current track"; clients must not take it for a real item.
const QString noTrack = u"/org/mpris/MediaPlayer2/TrackList/NoTrack"_s;

} // namespace

MprisPlayer::MprisPlayer(QObject* object, Announce announce, StopPlayer stop, OpenAddress openUri)
    : QDBusAbstractAdaptor(object), m_announce(std::move(announce)), m_stop(std::move(stop)),
      m_openUri(std::move(openUri))
{
    // PropertiesChanged is sent by hand below.
    setAutoRelaySignals(false);
    m_announceTimer.setSingleShot(true);
    // Zero means the next pass of the event loop, so a burst of signals in one turn ends in a
    // single message.
    m_announceTimer.setInterval(0);
    connect(&m_announceTimer, &QTimer::timeout, this, &MprisPlayer::announce);
    // The starting point for the first comparison: nothing is playing yet, so the first
    // announcement carries only what differs from the stopped state.
    m_announced = snapshot();
}

void MprisPlayer::setPlayer(PlayerScreenModel* player)
{
    if (m_player == player)
        return;
    // Old connections have to go before the switch, or the previous screen would still change what
    // is followed.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_player = player;
    if (player) {
        m_connections = {
            connect(player, &PlayerScreenModel::controllerChanged, this, [this] { follow(controller()); }),
            connect(player, &PlayerScreenModel::playableChanged, this,
                    [this] {
                        // A zero here keeps the new item's first position from being taken for a
                        // jump within the old item.
                        m_lastPosition = 0;
                        scheduleAnnounce();
                    }),
            connect(player, &QObject::destroyed, this, [this] { setPlayer(nullptr); }),
        };
    }
    follow(controller());
}

PlayerScreenModel* MprisPlayer::player() const
{
    return m_player;
}

// Moves the controller connections from the old controller to the new one and restarts the
// position baseline. It schedules an announcement even when the controller is the same, because
// the screen around it may have changed.
void MprisPlayer::follow(PlaybackController* controller)
{
    if (m_followed != controller) {
        // Drops every connection from the old controller to this object, so none has to be
        // remembered singly.
        if (m_followed)
            disconnect(m_followed, nullptr, this, nullptr);
        m_followed = controller;
        if (controller) {
            for (auto signal : {&PlaybackController::stateChanged, &PlaybackController::durationChanged,
                                &PlaybackController::volumeChanged, &PlaybackController::rateChanged})
                connect(controller, signal, this, &MprisPlayer::scheduleAnnounce);
            connect(controller, &PlaybackController::positionChanged, this, &MprisPlayer::onPosition);
        }
        m_lastPosition = controller ? controller->position() : 0;
        m_sinceLastPosition.start();
    }
    scheduleAnnounce();
}

PlaybackController* MprisPlayer::controller() const
{
    // A closed screen's controller is disposed and says nothing more: it counts as none.
    if (!m_player || m_player->isClosed())
        return nullptr;
    return m_player->controller();
}

bool MprisPlayer::isPaused() const
{
    const PlaybackController* c = controller();
    return c && c->phase() == PlaybackPhase::Paused;
}

// Opening and buffering count as playing, so a client shows a pause button and `Pause` works while
// a stream is still loading. Idle, ended and failed all read as stopped.
QString MprisPlayer::playbackStatus() const
{
    const PlaybackController* c = controller();
    if (!c)
        return u"Stopped"_s;
    switch (c->phase()) {
    case PlaybackPhase::Paused:
        return u"Paused"_s;
    case PlaybackPhase::Opening:
    case PlaybackPhase::Buffering:
    case PlaybackPhase::Playing:
        return u"Playing"_s;
    case PlaybackPhase::Idle:
    case PlaybackPhase::Ended:
    case PlaybackPhase::Failed:
        break;
    }
    return u"Stopped"_s;
}

QDBusObjectPath MprisPlayer::trackId() const
{
    const PlaybackController* c = controller();
    if (!c || !m_player->playable())
        return QDBusObjectPath(noTrack);
    const Playable& item = *m_player->playable();
    // Items opened by address have no id of their own; their address stands in.
    const QString key = item.isRemembered() ? item.id() : item.url().toString();
    // Ids and addresses may hold characters that a D-Bus path forbids; a hex digest has only
    // letters and digits. The same item gives the same path each time, which `SetPosition` relies
    // on.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDBusObjectPath(u"/com/talvero/Ondril/track/t"_s + QString::fromLatin1(hash));
}

QVariantMap MprisPlayer::metadata() const
{
    const PlaybackController* c = controller();
    if (!c || !m_player->playable())
        return {{u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(noTrack))}};
    const Playable& item = *m_player->playable();
    QVariantMap map{{u"mpris:trackid"_s, QVariant::fromValue(trackId())}, {u"xesam:title"_s, item.title()}};
    if (item.artwork() && !item.artwork()->isEmpty())
        map.insert(u"mpris:artUrl"_s, *item.artwork());
    // An unknown length is left out instead of sent as 0. A 90,000 ms item is sent as 90,000,000.
    if (c->duration() > 0)
        map.insert(u"mpris:length"_s, qlonglong(c->duration() * usPerMs));
    return map;
}

qlonglong MprisPlayer::position() const
{
    const PlaybackController* c = controller();
    return c ? c->position() * usPerMs : 0;
}

double MprisPlayer::rate() const
{
    const PlaybackController* c = controller();
    return c ? c->rate() : 1.0;
}

void MprisPlayer::setRate(double rate)
{
    PlaybackController* c = controller();
    // MPRIS: a rate of 0 is a pause; others outside the range are ignored.
    if (!c || rate > maximumRate())
        return;
    // With the range 0.25 to 4, a rate of 5 was dropped above, 0 pauses, and 0.1 is raised to 0.25
    // below.
    if (rate <= 0) {
        Pause();
        return;
    }
    c->setRate(std::max(rate, minimumRate()));
}

double MprisPlayer::volume() const
{
    const PlaybackController* c = controller();
    return c ? c->volume() / 100.0 : 1.0;
}

void MprisPlayer::setVolume(double volume)
{
    // MPRIS volume runs from 0 to 1 and the controller's to 100: 0.4 sets 40, and 1.5 is held to
    // 100. Clients hear of it through the controller's volumeChanged.
    if (PlaybackController* c = controller())
        c->setVolume(std::clamp(volume, 0.0, 1.0) * 100.0);
}

bool MprisPlayer::canGoNext() const
{
    return controller() && m_player->canChangeChannel();
}

bool MprisPlayer::canPlay() const
{
    return controller() != nullptr;
}

bool MprisPlayer::canSeek() const
{
    const PlaybackController* c = controller();
    return c && c->isSeekable();
}

void MprisPlayer::Next()
{
    if (canGoNext())
        m_player->next();
}

void MprisPlayer::Previous()
{
    if (canGoPrevious())
        m_player->previous();
}

// The controller offers a toggle, so the status check makes this one-way: pausing twice must not
// start playback again. `Play` guards itself the same way from the other side.
void MprisPlayer::Pause()
{
    const PlaybackController* c = controller();
    if (c && playbackStatus() == u"Playing"_s)
        m_player->controller()->playPause();
}

void MprisPlayer::Play()
{
    if (isPaused())
        m_player->controller()->playPause();
}

void MprisPlayer::PlayPause()
{
    // Does nothing when idle, ended or failed, where there is nothing to toggle.
    if (controller() && (isPaused() || playbackStatus() == u"Playing"_s))
        m_player->controller()->playPause();
}

void MprisPlayer::Stop()
{
    if (!controller())
        return;
    // Kept in a local because the hook may close the screen or change `m_player`; the check after
    // it closes the screen only if the hook left it open.
    PlayerScreenModel* player = m_player;
    if (m_stop)
        m_stop(player);
    if (m_player && !m_player->isClosed())
        m_player->close();
    scheduleAnnounce();
}

void MprisPlayer::Seek(qlonglong offset)
{
    // The offset is signed and relative: -10,000,000 goes back 10,000 ms. Anything under a
    // millisecond is cut off.
    if (canSeek())
        controller()->skip(offset / usPerMs);
}

void MprisPlayer::SetPosition(const QDBusObjectPath& track, qlonglong position)
{
    // Stale requests (for an item no longer playing) and places outside the item are ignored.
    PlaybackController* c = controller();
    // `canSeek` comes first because it also proves `c` is not null before its duration is read.
    // For a 60,000 ms item, 60,000,000 is still accepted and 60,000,001 is not.
    if (!canSeek() || track != trackId() || position < 0 || position > c->duration() * usPerMs)
        return;
    c->seek(position / usPerMs);
}

void MprisPlayer::OpenUri(const QString& uri)
{
    if (m_openUri)
        m_openUri(uri);
}

void MprisPlayer::onPosition()
{
    const PlaybackController* c = controller();
    if (!c)
        return;
    const qint64 now = c->position();
    // Reads the time since the last report and restarts the clock in one step.
    const qint64 elapsed = m_sinceLastPosition.isValid() ? m_sinceLastPosition.restart() : 0;
    const qint64 expected =
        m_lastPosition + (playbackStatus() == u"Playing"_s ? qint64(double(elapsed) * c->rate()) : 0);
    // From 10,000 ms, 1,000 ms later at rate 2, 12,000 is expected with 2,000 of slack: 13,500
    // passes as playback, 30,000 is a seek. While paused no movement is expected. A last position
    // of 0 never counts as a jump.
    const bool jumped = m_lastPosition > 0 && std::abs(now - expected) > seekSlackMs + elapsed / 2;
    m_lastPosition = now;
    if (jumped)
        Q_EMIT Seeked(now * usPerMs);
}

// The keys go out on the bus as they are, so they must match the Q_PROPERTY names exactly. A new
// property that can change needs an entry here, or clients are not told. Position is left out
// since MPRIS does not announce it this way.
QVariantMap MprisPlayer::snapshot() const
{
    return {
        {u"PlaybackStatus"_s, playbackStatus()},
        {u"Metadata"_s, metadata()},
        {u"Rate"_s, rate()},
        {u"Volume"_s, volume()},
        {u"CanGoNext"_s, canGoNext()},
        {u"CanGoPrevious"_s, canGoPrevious()},
        {u"CanPlay"_s, canPlay()},
        {u"CanPause"_s, canPause()},
        {u"CanSeek"_s, canSeek()},
    };
}

void MprisPlayer::scheduleAnnounce()
{
    m_announceTimer.start();
}

void MprisPlayer::announce()
{
    const QVariantMap now = snapshot();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    // Stored before sending, so a nested call compares against the current state.
    m_announced = now;
    if (!changed.isEmpty() && m_announce)
        m_announce(changed);
}
