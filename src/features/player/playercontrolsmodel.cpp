/*
 * Turns the playback controller's state into values the player's controls bind to, and turns keys,
 * taps, slider moves and menu picks into controller commands or request signals. The controller's
 * single changed signal enters onControllerChanged(), which compares a snapshot with the previous
 * one and emits narrower signals. Visibility goes through setShown(), which also starts and stops
 * the hide timer. Menus are lists of maps whose action and value come back through choose().
 * Without a controller, getters fall back to defaults and playback commands do nothing.
 */
#include "playercontrolsmodel.h"

#include "playbacktime.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Neighbouring steps are at least 0.09 apart, far more than the 0.005 tolerance used for the
// ticks, so a zoom ticks at most one entry.
const QList<double> zoomSteps{1.0, 1.1, 1.19, 1.33, 1.5};
const QList<double> speedSteps{0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

QVariantMap keyed(const QString& key, const QVariantMap& values = {})
{
    return {{u"key"_s, key}, {u"values"_s, values}};
}

QVariantMap plain(const QString& text)
{
    return {{u"text"_s, text}};
}

} // namespace

PlayerControlsModel::PlayerControlsModel(QObject* parent) : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(defaultHideDelay);
    connect(&m_hideTimer, &QTimer::timeout, this, &PlayerControlsModel::onHideTimer);
    // Visible at start, so the timer runs from the start.
    m_hideTimer.start();
}

void PlayerControlsModel::setController(PlaybackController* controller)
{
    if (m_controller == controller)
        return;
    // Drops just the link to the previous controller. Before the first controller the handle is
    // empty and this does nothing.
    disconnect(m_controllerConnection);
    m_controller = controller;
    if (controller)
        m_controllerConnection =
            connect(controller, &PlaybackController::changed, this, &PlayerControlsModel::onControllerChanged);
    // Forgets the old controller's snapshot, so the new one is compared with the defaults. Their
    // volume of -1 and zoom of 0 make any ordinary state count as changed.
    m_seen = {};
    Q_EMIT controllerChanged();
    onControllerChanged();
}

void PlayerControlsModel::setFullscreen(QObject* fullscreen)
{
    if (m_fullscreen == fullscreen)
        return;
    m_fullscreen = fullscreen;
    Q_EMIT fullscreenChanged();
}

void PlayerControlsModel::setCanStep(bool canStep)
{
    if (m_canStep == canStep)
        return;
    m_canStep = canStep;
    Q_EMIT canStepChanged();
}

void PlayerControlsModel::setHideDelay(int ms)
{
    if (ms == m_hideTimer.interval())
        return;
    m_hideTimer.setInterval(ms);
    // A running countdown starts over with the new delay; a stopped one stays stopped, so changing
    // the delay cannot hide controls that are meant to stay.
    if (m_hideTimer.isActive())
        m_hideTimer.start();
    Q_EMIT hideDelayChanged();
}

// Runs on each change the controller reports, position ticks included. Position signals go out
// every time, the others just when a value they cover differs from the last snapshot. A new
// property that depends on the controller needs its value in Seen and in the matching comparison,
// or its binding goes stale.
void PlayerControlsModel::onControllerChanged()
{
    Q_EMIT positionChanged();
    Seen seen;
    if (m_controller) {
        seen.phase = m_controller->phase();
        seen.seekable = m_controller->isSeekable();
        seen.reconnecting = m_controller->isReconnecting();
        seen.attempts = m_controller->reconnectAttempts();
        seen.volume = m_controller->volume();
        seen.zoom = m_controller->zoom();
        seen.rate = m_controller->rate();
        seen.fit = m_controller->fit();
        seen.stats = m_controller->stats();
        seen.audio = m_controller->audioTracks()->rowCount();
        seen.subtitles = m_controller->subtitleTracks()->rowCount();
        seen.audioId = m_controller->engine()->selectedAudioTrack().id;
        seen.subtitleId = m_controller->engine()->selectedSubtitleTrack().id;
    }
    // The new snapshot is in place before the signals below, so a slot that leads back here
    // compares with current values and does not announce the same change twice.
    const Seen before = std::exchange(m_seen, seen);
    if (before.phase != seen.phase || before.seekable != seen.seekable || before.reconnecting != seen.reconnecting ||
        before.attempts != seen.attempts || before.volume != seen.volume || before.zoom != seen.zoom ||
        before.rate != seen.rate || before.fit != seen.fit) {
        Q_EMIT stateChanged();
        Q_EMIT optionsChanged();
    }
    if (before.stats != seen.stats)
        Q_EMIT statsChanged();
    if (before.audio != seen.audio || before.subtitles != seen.subtitles || before.audioId != seen.audioId ||
        before.subtitleId != seen.subtitleId)
        Q_EMIT tracksChanged();
}

