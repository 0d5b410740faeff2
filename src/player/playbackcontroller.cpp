/*
 * Drives one media engine through the life of a playable: open, play, recover, end or fail. load
 * resets the state and starts open, a coroutine that sends the settings, opens the address and
 * then starts the watchdog. Engine signals move the phase, and errors, stalls and dropped live
 * connections lead to the alternate address, a delayed reconnect or a final failure. Each new open
 * raises m_generation, so an older one still waiting stops at its next check. Views learn of
 * changes through notify, and after dispose the commands do nothing.
 */
#include "player/playbackcontroller.h"

#include "core/log.h"
#include "core/zone.h"
#include "player/mpvengine.h"
#include "player/playbackfailures.h"

#include <QElapsedTimer>
#include <QPointer>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace {

const QString tag = u"player"_s;

QString wholeSeconds(std::chrono::milliseconds duration)
{
    // Integer division drops the rest: 1999 ms reads "1s".
    return QString::number(duration.count() / 1000) + u's';
}

// Each stream the media engine opens leaves the last one's buffers free inside the heap, between
// blocks still in use; with the heap on 2 MB pages, a live channel reconnecting every half minute
// held 10-16 MB more after ten minutes than after one. Handing the free pages back once a stream
// plays keeps it flat. At most once a minute: the walk over the heap takes a few milliseconds.
void releaseFreedMemory()
{
#if defined(__GLIBC__)
    // Shared by every controller in the process. It is invalid until the first call, so that call
    // always trims.
    static QElapsedTimer since;
    if (since.isValid() && since.elapsed() < 60000)
        return;
    since.start();
    malloc_trim(0);
#endif
}

} // namespace

PlaybackController::PlaybackController(AppSettings settings, QObject* parent)
    : PlaybackController(std::move(settings), new MpvEngine(), Timing{}, parent)
{
}

PlaybackController::PlaybackController(AppSettings settings, MediaEngine* engine, Timing timing,
                                       QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_engine(engine), m_timing(timing),
      m_watchdog(timing.watchdog,
                 [this] {
                     // Waiting for data must end too: a stream that stops sending leaves the
                     // engine buffering.
                     return StallWatchdog::Sample{m_position, m_phase == PlaybackPhase::Playing ||
                                                                  m_phase == PlaybackPhase::Buffering};
                 }),
      m_policy(m_settings.decodeMode, engine, timing.statistics, [this] { return m_position; })
{
    // Parenting hands the engine to this object, which deletes it along with its other children.
    m_engine->setParent(this);
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(m_timing.errorSettling);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_watchdog, &StallWatchdog::advanced, this, &PlaybackController::onAdvanced);
    connect(&m_watchdog, &StallWatchdog::stalled, this, &PlaybackController::onStalled);
    connect(&m_policy, &DecodingPolicy::readingTaken, this, [this] { notify(Stats); });
    connect(&m_policy, &DecodingPolicy::warningRaised, this, &PlaybackController::raiseWarning);
    connect(&m_policy, &DecodingPolicy::reopenNeeded, this, &PlaybackController::reopenInSoftware);
    connect(&m_settleTimer, &QTimer::timeout, this, &PlaybackController::settleError);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &PlaybackController::reopen);
    subscribe();
    // The signal reports only later changes, so the models are filled once from what the engine
    // has now.
    onTracks();
}

PlaybackController::~PlaybackController()
{
    dispose();
}

void PlaybackController::subscribe()
{
    MediaEngine* e = m_engine;
    // The connections are kept so that dispose can cut exactly these.
    m_subscriptions = {
        connect(e, &MediaEngine::positionChanged, this, &PlaybackController::onPosition),
        connect(e, &MediaEngine::durationChanged, this, &PlaybackController::onDuration),
        connect(e, &MediaEngine::bufferChanged, this, &PlaybackController::onBuffer),
        connect(e, &MediaEngine::bufferingChanged, this, &PlaybackController::onBuffering),
        connect(e, &MediaEngine::playingChanged, this, &PlaybackController::onPlaying),
        connect(e, &MediaEngine::completedChanged, this, &PlaybackController::onCompleted),
        connect(e, &MediaEngine::errorOccurred, this, &PlaybackController::onError),
        connect(e, &MediaEngine::tracksChanged, this, &PlaybackController::onTracks),
    };
}

