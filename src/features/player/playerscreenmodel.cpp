/*
 * Runs one playback from its inputs to its end. Session, item and channel list are set first;
 * start() then locks the item and the list, creates the controller, applies a stored resume point
 * and loads. From there the controller's changed signal drives the warning and failure signals,
 * while step() swaps the item and loads it into the same controller. The started and closed flags
 * are set once and never cleared, so an object serves a single run.
 */
#include "playerscreenmodel.h"

#include "core/log.h"
#include "core/zone.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/userdatarepository.h"
#include "state/session.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace {

std::optional<PlayerScreenModel::EngineSetup>& engineSetup()
{
    // Built on first use and shared by every model in the process; start() reads it, so a change
    // affects only controllers created later.
    static std::optional<PlayerScreenModel::EngineSetup> setup;
    return setup;
}

} // namespace

void PlayerScreenModel::setEngineSetupForTests(std::optional<EngineSetup> setup)
{
    engineSetup() = std::move(setup);
}

PlayerScreenModel::PlayerScreenModel(QObject* parent) : QObject(parent)
{
    m_resumeTimer.setInterval(resumeSaveInterval);
    connect(&m_resumeTimer, &QTimer::timeout, this, &PlayerScreenModel::saveResume);
}

PlayerScreenModel::~PlayerScreenModel()
{
    // Does nothing if the screen was closed before. The controller is a child, which QObject
    // deletes only after this body, so close() can still use it here.
    close();
}

void PlayerScreenModel::setSession(Session* session)
{
    if (m_session == session)
        return;
    // start() is what connects to Session::changed, so the session has to be set before it for
    // settings and favourites to be followed.
    m_session = session;
    Q_EMIT inputsChanged();
}

QVariant PlayerScreenModel::playableValue() const
{
    return m_playable ? QVariant::fromValue(*m_playable) : QVariant();
}

void PlayerScreenModel::setPlayable(const QVariant& playable)
{
    // An input: the screen's own item changes only by stepping.
    if (m_started)
        return;
    m_playable = Playable::fromVariant(playable);
    Q_EMIT playableChanged();
}

QVariant PlayerScreenModel::channelsValue() const
{
    return m_channels ? QVariant::fromValue(*m_channels) : QVariant();
}

void PlayerScreenModel::setChannels(const QVariant& channels)
{
    if (m_started)
        return;
    m_channels = ChannelSequence::fromVariant(channels);
    Q_EMIT inputsChanged();
    // canChangeChannel depends on the list but is announced through playableChanged, so both
    // signals are needed.
    Q_EMIT playableChanged();
}

void PlayerScreenModel::setChannelIndex(int index)
{
    if (m_started || index == m_channelIndex)
        return;
    // Every negative index is stored as -1, the one value that means no place in the list.
    m_channelIndex = index < 0 ? -1 : index;
    Q_EMIT playableChanged();
}

void PlayerScreenModel::setFullscreen(QObject* fullscreen)
{
    if (m_fullscreen == fullscreen)
        return;
    m_fullscreen = fullscreen;
    Q_EMIT inputsChanged();
}

bool PlayerScreenModel::isReady() const
{
    return m_session && m_session->phase() == Session::Phase::Ready;
}

UserDataRepository* PlayerScreenModel::userData() const
{
    // Points at the session's own repository, and is null until the session is ready. Callers ask
    // again at each use instead of keeping the pointer.
    return isReady() ? &m_session->userData() : nullptr;
}

QString PlayerScreenModel::title() const
{
    return m_playable ? m_playable->title() : QString();
}

QString PlayerScreenModel::subtitle() const
{
    return m_playable ? m_playable->subtitle().value_or(QString()) : QString();
}

bool PlayerScreenModel::isLive() const
{
    return m_playable && m_playable->isLive();
}

bool PlayerScreenModel::canChangeChannel() const
{
    // With a single channel the wrap-around would only reload the same one, hence the minimum of
    // two.
    return m_channels && m_channels->size() >= 2 && m_channelIndex >= 0 && isLive();
}

bool PlayerScreenModel::hasFavourite() const
{
    return m_playable && m_playable->channel();
}

bool PlayerScreenModel::isFavourite() const
{
    const UserDataRepository* data = userData();
    return hasFavourite() && data && data->isFavourite(MediaKind::live, m_playable->channel()->streamId);
}

QString PlayerScreenModel::warningKey() const
{
    if (!m_controller || !m_controller->warning())
        return {};
    switch (*m_controller->warning()) {
    case PlaybackWarning::AudioOnly:
        return u"player.warning.audioOnly"_s;
    case PlaybackWarning::SoftwareDecoding:
        return u"player.softwareWarning"_s;
    }
    return {};
}