qint64 PlayerControlsModel::shownPosition() const
{
    if (m_dragPosition)
        return qint64(std::llround(*m_dragPosition));
    return m_controller ? m_controller->position() : 0;
}

QString PlayerControlsModel::positionText() const
{
    return PlaybackTime::format(shownPosition());
}

QString PlayerControlsModel::durationText() const
{
    return PlaybackTime::format(m_controller ? m_controller->duration() : 0);
}

double PlayerControlsModel::sliderMax() const
{
    // At least 1, so the slider has a real range while the duration is 0, and the clamps against
    // it have a lower bound below the upper.
    return double(std::max<qint64>(1, m_controller ? m_controller->duration() : 0));
}

double PlayerControlsModel::sliderValue() const
{
    return std::clamp(double(shownPosition()), 0.0, sliderMax());
}

bool PlayerControlsModel::isPlaying() const
{
    return m_controller && m_controller->phase() == PlaybackPhase::playing;
}

bool PlayerControlsModel::showsSpinner() const
{
    return m_controller &&
           (m_controller->phase() == PlaybackPhase::opening || m_controller->phase() == PlaybackPhase::buffering);
}

// A live item counts as on air once its position has moved past 0, which is why this is announced
// with the position and not with the state.
bool PlayerControlsModel::showsOnAir() const
{
    return m_controller && m_controller->playable() && m_controller->playable()->isLive() &&
           m_controller->position() > 0;
}

bool PlayerControlsModel::showsAudioTracks() const
{
    // The lists start with "auto" and "no": four entries mean two real tracks.
    return m_controller && m_controller->audioTracks()->rowCount() > 3;
}

bool PlayerControlsModel::showsSubtitleTracks() const
{
    return m_controller && m_controller->subtitleTracks()->rowCount() > 3;
}

QVariantList PlayerControlsModel::infoRows() const
{
    // This test also covers the controller, so both pointers can be followed below.
    if (!hasStats())
        return {};
    const PlaybackStats& stats = *m_controller->stats();
    // Adds the label to the value's own map, so a row holds label with text, or label with key and
    // values.
    const auto row = [](const QString& label, const QVariantMap& value) {
        QVariantMap r = value;
        r.insert(u"label"_s, label);
        return QVariant(r);
    };
    QVariantList rows;
    rows.append(row(u"player.resolution"_s, plain(stats.resolutionLabel())));
    rows.append(row(u"player.codec"_s, stats.videoFormat && !stats.videoFormat->isEmpty()
                                           ? plain(*stats.videoFormat)
                                           : keyed(u"player.unknown"_s)));
    // hwdec is read just on the hardware branch, so isHardwareDecoded() has to imply that it holds
    // a value.
    rows.append(row(u"player.decoder"_s, stats.isHardwareDecoded()
                                             ? keyed(u"player.hardware"_s, {{u"name"_s, *stats.hwdec}})
                                             : keyed(u"player.software"_s)));
    // Left out when unknown. The rate is rounded to a whole number: 23.976 shows as 24 fps.
    if (stats.fps)
        rows.append(row(u"player.frameRate"_s, plain(QString::number(*stats.fps, 'f', 0) + u" fps"_s)));
    if (stats.droppedFrames)
        rows.append(row(u"player.dropped"_s, plain(QString::number(*stats.droppedFrames))));
    return rows;
}

QVariantMap PlayerControlsModel::strugglingValues() const
{
    return {{u"resolution"_s, hasStats() ? m_controller->stats()->resolutionLabel() : QString()}};
}

namespace {

QVariantMap heading(const QString& key)
{
    return {{u"type"_s, u"heading"_s}, {u"label"_s, keyed(key)}};
}

QVariantMap divider()
{
    return {{u"type"_s, u"divider"_s}};
}

// The action and value are what choose() expects back when the entry is picked.
QVariantMap item(const QVariantMap& label, bool checked, const QString& action, const QVariant& value)
{
    return {{u"type"_s, u"item"_s}, {u"label"_s, label}, {u"checked"_s, checked}, {u"action"_s, action},
            {u"value"_s, value}};
}

} // namespace