// The argument is a set of flags, so one call can report several changes. The general changed
// signal follows in every case, after the specific ones, and callers must update their fields
// before calling.
void PlaybackController::notify(int changes)
{
    if (changes & State)
        Q_EMIT stateChanged();
    if (changes & Position)
        Q_EMIT positionChanged();
    if (changes & Duration)
        Q_EMIT durationChanged();
    if (changes & Buffered)
        Q_EMIT bufferedChanged();
    if (changes & Volume)
        Q_EMIT volumeChanged();
    if (changes & Rate)
        Q_EMIT rateChanged();
    if (changes & Fit)
        Q_EMIT fitChanged();
    if (changes & Zoom)
        Q_EMIT zoomChanged();
    if (changes & Stats)
        Q_EMIT statsChanged();
    Q_EMIT changed();
}

bool PlaybackController::isSeekable() const
{
    // The duration is 0 until the engine reports one, so seeking stays off while an item opens.
    return m_duration > 0 && m_playable && !m_playable->isLive();
}

bool PlaybackController::isReconnecting() const
{
    return m_reconnectAttempts > 0 &&
           (m_phase == PlaybackPhase::Opening || m_phase == PlaybackPhase::Buffering);
}

// Decides whether an engine error matters: once a position has been reached or the engine plays,
// onError only logs it. Failed and Idle are ruled out first, since an old position may still be
// set then.
bool PlaybackController::isHealthy() const
{
    if (m_phase == PlaybackPhase::Failed || m_phase == PlaybackPhase::Idle)
        return false;
    return m_position > 0 || m_engine->isPlaying();
}

void PlaybackController::stopTimers()
{
    m_watchdog.stop();
    m_reconnectTimer.stop();
    m_settleTimer.stop();
    m_policy.stopReadings();
}

QCoro::Task<void> PlaybackController::load(Playable playable)
{
    if (m_disposed)
        co_return;
    // Opens that are still suspended carry a lower number and give up after their current wait.
    const quint64 generation = ++m_generation;
    // A reconnect or an error left over from the last item must not fire into this one, so the
    // timers stop and both pending values are cleared.
    stopTimers();
    m_pendingError.reset();
    m_reconnecting.reset();

    // Copied, because the argument itself is moved into open at the end.
    m_playable = playable;
    m_failure.reset();
    m_phase = PlaybackPhase::Opening;
    m_position = 0;
    m_loadedAt.start();
    m_startNoted = false;
    m_duration = 0;
    m_buffered = 0;
    m_triedAlternate = false;
    m_policy.reset();
    m_warning.reset();
    m_dismissedWarnings.clear();

    // Rate and zoom belong to one item and return to 1, with a command to the engine only if they
    // had changed. Volume and fit carry over.
    if (m_rate != 1)
        setRate(1);
    if (m_zoom != 1)
        setZoom(1);

    m_reconnectAttempts = 0;
    m_resume = ResumeCheck(playable.resumeFrom(), m_timing.resumeSpacing);
    // The readings of the last item are gone too.
    notify(State | Position | Duration | Buffered | Stats);

    // Listeners have already been told of the reset state, so the old item's position is gone from
    // view before the engine starts to work.
    co_await open(std::move(playable), generation);
}

QCoro::Task<void> PlaybackController::retry()
{
    if (m_disposed || !m_playable)
        co_return;
    m_reconnectAttempts = 0;
    m_triedAlternate = false;
    // A copy: load replaces the member the argument would refer to.
    Playable current = *m_playable;
    co_await load(std::move(current));
}

void PlaybackController::retryNow()
{
    runDetached(retry());
}

