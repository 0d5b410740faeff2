#include "player/mpvengine.h"

#include "core/log.h"
#include "player/mpvtracklist.h"

#include <QPointer>
#include <cmath>
#include <mpv/client.h>

using namespace Qt::StringLiterals;

namespace {

enum class Observed : std::uint64_t {
    pause = 1,
    timePos,
    duration,
    cacheTime,
    pausedForCache,
    eofReached,
    trackList,
    audioId,
    subtitleId,
};

struct ObservedProperty
{
    Observed id;
    const char* name;
    mpv_format format;
};

// Every property the engine follows, in one place; change events come back with the id.
constexpr ObservedProperty observedProperties[] = {
    {Observed::pause, "pause", MPV_FORMAT_FLAG},
    {Observed::timePos, "time-pos", MPV_FORMAT_DOUBLE}, // fast: coalesced
    {Observed::duration, "duration", MPV_FORMAT_DOUBLE},
    {Observed::cacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE}, // fast: coalesced
    {Observed::pausedForCache, "paused-for-cache", MPV_FORMAT_FLAG},
    {Observed::eofReached, "eof-reached", MPV_FORMAT_FLAG},
    {Observed::trackList, "track-list", MPV_FORMAT_NODE},
    {Observed::audioId, "aid", MPV_FORMAT_STRING},
    {Observed::subtitleId, "sid", MPV_FORMAT_STRING},
};

// Set before the player starts. The controller sets decoding and language properties per open.
constexpr std::pair<const char*, const char*> startOptions[] = {
    {"idle", "yes"},
    {"keep-open", "yes"}, // the end of a stream is reported, not turned into an unload
    // Pausing there would outlast the next load: the end-of-file pause can land after open's
    // "pause=no", and the new item would start paused.
    {"keep-open-pause", "no"},
    {"config", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"terminal", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"input-cursor", "no"},
    {"osc", "no"},
    {"osd-level", "0"},
    {"osd-bar", "no"},
    {"audio-display", "no"},
    {"force-window", "no"},
    {"background", "#FF000000"},
    {"scale", "bilinear"},
    {"dscale", "bilinear"},
};

const QString disposedText = u"the player was disposed"_s;

double toSeconds(qint64 ms)
{
    return double(ms) / 1000.0;
}

qint64 toMs(double seconds)
{
    return std::isfinite(seconds) ? qint64(std::llround(seconds * 1000.0)) : 0;
}

QString errorText(int code)
{
    return QString::fromUtf8(mpv_error_string(code));
}

// Header names and values travel in one "Name: value" line each; line breaks would start a new
// header, so they are dropped.
QString headerText(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(u'\r');
    cleaned.remove(u'\n');
    return cleaned.trimmed();
}

} // namespace

MpvEngine::MpvEngine(Options options, QObject* parent) : MediaEngine(parent), m_options(options)
{
    m_fastTimer.setInterval(fastPropertyIntervalMs);
    connect(&m_fastTimer, &QTimer::timeout, this, &MpvEngine::flushFastValues);

    auto handle = MpvHandle::create();
    if (!handle) {
        log().error(u"player"_s, u"libmpv could not create a player"_s);
        return;
    }
    configure(handle->get());
    const int started = mpv_initialize(handle->get());
    if (started < 0) {
        log().error(u"player"_s, u"libmpv could not start: "_s + errorText(started));
        return;
    }
    mpv_handle* h = handle->get();
    // Cheap and before any playback: nothing can keep the core busy yet.
    if (char* agent = mpv_get_property_string(h, "user-agent")) {
        m_defaultUserAgent = QString::fromUtf8(agent);
        mpv_free(agent);
    }
    for (const ObservedProperty& property : observedProperties)
        mpv_observe_property(h, std::uint64_t(property.id), property.name, property.format);
    mpv_request_log_messages(h, "warn");
    m_handle = std::move(handle);
    m_requests.setHandle(h);
    m_valid = true;
    mpv_set_wakeup_callback(
        h, [](void* engine) { static_cast<MpvEngine*>(engine)->schedulePump(); }, this);
}

MpvEngine::~MpvEngine()
{
    dispose();
}

