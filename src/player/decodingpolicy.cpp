/*
 * Watches how the engine decodes and steps in when it goes wrong. After startReadings() the timer
 * runs read(), which fetches statistics, lets judge() decide and then carries the verdict out
 * through coroutines or signals. The flags for forced software and cheaper decoding outlive a
 * reopen, and openSettings() builds on them; reset() clears them for a new item. Coroutines may
 * resume after the object or engine is gone, so they check again after waiting.
 */
#include "player/decodingpolicy.h"

#include "core/log.h"
#include "core/zone.h"
#include "player/mediaengine.h"

using namespace Qt::StringLiterals;

namespace {

const QString tag = u"player"_s;

} // namespace

DecodingPolicy::DecodingPolicy(DecodeMode mode, MediaEngine* engine,
                               std::chrono::milliseconds readingInterval, std::function<qint64()> position,
                               QObject* parent)
    : QObject(parent), m_mode(mode), m_engine(engine), m_position(std::move(position))
{
    m_timer.setInterval(readingInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] { runDetached(read()); });
}

bool DecodingPolicy::isActive() const
{
    // m_engine is a QPointer and turns null when the engine is destroyed, so that case counts as
    // inactive too.
    return !m_disposed && m_engine && !m_engine->isDisposed() && m_engine->hasPropertyAccess();
}

void DecodingPolicy::reset()
{
    m_softwareForced = false;
    m_fastApplied = false;
    m_audioOnlyCount = 0;
}

QCoro::Task<void> DecodingPolicy::prepareOpen()
{
    // Await this before calling openSettings(): it sets m_fastApplied, which keeps the default
    // values out of that list.
    if (m_mode == DecodeMode::performance)
        co_await applyFastDecoding();
}

QList<EngineSetting> DecodingPolicy::openSettings() const
{
    QList<EngineSetting> settings{{u"hwdec"_s, m_softwareForced ? u"no"_s : u"auto"_s}};
    // After reset() these undo the last item's cheaper decoding; while it is applied they are left
    // out, so a reopen does not switch it off.
    if (!m_fastApplied) {
        settings += {{u"vd-lavc-skiploopfilter"_s, u"default"_s},
                     {u"vd-lavc-fast"_s, u"no"_s},
                     {u"framedrop"_s, u"vo"_s}};
    }
    return settings;
}

void DecodingPolicy::startReadings()
{
    m_logged = false;
    m_stats.reset();
    m_timer.start();
}

void DecodingPolicy::dispose()
{
    // Stopping the timer is not enough: a coroutine already waiting on the engine resumes later
    // and ends on this flag through isActive().
    m_disposed = true;
    m_timer.stop();
}

QList<EngineSetting> DecodingPolicy::fastDecodingSettings()
{
    return {{u"vd-lavc-skiploopfilter"_s, u"all"_s},
            {u"vd-lavc-skipchroma"_s, u"none"_s},
            {u"vd-lavc-fast"_s, u"yes"_s},
            {u"framedrop"_s, u"decoder+vo"_s},
            {u"vd-lavc-threads"_s, u"0"_s}};
}

bool DecodingPolicy::isAudioOnly() const
{
    // A missing width counts as 0, but with no reading at all the answer is false.
    return m_position() > 0 && m_stats && m_stats->width.value_or(0) == 0;
}

DecodingPolicy::Verdict DecodingPolicy::judge(const PlaybackStats& stats, bool audioOnly)
{
    Verdict verdict;
    if (audioOnly) {
        ++m_audioOnlyCount;
        // It takes two such readings in a row. The first only counts; the second forces software
        // and asks for the retry. If the reopened item again gives two, the warning is raised
        // instead, and repeated on each further one. A reading with a picture starts the count
        // over.
        if (m_audioOnlyCount > 1 && !m_softwareForced) {
            m_softwareForced = true;
            verdict.retryInSoftware = true;
        } else if (m_audioOnlyCount > 1) {
            verdict.warning = PlaybackWarning::AudioOnly;
        }
        return verdict;
    }
    m_audioOnlyCount = 0;
    if (stats.isStruggling()) {
        verdict.warning = PlaybackWarning::SoftwareDecoding;
        verdict.applyFastDecoding = m_mode == DecodeMode::automatic && !m_fastApplied;
    }
    return verdict;
}

QCoro::Task<void> DecodingPolicy::read()
{
    if (!isActive())
        co_return;
    // The policy may be destroyed while this waits, so self is tested before any member is
    // touched.
    QPointer<DecodingPolicy> self(this);
    const std::optional<PlaybackStats> reading = co_await PlaybackStats::read(m_engine);
    if (!self || !isActive() || !reading)
        co_return;
    // Stored before judging, because isAudioOnly() looks at m_stats.
    m_stats = reading;

    const Verdict verdict = judge(*reading, isAudioOnly());
    if (verdict.retryInSoftware) {
        log().warn(
            tag, u"audio is playing but no video track decoded; retrying with hardware decoding disabled"_s);
        runDetached(retryInSoftware());
        co_return;
    }
    if (verdict.warning)
        Q_EMIT warningRaised(*verdict.warning);
    // A slot connected to warningRaised may have deleted this object.
    if (!self)
        co_return;
    if (verdict.applyFastDecoding)
        runDetached(applyFastDecoding());

    // Logged once per startReadings(), and not before a width is known.
    if (!m_logged && reading->width) {
        m_logged = true;
        log().info(tag, u"decoding "_s + reading->toText());
        if (reading->isStruggling()) {
            log().warn(tag, u"software-decoding "_s + reading->resolutionLabel() + u' ' +
                                reading->videoFormat.value_or(QString()) +
                                u" - expect dropped frames; a lower-resolution version of this channel will "
                                u"play far better"_s);
        }
    }
    Q_EMIT readingTaken();
}

QCoro::Task<void> DecodingPolicy::retryInSoftware()
{
    QPointer<DecodingPolicy> self(this);
    const bool disabled = co_await disableHardwareDecoding();
    if (!self || !disabled || !isActive())
        co_return;
    // startReadings() does not clear the count, so it is done here to give the reopened item two
    // fresh readings before the warning.
    m_audioOnlyCount = 0;
    Q_EMIT reopenNeeded();
}

QCoro::Task<bool> DecodingPolicy::disableHardwareDecoding()
{
    if (!isActive())
        co_return false;
    const QString name = u"hwdec"_s;
    const QString value = u"no"_s;
    const Result<void> set = co_await m_engine->setEngineProperty(name, value);
    if (!set.isOk()) {
        log().warn(tag, u"could not disable hardware decoding: "_s + set.failure().message());
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> DecodingPolicy::applyFastDecoding()
{
    if (!isActive() || m_fastApplied)
        co_return;
    // Set before the first wait, so a second call made while the properties are still being
    // written returns at once.
    m_fastApplied = true;
    QPointer<DecodingPolicy> self(this);
    const QList<EngineSetting> settings = fastDecodingSettings();
    for (const auto& [name, value] : settings) {
        const Result<void> set = co_await m_engine->setEngineProperty(name, value);
        if (!self || !isActive())
            co_return;
        if (!set.isOk())
            log().warn(tag, u"could not set "_s + name + u": "_s + set.failure().message());
    }
    const QString target = m_stats ? m_stats->resolutionLabel() : u"this stream"_s;
    log().info(tag, u"enabled reduced-quality decoding to keep up with "_s + target);
}