QVariantList PlayerControlsModel::optionsEntries() const
{
    QVariantList entries{heading(u"player.aspectRatio"_s)};
    const QString fitKeys[] = {u"player.aspectFit"_s, u"player.aspectFill"_s, u"player.aspectStretch"_s};
    // The loop index is both the tick test and the value sent back, so the keys above must stay in
    // VideoFit order: fit, fill, stretch.
    for (int fit = 0; fit < 3; ++fit)
        entries.append(item(keyed(fitKeys[fit]), fitIndex() == fit, u"fit"_s, fit));
    entries.append(divider());
    entries.append(heading(u"player.zoom"_s));
    // Compared with a tolerance because zooms are doubles. A zoom between the steps, such as 1.25,
    // ticks nothing.
    for (double zoom : zoomSteps)
        entries.append(item(zoomLabel(zoom), std::abs(this->zoom() - zoom) < 0.005, u"zoom"_s, zoom));
    // Uses the answer noted when the menu was opened, not the current one, so the speed section
    // does not come or go under an open menu.
    if (m_speedOffered) {
        entries.append(divider());
        entries.append(heading(u"player.speed"_s));
        for (double speed : speedSteps)
            entries.append(item(plain(speedLabel(speed)), std::abs(rate() - speed) < 0.01, u"speed"_s, speed));
    }
    return entries;
}

QVariantList PlayerControlsModel::trackEntries() const
{
    QVariantList entries;
    if (!m_controller)
        return entries;
    // Appends one titled section to entries. The tick compares track ids, while the value sent
    // back is the row, which choose() looks up in the same track list.
    const auto section = [&](const QString& headingKey, const MediaTrackModel& tracks, const QString& selected,
                             const QString& action) {
        entries.append(heading(headingKey));
        for (int row = 0; row < tracks.rowCount(); ++row) {
            const MediaTrack& track = tracks.tracks().at(row);
            entries.append(item(trackLabel(track.id, track.title, track.language), track.id == selected, action, row));
        }
    };
    if (showsAudioTracks())
        section(u"player.audio"_s, *m_controller->audioTracks(), m_controller->engine()->selectedAudioTrack().id,
                u"audio"_s);
    if (showsSubtitleTracks()) {
        // The divider separates two sections, so it is left out when the subtitles come first.
        if (!entries.isEmpty())
            entries.append(divider());
        section(u"player.subtitles"_s, *m_controller->subtitleTracks(),
                m_controller->engine()->selectedSubtitleTrack().id, u"subtitle"_s);
    }
    return entries;
}

// Runs a menu entry by its action name. The value is an index for fit, a factor for zoom and
// speed, and a row of the track list for audio and subtitle. An unknown action does nothing.
void PlayerControlsModel::choose(const QString& action, const QVariant& value)
{
    if (!m_controller)
        return;
    if (action == u"fit"_s)
        setFitIndex(value.toInt());
    else if (action == u"zoom"_s)
        m_controller->setZoom(value.toDouble());
    else if (action == u"speed"_s)
        m_controller->setRate(value.toDouble());
    else if (action == u"audio"_s)
        m_controller->selectAudioTrack(m_controller->audioTracks()->at(value.toInt()));
    else if (action == u"subtitle"_s)
        m_controller->selectSubtitleTrack(m_controller->subtitleTracks()->at(value.toInt()));
}

void PlayerControlsModel::setShown(bool shown)
{
    // Comes before the equality test on purpose: showing controls that already show must still
    // restart the countdown. Hiding stops it, so no late timeout follows.
    if (shown)
        m_hideTimer.start();
    else
        m_hideTimer.stop();
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

void PlayerControlsModel::show()
{
    setShown(true);
}

void PlayerControlsModel::tap()
{
    setShown(!m_shown);
}

void PlayerControlsModel::doubleTap()
{
    toggleFullscreen();
}

void PlayerControlsModel::onHideTimer()
{
    // Paused, buffering or failed: they stay until the next show or tap.
    if (isPlaying())
        setShown(false);
}

void PlayerControlsModel::toggleStats()
{
    m_showStats = !m_showStats;
    Q_EMIT showStatsChanged();
}

// The window mode is a plain QObject here, so its property and methods are reached by name;
// renaming them there would break this without a compile error.
bool PlayerControlsModel::fullscreenOn() const
{
    return m_fullscreen && m_fullscreen->property("isOn").toBool();
}

void PlayerControlsModel::toggleFullscreen()
{
    if (m_fullscreen)
        QMetaObject::invokeMethod(m_fullscreen, "toggle");
}

bool PlayerControlsModel::handleKey(int key, bool autoRepeat)
{
    // Returns before show(), so holding a key down neither repeats its command nor keeps
    // restarting the hide timer.
    if (autoRepeat)
        return false;
    // This first switch only sorts out the keys that are handled. A key added to the second switch
    // must be listed here as well, or it ends in the default branch and never reaches its command.
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_Right:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_ChannelUp:
    case Qt::Key_PageDown:
    case Qt::Key_ChannelDown:
    case Qt::Key_F11:
    case Qt::Key_Escape:
        break;
    default:
        // Every key press shows the controls, even one passed on.
        show();
        return false;
    }
    show();
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause:
        playPause();
        break;
    case Qt::Key_Right:
        skip(skipStep);
        break;
    case Qt::Key_Left:
        skip(-skipStep);
        break;
    case Qt::Key_Up:
        setVolume(volume() + volumeStep);
        break;
    case Qt::Key_Down:
        setVolume(volume() - volumeStep);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_ChannelUp:
        // Without stepping the key does nothing more, yet it still counts as handled and is not
        // passed on.
        if (m_canStep)
            Q_EMIT previousRequested();
        break;
    case Qt::Key_PageDown:
    case Qt::Key_ChannelDown:
        if (m_canStep)
            Q_EMIT nextRequested();
        break;
    case Qt::Key_F11:
        toggleFullscreen();
        break;
    case Qt::Key_Escape:
        // Escape works in two stages: it leaves full screen first, and only a press outside full
        // screen asks to go back.
        if (fullscreenOn())
            QMetaObject::invokeMethod(m_fullscreen, "set", Q_ARG(bool, false));
        else
            Q_EMIT backRequested();
        break;
    }
    return true;
}