void MpvEngine::configure(mpv_handle* handle)
{
    mpv_set_option_string(handle, "vo", m_options.video ? "libmpv" : "null");
    if (!m_options.audio)
        mpv_set_option_string(handle, "ao", "null");
    for (const auto& [name, value] : startOptions) {
        if (mpv_set_option_string(handle, name, value) < 0)
            log().warn(u"player"_s, u"libmpv does not take the option "_s + QString::fromUtf8(name));
    }
}

void MpvEngine::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_pendingLoad.reset();
    m_fastTimer.stop();
    if (m_handle) {
        mpv_handle* h = m_handle->get();
        // Returns only when no wakeup callback is running, so none can reach this object later.
        mpv_set_wakeup_callback(h, nullptr, nullptr);
        // The renderer may hold the player a little longer; it must fall silent now.
        const char* stop[] = {"stop", nullptr};
        mpv_command_async(h, 0, stop);
    }
    m_requests.close(disposedText);
    Q_EMIT renderHandleChanged();
    blockSignals(true);
    m_handle.reset();
}

void MpvEngine::schedulePump()
{
    // Called on libmpv's threads: only post, and at most one pending call.
    if (!m_pumpPosted.exchange(true))
        QMetaObject::invokeMethod(this, &MpvEngine::pump, Qt::QueuedConnection);
}

void MpvEngine::pump()
{
    m_pumpPosted = false;
    QPointer<MpvEngine> self(this);
    while (self && !m_disposed && m_handle) {
        const mpv_event* event = mpv_wait_event(m_handle->get(), 0);
        if (event->event_id == MPV_EVENT_NONE) {
            reportPendingError();
            break;
        }
        handleEvent(*event);
    }
}

void MpvEngine::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handleProperty(event.reply_userdata, *static_cast<const mpv_event_property*>(event.data));
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_COMMAND_REPLY:
        m_requests.answer(event);
        break;
    case MPV_EVENT_START_FILE:
        reportPendingError();
        m_recentMessages.clear();
        beginLoading();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // The first frame of an item (or after a seek): playing first, so that a listener that
        // sees the buffering end reads the new playing flag.
        m_started = true;
        updatePlaying();
        m_loading = false;
        updateBuffering();
        break;
    case MPV_EVENT_END_FILE:
        endFile(event);
        break;
    case MPV_EVENT_LOG_MESSAGE:
        noteLogMessage(event);
        break;
    case MPV_EVENT_SHUTDOWN:
        dispose();
        break;
    default:
        break;
    }
}

void MpvEngine::handleProperty(std::uint64_t id, const mpv_event_property& property)
{
    const bool has = property.format != MPV_FORMAT_NONE && property.data;
    const auto flag = [&] { return has && property.format == MPV_FORMAT_FLAG && *static_cast<int*>(property.data); };
    const auto seconds = [&] {
        return has && property.format == MPV_FORMAT_DOUBLE ? toMs(*static_cast<double*>(property.data)) : 0;
    };
    const auto text = [&] {
        return has && property.format == MPV_FORMAT_STRING
                   ? QString::fromUtf8(*static_cast<char**>(property.data))
                   : QString();
    };

    switch (Observed(id)) {
    case Observed::pause:
        m_paused = flag();
        updatePlaying();
        break;
    case Observed::timePos:
        m_position = std::max<qint64>(0, seconds());
        noteFastValue();
        break;
    case Observed::cacheTime:
        m_buffer = std::max<qint64>(0, seconds());
        noteFastValue();
        break;
    case Observed::duration:
        if (const qint64 duration = std::max<qint64>(0, seconds()); duration != m_duration) {
            m_duration = duration;
            Q_EMIT durationChanged(duration);
        }
        break;
    case Observed::pausedForCache:
        m_waitingForCache = flag();
        updateBuffering();
        break;
    case Observed::eofReached:
        setCompleted(flag());
        break;
    case Observed::trackList:
        readTrackList(property);
        break;
    case Observed::audioId:
        m_aid = text();
        updateSelectedTracks();
        break;
    case Observed::subtitleId:
        m_sid = text();
        updateSelectedTracks();
        break;
    }
}