// Returns false when the controller is gone or a newer open has begun, and the caller must then
// stop without touching members. A setting the engine refuses is only logged, and the open goes
// on.
QCoro::Task<bool> PlaybackController::applySettings(QList<EngineSetting> settings, quint64 generation)
{
    QPointer<PlaybackController> self(this);
    // All requests go out at once and are confirmed after: one round trip to the engine instead of
    // one per property, which a channel change would otherwise wait for while the old stream plays.
    // A task left behind by a stale open finishes on its own.
    std::vector<QCoro::Task<Result<void>>> pending;
    pending.reserve(std::size_t(settings.size()));
    for (const auto& [name, value] : settings)
        pending.push_back(m_engine->setEngineProperty(name, value));
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const Result<void> set = co_await std::move(pending[i]);
        // The controller can be destroyed during the wait, so self is tested before any member is
        // used.
        if (!self || !self->isCurrent(generation))
            co_return false;
        if (!set.isOk())
            log().warn(tag, u"could not set "_s + settings[qsizetype(i)].first + u": "_s + set.failure().message());
    }
    co_return true;
}

QCoro::Task<void> PlaybackController::open(Playable playable, quint64 generation)
{
    // Both this pointer and the generation are tested after each wait; the log calls and member
    // accesses that follow rely on it.
    QPointer<PlaybackController> self(this);
    const auto current = [&] { return self && self->isCurrent(generation); };
    try {
        // An engine without property access skips all the settings, the resume position included,
        // and goes straight to the address.
        if (m_engine->hasPropertyAccess()) {
            co_await m_policy.prepareOpen();
            if (!current())
                co_return;
            QList<EngineSetting> settings = m_policy.openSettings();
            // Added after the policy's own settings and sent on every open, so changed language or
            // subtitle preferences take effect at the next one.
            settings += {{u"alang"_s, m_settings.alang()},
                         {u"slang"_s, m_settings.slang()},
                         {u"sid"_s, m_settings.subtitleMode == SubtitleMode::off ? u"no"_s : u"auto"_s}};
            if (!co_await applySettings(std::move(settings), generation))
                co_return;

            const auto resumeFrom = playable.resumeFrom();
            // The start position is in seconds with three decimals: 90500 ms becomes "90.500". The
            // property outlasts a file, so "none" is sent to clear the position of an earlier
            // item.
            const QString start =
                resumeFrom ? QString::number(double(resumeFrom->count()) / 1000.0, 'f', 3) : u"none"_s;
            if (resumeFrom)
                log().info(tag, u"resuming at "_s + wholeSeconds(*resumeFrom));
            const QString startName = u"start"_s;
            const Result<void> started = co_await m_engine->setEngineProperty(startName, start);
            if (!current())
                co_return;
            if (!started.isOk())
                log().warn(tag, u"could not set start position: "_s + started.failure().message());
        }

        const QString address = playable.url().toString(QUrl::FullyEncoded);
        const QMap<QString, QString> headers = playable.headers();
        const Result<void> opened = co_await m_engine->open(address, headers);
        if (!current())
            co_return;
        if (!opened.isOk()) {
            log().error(u"player.open"_s, opened.failure().message(), StackTrace::current());
            handleFailure(opened.failure().message());
            co_return;
        }
        // Started only after a successful open, so the time spent opening does not count as a
        // stall.
        m_watchdog.start(m_position);
        m_policy.startReadings();
    } catch (...) {
        // An exception from an outdated open must not put the newer item into a failed state.
        if (!current())
            co_return;
        const QString text = describeException(std::current_exception());
        log().error(u"player.open"_s, text, StackTrace::current());
        handleFailure(text);
    }
}

void PlaybackController::onPosition(qint64 positionMs)
{
    m_position = positionMs;
    // Logged once per load. m_loadedAt runs from load, so the time includes any alternate address
    // or reconnect tried before the first picture.
    if (!m_startNoted && positionMs > 0 && m_playable) {
        m_startNoted = true;
        log().info(tag, u"started \""_s + m_playable->title() + u"\" in "_s + QString::number(m_loadedAt.elapsed()) +
                            u" ms"_s);
    }
    // The resume check needs both position and duration, and either may arrive last, so both
    // handlers call it.
    checkResume();
    notify(Position);
}