void PlayerControlsModel::playPause()
{
    if (m_controller)
        m_controller->playPause();
}

void PlayerControlsModel::skip(qint64 offsetMs)
{
    // The controller ignores it for items that cannot seek (live).
    if (m_controller)
        m_controller->skip(offsetMs);
}

void PlayerControlsModel::setVolume(double level)
{
    if (m_controller)
        m_controller->setVolume(level);
}

void PlayerControlsModel::setZoom(double zoom)
{
    if (m_controller)
        m_controller->setZoom(zoom);
}

void PlayerControlsModel::setRate(double rate)
{
    if (m_controller)
        m_controller->setRate(rate);
}

void PlayerControlsModel::setFitIndex(int index)
{
    // Checked before the cast, so a number outside 0 to 2 never becomes a VideoFit.
    if (m_controller && index >= 0 && index <= int(VideoFit::stretch))
        m_controller->setFit(VideoFit(index));
}

void PlayerControlsModel::dragTo(double value)
{
    // Moves just the shown time. While this value is set, shownPosition() prefers it, so position
    // ticks cannot pull the handle away from the pointer.
    m_dragPosition = std::clamp(value, 0.0, sliderMax());
    Q_EMIT positionChanged();
}

void PlayerControlsModel::release(double value)
{
    // The drag ends before the seek, so whatever the seek announces already shows the controller's
    // position again.
    m_dragPosition.reset();
    // Held within the slider's range: with a duration of 60000, a release at 61000 seeks to 60000.
    if (m_controller)
        m_controller->seek(qint64(std::llround(std::clamp(value, 0.0, sliderMax()))));
    Q_EMIT positionChanged();
    show();
}

// Notes whether the item can seek at this moment and rebuilds the entries just when that answer
// differs from the last one.
void PlayerControlsModel::noteOptionsOpened()
{
    const bool offered = isSeekable();
    if (offered == m_speedOffered)
        return;
    m_speedOffered = offered;
    Q_EMIT speedOfferedChanged();
    Q_EMIT optionsChanged();
}

QString PlayerControlsModel::formatTime(qint64 ms)
{
    return PlaybackTime::format(ms);
}

// Picks the first label that says something: the trimmed title, then the language in capitals (eng
// becomes ENG), then a text key. The ids auto and no get their own keys; other ids are passed as a
// value for the general one.
QVariantMap PlayerControlsModel::trackLabel(const QString& id, const QString& title, const QString& language)
{
    if (const QString t = title.trimmed(); !t.isEmpty())
        return plain(t);
    if (const QString l = language.trimmed(); !l.isEmpty())
        return plain(l.toUpper());
    if (id == u"auto"_s)
        return keyed(u"player.trackAuto"_s);
    if (id == u"no"_s)
        return keyed(u"player.subtitlesOff"_s);
    return keyed(u"player.track"_s, {{u"id"_s, id}});
}

QVariantMap PlayerControlsModel::zoomLabel(double zoom)
{
    if (std::abs(zoom - 1.0) < 0.005)
        return keyed(u"player.zoomOff"_s);
    // Rounded, not cut off, because the doubles are inexact: 1.19 - 1.0 times 100 falls just below
    // 19 and would otherwise read +18%.
    return plain(u"+"_s + QString::number(std::lround((zoom - 1.0) * 100)) + u"%"_s);
}

QString PlayerControlsModel::speedLabel(double rate)
{
    if (rate == 1.0)
        return u"1x"_s;
    // 0.5x, 0.75x, 1.25x, 1.5x, 2.0x: at least one decimal.
    QString number = QString::number(rate, 'f', 2);
    // Drops trailing zeros but stops at one decimal: 1.50 becomes 1.5, 2.00 becomes 2.0, and 0.75
    // stays as it is.
    while (number.endsWith(u'0') && !number.endsWith(u".0"_s))
        number.chop(1);
    return number + u'x';
}