QVariantMap PlayerScreenModel::warningValues() const
{
    if (!m_controller || m_controller->warning() != PlaybackWarning::SoftwareDecoding)
        return {};
    // Stats can still be missing when the warning appears; the resolution is then an empty string
    // until a later change of the controller fills it.
    const auto& stats = m_controller->stats();
    return {{u"resolution"_s, stats ? stats->resolutionLabel() : QString()}};
}

bool PlayerScreenModel::showsFailure() const
{
    // Both conditions are required because failureValue() dereferences the failure on the strength
    // of this result.
    return m_controller && m_controller->phase() == PlaybackPhase::Failed && m_controller->failure();
}

QVariant PlayerScreenModel::failureValue() const
{
    return showsFailure() ? QVariant::fromValue(*m_controller->failure()) : QVariant();
}

Playable PlayerScreenModel::resolved(const Playable& playable, const UserDataRepository* data)
{
    if (playable.isLive() || playable.resumeFrom() || !data)
        return playable;
    // Looked up by the same id that saveResume() stores under; the two must stay in step or saved
    // points are never found.
    const std::optional<ResumePoint> point = data->resumeFor(playable.id());
    if (!point || !point->isResumable())
        return playable;
    return playable.withResumeFrom(point->position);
}

MediaSnapshot PlayerScreenModel::snapshotOf(const Playable& playable)
{
    std::optional<QString> streamId;
    std::optional<QString> ext;
    if (!playable.isLive()) {
        // Takes the stream id and extension from the last path segment: "/movie/812.mkv" gives
        // "812" and "mkv", and "a.b.mkv" gives "a.b" and "mkv". A segment with no dot (-1) or only
        // a leading one (0) leaves both unset.
        const QString segment = playable.url().path().section(u'/', -1);
        const qsizetype dot = segment.lastIndexOf(u'.');
        if (dot > 0) {
            streamId = segment.left(dot);
            ext = segment.mid(dot + 1);
        }
    }
    MediaSnapshot snapshot;
    // The order matters: a series id wins over the episode's own stream id, so all episodes of a
    // series share one snapshot id, while streamId below still names the episode.
    if (playable.seriesId())
        snapshot.id = *playable.seriesId();
    else if (playable.channel())
        snapshot.id = playable.channel()->streamId;
    else if (streamId)
        snapshot.id = *streamId;
    else
        snapshot.id = playable.id();
    snapshot.kind = playable.kind();
    snapshot.title = playable.title();
    snapshot.subtitle = playable.subtitle();
    snapshot.poster = playable.artwork();
    snapshot.streamId = streamId;
    snapshot.ext = ext;
    return snapshot;
}

void PlayerScreenModel::start()
{
    // Without an item the started flag stays false, so start() can be called again once one is
    // set. After close() it does nothing.
    if (m_started || m_closed || !m_playable)
        return;
    m_started = true;
    const AppSettings settings = m_session ? m_session->settings() : AppSettings{};

    if (const auto& setup = engineSetup())
        m_controller = new PlaybackController(settings, setup->makeEngine(), setup->timing, this);
    else
        m_controller = new PlaybackController(settings, this);
    // The connections are kept so that close() can cut exactly these before it disposes the
    // controller.
    m_listening = {
        connect(m_controller, &PlaybackController::changed, this, &PlayerScreenModel::onControllerChanged),
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state != Qt::ApplicationActive)
                        saveResume();
                }),
    };
    if (m_session)
        m_listening.append(connect(m_session, &Session::changed, this, &PlayerScreenModel::onSessionChanged));
    if (m_subtitles.update(settings))
        Q_EMIT subtitleStyleChanged();
    Q_EMIT controllerChanged();

    // Has to come before load(), which receives the start position as part of the item.
    m_playable = resolved(*m_playable, userData());
    Q_EMIT playableChanged();
    notePlaying();
    runDetached(m_controller->load(*m_playable));
    // Recorded without waiting for the load to finish; onControllerChanged() records once more
    // when the position has moved past zero.
    remember(*m_playable);
    // Checked once is enough: step() works only from a live item and only ever produces another
    // live one.
    if (!m_playable->isLive())
        m_resumeTimer.start();
}

void PlayerScreenModel::notePlaying() const
{
    // Where a channel sits in the list it was opened from says what Page Up and Down will reach.
    const QString place = m_channels && m_channelIndex >= 0 && isLive()
                              ? u", channel %1 of %2"_s.arg(m_channelIndex + 1).arg(m_channels->size())
                              : QString();
    // The logged place counts from one: index 4 in a list of 120 reads "channel 5 of 120".
    log().info(u"player"_s, u"playing \""_s + m_playable->title() + u"\""_s + place);
}