void PlaybackController::onDuration(qint64 durationMs)
{
    m_duration = durationMs;
    checkResume();
    notify(Duration);
}

void PlaybackController::onBuffer(qint64 bufferedUntilMs)
{
    m_buffered = bufferedUntilMs;
    notify(Buffered);
}

void PlaybackController::onBuffering(bool buffering)
{
    // Failed stays in place until something opens again; a late engine signal must not hide the
    // failure.
    if (m_phase == PlaybackPhase::Failed)
        return;
    if (buffering) {
        // The end of buffering changes the phase only if it was Buffering, so Opening or Ended is
        // not overwritten by it.
        m_phase = PlaybackPhase::Buffering;
    } else if (m_phase == PlaybackPhase::Buffering) {
        // The reconnect count stays until the watchdog sees the stream advance: a server that
        // closes each connection right after the first frame would otherwise be retried forever.
        m_phase = m_engine->isPlaying() ? PlaybackPhase::Playing : PlaybackPhase::Paused;
        releaseFreedMemory();
    }
    notify(State);
}

void PlaybackController::onPlaying(bool playing)
{
    if (m_phase == PlaybackPhase::Failed)
        return;
    // While buffering, a play or pause signal leaves the phase alone; onBuffering reads isPlaying
    // when the data is back and picks the right one.
    if (m_phase != PlaybackPhase::Buffering)
        m_phase = playing ? PlaybackPhase::Playing : PlaybackPhase::Paused;
    notify(State);
}

// A live stream has no end of its own, so completion there means a lost connection. Films,
// episodes and catch-up items really end.
void PlaybackController::onCompleted(bool completed)
{
    if (!completed)
        return;
    if (m_playable && m_playable->isLive()) {
        reconnect(u"the server closed the connection"_s);
        return;
    }
    m_phase = PlaybackPhase::Ended;
    m_watchdog.stop();
    notify(State);
}

void PlaybackController::onError(const QString& text)
{
    log().warn(tag, u"libmpv: "_s + text);
    if (isHealthy())
        return;
    // The latest text wins: a later error usually says more about why the open failed.
    m_pendingError = text;
    // Starting a running timer restarts it, so the wait counts from the last error of a burst.
    m_settleTimer.start();
}

void PlaybackController::settleError()
{
    if (!m_pendingError)
        return;
    // The pending text is taken out first, so it is handled once. Health is tested again because
    // the stream may have started during the wait.
    const QString text = *std::exchange(m_pendingError, std::nullopt);
    if (!isHealthy())
        handleFailure(text);
}

void PlaybackController::onTracks()
{
    m_audioTracks.setTracks(m_engine->audioTracks(), m_engine->selectedAudioTrack());
    m_subtitleTracks.setTracks(m_engine->subtitleTracks(), m_engine->selectedSubtitleTrack());
    // The track models notify their own views.
    Q_EMIT changed();
}

// Tries the remedies in order: the alternate address once, then reconnects for a live item, then
// failure. A live channel on the automatic format thus goes from ts to hls before the first
// delayed reconnect.
void PlaybackController::handleFailure(const QString& text)
{
    if (!m_playable)
        return;
    if (!m_triedAlternate && m_playable->alternateUrl()) {
        m_triedAlternate = true;
        log().info(tag, u"retrying \""_s + m_playable->title() + u"\" on the alternate format"_s);
        const quint64 generation = ++m_generation;
        // The member itself is replaced, so later reconnects and retries stay on this address.
        m_playable = m_playable->withUrl(*m_playable->alternateUrl());
        m_phase = PlaybackPhase::Opening;
        notify(State);
        runDetached(open(*m_playable, generation));
        return;
    }
    if (m_playable->isLive() && m_reconnectAttempts < maxReconnects) {
        reconnect(text);
        return;
    }
    // Reached by items that are not live at once, and by live ones when their reconnects are used
    // up.
    fail(PlaybackFailures::fromEngineText(text));
}