void MpvEngine::noteLogMessage(const mpv_event& event)
{
    const auto* message = static_cast<const mpv_event_log_message*>(event.data);
    const QString prefix = QString::fromUtf8(message->prefix);
    const QString text = QString::fromUtf8(message->text).trimmed();
    log().debug(u"player.mpv"_s, prefix + u": "_s + text);
    // Lines that only repeat the address add nothing to an error and may carry credentials.
    if (text.isEmpty() || (!m_address.isEmpty() && text.contains(m_address)))
        return;
    m_recentMessages.append(text);
    if (m_recentMessages.size() > 4)
        m_recentMessages.removeFirst();
}

void MpvEngine::endFile(const mpv_event& event)
{
    const auto* end = static_cast<const mpv_event_end_file*>(event.data);
    m_started = false;
    updatePlaying();
    if (end->reason == MPV_END_FILE_REASON_ERROR) {
        // libmpv hands out log lines after queued events, so the lines that explain this error
        // may still be waiting: the error goes out once the queue is drained.
        m_pendingError = errorText(end->error);
    } else if (end->reason == MPV_END_FILE_REASON_EOF) {
        m_loading = false;
        updateBuffering();
        setCompleted(true);
    }
}

void MpvEngine::reportPendingError()
{
    if (!m_pendingError)
        return;
    QString text = *std::exchange(m_pendingError, std::nullopt);
    if (!m_recentMessages.isEmpty())
        text += u": "_s + m_recentMessages.join(u"; "_s);
    m_recentMessages.clear();
    Q_EMIT errorOccurred(text);
}

void MpvEngine::updatePlaying()
{
    const bool playing = m_started && !m_paused && !m_completed;
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged(playing);
}

void MpvEngine::beginLoading()
{
    // Buffering goes up before playing goes down, so a listener never takes the switch to a new
    // item for a pause.
    m_loading = true;
    updateBuffering();
    m_started = false;
    updatePlaying();
}

void MpvEngine::updateBuffering()
{
    const bool buffering = m_loading || m_waitingForCache;
    if (buffering == m_buffering)
        return;
    m_buffering = buffering;
    Q_EMIT bufferingChanged(buffering);
}

void MpvEngine::setCompleted(bool completed)
{
    if (completed == m_completed)
        return;
    m_completed = completed;
    updatePlaying();
    Q_EMIT completedChanged(completed);
}

void MpvEngine::noteFastValue()
{
    // The first change after a quiet spell goes out at once; later ones wait for the next tick.
    if (!m_fastTimer.isActive()) {
        flushFastValues();
        m_fastTimer.start();
    }
}

void MpvEngine::flushFastValues()
{
    bool sent = false;
    if (m_position != m_sentPosition) {
        m_sentPosition = m_position;
        sent = true;
        Q_EMIT positionChanged(m_position);
    }
    if (m_buffer != m_sentBuffer) {
        m_sentBuffer = m_buffer;
        sent = true;
        Q_EMIT bufferChanged(m_buffer);
    }
    if (!sent && m_fastTimer.isActive())
        m_fastTimer.stop();
}

void MpvEngine::readTrackList(const mpv_event_property& property)
{
    const bool has = property.format == MPV_FORMAT_NODE && property.data;
    MpvTrackList tracks = MpvTrackList::fromNode(has ? static_cast<const mpv_node*>(property.data) : nullptr);
    m_audioTracks = std::move(tracks.audio);
    m_subtitleTracks = std::move(tracks.subtitles);
    m_playingAudio = tracks.playingAudio;
    m_playingSubtitle = tracks.playingSubtitle;
    updateSelectedTracks();
    Q_EMIT tracksChanged();
}

void MpvEngine::updateSelectedTracks()
{
    // The list knows which track plays; "aid"/"sid" tell "no" (switched off) from "auto" (none yet).
    const MediaTrack audio = MpvTrackList::pick(m_audioTracks, m_playingAudio, m_aid);
    const MediaTrack subtitle = MpvTrackList::pick(m_subtitleTracks, m_playingSubtitle, m_sid);
    if (audio == m_selectedAudio && subtitle == m_selectedSubtitle)
        return;
    m_selectedAudio = audio;
    m_selectedSubtitle = subtitle;
    Q_EMIT tracksChanged();
}