void PlayerScreenModel::remember(const Playable& playable)
{
    if (!playable.isRemembered())
        return;
    if (UserDataRepository* data = userData())
        data->remember(snapshotOf(playable), playable.id());
}

void PlayerScreenModel::onControllerChanged()
{
    if (!m_remembered && m_controller->position() > 0 && m_controller->playable()) {
        // The second time with what actually plays, which may be the alternate address.
        m_remembered = true;
        remember(*m_controller->playable());
    }
    const QString key = warningKey();
    const QVariantMap values = warningValues();
    // The values are compared as well as the key, because the resolution can change while the
    // software decoding warning stays the same.
    if (key != m_warningKey || values != m_warningValues) {
        m_warningKey = key;
        m_warningValues = values;
        Q_EMIT warningChanged();
    }
    if (showsFailure() != m_showsFailure) {
        m_showsFailure = showsFailure();
        Q_EMIT failureChanged();
    }
}

void PlayerScreenModel::onSessionChanged()
{
    if (!m_session)
        return;
    if (m_subtitles.update(m_session->settings()))
        Q_EMIT subtitleStyleChanged();
    // Sent at every session change without comparing, since isFavourite depends on the session's
    // phase as well as on its user data.
    Q_EMIT favouriteChanged();
}

void PlayerScreenModel::saveResume()
{
    if (!m_controller || !m_playable || m_playable->isLive() || !m_playable->isRemembered())
        return;
    const qint64 position = m_controller->position();
    const qint64 duration = m_controller->duration();
    // Before playback has a position and a duration there is nothing worth storing; returning here
    // keeps a close during loading from replacing an earlier point with zero.
    if (position <= 0 || duration <= 0)
        return;
    if (UserDataRepository* data = userData())
        data->saveResume(m_playable->id(), m_playable->title(), std::chrono::milliseconds(position),
                         std::chrono::milliseconds(duration));
}

void PlayerScreenModel::step(int delta)
{
    if (!m_started || m_closed || !canChangeChannel() || !isReady())
        return;
    const int count = m_channels->size();
    // The remainder of a negative number is negative in C++, so count is added before the second
    // one. With 5 channels, going back from index 0 gives -1, then 4; going on from 4 gives 5 % 5
    // = 0.
    const int index = ((m_channelIndex + delta) % count + count) % count;
    saveResume();
    const Channel& channel = m_channels->at(index);
    m_session->userData().noteChannelWatched(channel.streamId);
    const CatalogRepository& catalog = m_session->catalog();
    m_channelIndex = index;
    m_playable = Playable::liveChannel(channel, catalog.client(), catalog.profile().format);
    // Index and item are both replaced before this signal, so bindings that read the two see a
    // matching pair.
    Q_EMIT playableChanged();
    // isFavourite has its own notify signal, and its answer may differ for the new channel.
    Q_EMIT favouriteChanged();
    // Cleared so that the new channel also gets its second record once it plays.
    m_remembered = false;
    remember(*m_playable);
    notePlaying();
    // Not awaited: a newer step supersedes this open at its next wait.
    runDetached(m_controller->load(*m_playable));
}

void PlayerScreenModel::toggleFavourite()
{
    UserDataRepository* data = userData();
    if (!hasFavourite() || !data)
        return;
    data->toggleFavourite(MediaKind::live, m_playable->channel()->streamId);
    Q_EMIT favouriteChanged();
}

void PlayerScreenModel::retry()
{
    if (m_controller && !m_closed)
        m_controller->retryNow();
}

void PlayerScreenModel::setFullscreenOff()
{
    // The object is reached only by property and method name, so renaming either in QML breaks
    // this without a build error. A missing property reads as false.
    if (m_fullscreen && m_fullscreen->property("isOn").toBool())
        QMetaObject::invokeMethod(m_fullscreen, "set", Q_ARG(bool, false));
}

void PlayerScreenModel::close()
{
    if (m_closed)
        return;
    // Set first, so that anything called back during the steps below finds the screen closed: a
    // nested close(), step() or retry() returns at once. It also blocks a start() that comes
    // afterwards.
    m_closed = true;
    for (const QMetaObject::Connection& connection : std::as_const(m_listening))
        disconnect(connection);
    m_listening.clear();
    m_resumeTimer.stop();
    // Needs the controller's position and duration, so it runs before dispose().
    saveResume();
    // Kept (disposed, silent) so bindings that read it until the page is gone stay valid.
    if (m_controller)
        m_controller->dispose();
    setFullscreenOff();
}