void PlaybackController::fail(Failure failure)
{
    m_watchdog.stop();
    m_phase = PlaybackPhase::Failed;
    // Phase and failure are both set before notify, so a listener that sees Failed can read the
    // reason.
    m_failure = std::move(failure);
    notify(State);
}

void PlaybackController::reconnect(const QString& reason)
{
    if (!m_playable || m_disposed)
        return;
    // The count covers failures, stalls and closed connections alike, and only onAdvanced or a new
    // load sets it back.
    if (m_reconnectAttempts >= maxReconnects) {
        fail(PlaybackFailures::lost(reason));
        return;
    }
    // Held for reopen; load clears it, which cancels the reconnect for the old item.
    m_reconnecting = m_playable;
    const int attempt = ++m_reconnectAttempts;
    // The position stands still during the delay, which the watchdog would take for another stall.
    // open starts it again.
    m_watchdog.stop();
    m_phase = PlaybackPhase::Buffering;
    notify(State);

    // The delay doubles each time: attempts 1, 2 and 3 wait 1, 2 and 4 times the base.
    const auto delay = m_timing.reconnectBase * (1 << (attempt - 1));
    log().info(tag, u"reconnecting \""_s + m_playable->title() + u"\" in "_s + wholeSeconds(delay) + u" ("_s +
                        QString::number(attempt) + u'/' + QString::number(maxReconnects) + u"): "_s + reason);
    m_reconnectTimer.start(delay);
}

void PlaybackController::reopen()
{
    if (m_disposed || !m_reconnecting)
        return;
    const quint64 generation = ++m_generation;
    // Taking the item out leaves m_reconnecting empty, so a second call does nothing until the
    // next reconnect.
    runDetached(open(*std::exchange(m_reconnecting, std::nullopt), generation));
}

void PlaybackController::onAdvanced()
{
    // Played through a whole check after a reconnect: the stream is back.
    if (m_phase == PlaybackPhase::Playing && m_reconnectAttempts > 0) {
        // The next drop gets the full number of attempts and the short first delay again.
        m_reconnectAttempts = 0;
        notify(State);
    }
}

void PlaybackController::onStalled(int, std::chrono::milliseconds quiet)
{
    if (m_disposed || !m_playable)
        return;
    log().warn(tag, u"no progress for "_s + wholeSeconds(quiet) + u", reconnecting"_s);
    reconnect(u"the stream stopped advancing"_s);
}

// Opens the same item again after the policy asks for it. Unlike load, this keeps the reconnect
// count, the warnings and the tried alternate.
void PlaybackController::reopenInSoftware()
{
    if (m_disposed || !m_playable)
        return;
    const quint64 generation = ++m_generation;
    runDetached(open(*m_playable, generation));
}

void PlaybackController::raiseWarning(PlaybackWarning warning)
{
    // A warning already shown or dismissed is dropped, and a different one replaces the current
    // one. Dismissals last until the next load.
    if (m_warning == warning || m_dismissedWarnings.contains(warning))
        return;
    m_warning = warning;
    notify(State);
}

void PlaybackController::checkResume()
{
    // The check yields a target only when a seek is due, so most position updates end here without
    // a command.
    const std::optional<qint64> target = m_resume.check(m_position, m_duration, ResumeCheck::Clock::now());
    if (target)
        guarded(m_engine->seek(*target), u"resumeSeek"_s);
}

void PlaybackController::guarded(QCoro::Task<Result<void>> command, QString label)
{
    // Awaited in a coroutine of its own so the caller need not wait.
    runDetached([](QCoro::Task<Result<void>> task, QString label) -> QCoro::Task<void> {
        const Result<void> done = co_await std::move(task);
        if (!done.isOk())
            log().error(u"player."_s + label, done.failure().message());
    }(std::move(command), std::move(label)));
}

void PlaybackController::playPause()
{
    if (m_disposed || !m_playable)
        return;
    guarded(m_engine->playPause(), u"playPause"_s);
}