QCoro::Task<Result<void>> MpvEngine::setEngineProperty(QString name, QString value)
{
    return m_requests.set(std::move(name), std::move(value));
}

QCoro::Task<Result<QString>> MpvEngine::engineProperty(QString name)
{
    return m_requests.get(std::move(name));
}

// open() and the loads look at the engine only through `self` once they have waited: the engine
// may be deleted while libmpv works on a request.
QCoro::Task<Result<void>> MpvEngine::open(QString address, QMap<QString, QString> headers)
{
    if (m_disposed || !m_handle)
        co_return Err{engineFailure(m_disposed ? disposedText : u"libmpv is not available"_s)};
    QPointer<MpvEngine> self(this);
    QString agent = m_defaultUserAgent;
    QStringList fields;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const QString name = headerText(it.key());
        if (name.isEmpty())
            continue;
        if (name.compare(u"User-Agent"_s, Qt::CaseInsensitive) == 0)
            agent = headerText(it.value());
        else
            fields.append(name + u": "_s + headerText(it.value()));
    }
    // libmpv may reorder asynchronous requests, so each setting is confirmed before the load.
    Result<void> set = co_await m_requests.set(u"user-agent"_s, agent);
    if (set.isOk() && self)
        set = co_await self->m_requests.setList(u"http-header-fields"_s, fields);
    if (set.isOk() && self)
        set = co_await self->m_requests.set(u"pause"_s, u"no"_s);
    if (!set.isOk())
        co_return set;
    if (!self || self->m_disposed)
        co_return Err{engineFailure(disposedText)};
    self->beginLoading();
    if (self->m_options.video && !self->m_renderReady) {
        self->m_pendingLoad = address;
        co_return Ok();
    }
    co_return co_await self->load(address);
}

QCoro::Task<Result<void>> MpvEngine::load(QString address)
{
    m_pendingLoad.reset();
    m_address = address;
    beginLoading();
    // A named list: GCC 12 cannot keep a braced list's array alive across co_await.
    const QStringList args{u"loadfile"_s, address, u"replace"_s};
    co_return co_await m_requests.command(args);
}

QCoro::Task<void> MpvEngine::loadPending()
{
    QPointer<MpvEngine> self(this);
    const QString address = *std::exchange(m_pendingLoad, std::nullopt);
    const Result<void> loaded = co_await load(address);
    if (!loaded.isOk() && self && !self->m_disposed)
        Q_EMIT self->errorOccurred(loaded.failure().message());
}

void MpvEngine::setRenderContextReady(const MpvHandle* handle, bool ready)
{
    if (m_disposed || !m_handle || handle != m_handle.get())
        return;
    m_renderReady = ready;
    if (ready && m_pendingLoad)
        loadPending();
}

QCoro::Task<Result<void>> MpvEngine::playPause()
{
    return m_requests.command({u"cycle"_s, u"pause"_s});
}

QCoro::Task<Result<void>> MpvEngine::pause()
{
    return m_requests.set(u"pause"_s, u"yes"_s);
}

QCoro::Task<Result<void>> MpvEngine::seek(qint64 positionMs)
{
    return m_requests.command({u"seek"_s, QString::number(toSeconds(std::max<qint64>(0, positionMs)), 'f', 3), u"absolute"_s});
}

QCoro::Task<Result<void>> MpvEngine::setRate(double factor)
{
    return m_requests.set(u"speed"_s, QString::number(std::clamp(factor, 0.25, 4.0), 'f', 4));
}

QCoro::Task<Result<void>> MpvEngine::setVolume(double level)
{
    return m_requests.set(u"volume"_s, QString::number(std::clamp(level, 0.0, 100.0), 'f', 2));
}

QCoro::Task<Result<void>> MpvEngine::setAudioTrack(MediaTrack track)
{
    return m_requests.set(u"aid"_s, track.id);
}

QCoro::Task<Result<void>> MpvEngine::setSubtitleTrack(MediaTrack track)
{
    return m_requests.set(u"sid"_s, track.id);
}