void PlaybackController::seek(qint64 positionMs)
{
    if (m_disposed || !isSeekable())
        return;
    // isSeekable guarantees a duration above 0, so the bounds are in order. At 4000 ms, a skip of
    // -10000 asks for -6000 and lands on 0.
    guarded(m_engine->seek(std::clamp<qint64>(positionMs, 0, m_duration)), u"seek"_s);
}

void PlaybackController::skip(qint64 offsetMs)
{
    seek(m_position + offsetMs);
}

void PlaybackController::setRate(double factor)
{
    if (m_disposed)
        return;
    // The limited value is what listeners and the engine both get: 8 becomes 4. Listeners hear of
    // it before the engine has confirmed.
    m_rate = std::clamp(factor, 0.25, 4.0);
    notify(Rate);
    guarded(m_engine->setRate(m_rate), u"setRate"_s);
}

void PlaybackController::setVolume(double level)
{
    if (m_disposed)
        return;
    m_volume = std::clamp(level, 0.0, 100.0);
    notify(Volume);
    guarded(m_engine->setVolume(m_volume), u"setVolume"_s);
}

void PlaybackController::setZoom(double factor)
{
    if (m_disposed)
        return;
    m_zoom = std::clamp(factor, 1.0, 2.0);
    notify(Zoom);
    if (!m_engine->hasPropertyAccess())
        return;
    // The engine's video-zoom is a base-2 logarithm: factor 2 gives "1.0000", 1.5 gives "0.5850"
    // and 1 gives "0.0000".
    const QString value = QString::number(m_zoom == 1 ? 0.0 : std::log2(m_zoom), 'f', 4);
    runDetached([](QCoro::Task<Result<void>> task) -> QCoro::Task<void> {
        const Result<void> set = co_await std::move(task);
        if (!set.isOk())
            log().warn(tag, u"could not set video-zoom: "_s + set.failure().message());
    }(m_engine->setEngineProperty(u"video-zoom"_s, value)));
}

void PlaybackController::setFit(VideoFit fit)
{
    // Nothing goes to the engine here; the fit is left to whoever listens to fitChanged.
    if (m_disposed || fit == m_fit)
        return;
    m_fit = fit;
    notify(Fit);
}

void PlaybackController::selectAudioTrack(const MediaTrack& track)
{
    // The track models are not touched here; they are refilled in onTracks when the engine reports
    // its tracks.
    if (!m_disposed)
        guarded(m_engine->setAudioTrack(track), u"selectAudioTrack"_s);
}

void PlaybackController::selectSubtitleTrack(const MediaTrack& track)
{
    if (!m_disposed)
        guarded(m_engine->setSubtitleTrack(track), u"selectSubtitleTrack"_s);
}

void PlaybackController::dismissWarning()
{
    if (!m_warning)
        return;
    // Remembered before the reset, which would empty the value being read.
    m_dismissedWarnings.insert(*m_warning);
    m_warning.reset();
    notify(State);
}

// Safe to call twice, as the destructor does after an explicit call. The signals are cut one by
// one, so listeners to QObject's own destroyed signal stay connected.
void PlaybackController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Makes every suspended open outdated, so none goes on to use the engine.
    ++m_generation;
    stopTimers();
    m_policy.dispose();
    // Cut before the engine is disposed, so signals it sends while closing do not reach the
    // handlers.
    for (const QMetaObject::Connection& subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    m_engine->dispose();
    // Every listener goes: no notify signal follows.
    for (auto signal : {&PlaybackController::stateChanged, &PlaybackController::positionChanged,
                        &PlaybackController::durationChanged, &PlaybackController::bufferedChanged,
                        &PlaybackController::volumeChanged, &PlaybackController::rateChanged,
                        &PlaybackController::fitChanged, &PlaybackController::zoomChanged,
                        &PlaybackController::statsChanged, &PlaybackController::changed})
        disconnect(this, signal, nullptr, nullptr);
}
