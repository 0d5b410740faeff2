/*
 * Collects programme guides by two routes that share m_guides: request() queues short fetches,
 * which drain() starts and fetchShort() completes, while fullGuide() fetches directly, outside the
 * queue and its in-flight limit. A stream id stays in m_pending from queueing until its fetch ends
 * or it is dropped, and goes into m_failed after an error; either one stops request() from asking
 * again. New guides and clock ticks both reach readers through notify().
 */
#include "epgcontroller.h"

#include "core/failures.h"
#include "data/repo/catalogrepository.h"

#include <QPointer>
#include <QVariantMap>

using namespace Qt::StringLiterals;

EpgController::EpgController(Fetch fetch, QObject* parent) : QObject(parent), m_fetch(std::move(fetch))
{
    m_clock.setInterval(tick);
    // A tick fetches nothing; it makes readers evaluate the stored guides again as time passes.
    connect(&m_clock, &QTimer::timeout, this, [this] {
        if (!m_disposed)
            notify();
    });
}

EpgController::~EpgController() = default;

namespace {

// A free coroutine: its parameters live in its own frame, not in a lambda that may be gone.
QCoro::Task<Result<ChannelGuide>> guideFrom(QPointer<CatalogRepository> repository, QString streamId, bool full,
                                            bool forceRefresh)
{
    // The pointer turns null when the repository is destroyed, so a late fetch ends in an ordinary
    // failure result.
    if (!repository || repository->isDisposed())
        co_return Err{Failures::unknown(u"The playlist was closed"_s)};
    auto task = repository->guide(streamId, full, forceRefresh);
    co_return co_await std::move(task);
}

} // namespace

EpgController::Fetch EpgController::fetchFrom(CatalogRepository* catalog)
{
    QPointer<CatalogRepository> repository = catalog;
    return [repository](QString streamId, bool full, bool forceRefresh) {
        return guideFrom(repository, std::move(streamId), full, forceRefresh);
    };
}

void EpgController::startClock()
{
    if (!m_disposed && !m_clock.isActive())
        m_clock.start();
}

void EpgController::notify()
{
    // Raised before the signal, so a binding that reacts to it already reads the new number.
    ++m_revision;
    Q_EMIT changed();
}

void EpgController::request(const Channel& channel)
{
    if (m_disposed || !channel.epgChannelId || channel.epgChannelId->isEmpty())
        return;
    const QString& id = channel.streamId;
    if (m_guides.contains(id) || m_pending.contains(id) || m_failed.contains(id))
        return;
    m_pending.insert(id);
    m_queue.push_back(id);
    // With 60 ids waiting, one more makes 61 and the oldest is dropped. Leaving m_pending as well
    // lets that row ask again when it is next drawn.
    while (int(m_queue.size()) > maxQueued) {
        m_pending.remove(m_queue.front());
        m_queue.pop_front();
    }
    drain();
}

void EpgController::drain()
{
    while (m_inFlight < maxInFlight && !m_queue.empty()) {
        QString id = m_queue.front();
        m_queue.pop_front();
        // Counted before the call because the coroutine runs at once up to its first suspension,
        // and a fetch that finishes without suspending calls drain() again from inside this loop.
        ++m_inFlight;
        [[maybe_unused]] auto detached = fetchShort(std::move(id));
    }
}

QCoro::Task<void> EpgController::fetchShort(QString streamId)
{
    QPointer<EpgController> self = this;
    const Fetch fetch = m_fetch;
    auto task = fetch(streamId, false, false);
    Result<ChannelGuide> result = co_await std::move(task);
    // The controller may be gone after the wait, so self is tested before any member is read.
    if (!self || m_disposed)
        co_return;
    if (result.isOk()) {
        m_guides.insert(streamId, std::move(result).value());
        m_failed.remove(streamId);
        notify();
    } else {
        m_failed.insert(streamId);
    }
    --m_inFlight;
    m_pending.remove(streamId);
    drain();
}

std::optional<Programme> EpgController::nowOn(const QString& streamId) const
{
    const auto found = m_guides.constFind(streamId);
    if (found == m_guides.cend())
        return std::nullopt;
    return found->now();
}

QVariant EpgController::nowFor(const QString& streamId) const
{
    const std::optional<Programme> now = nowOn(streamId);
    if (!now)
        return {};
    return QVariantMap{{u"title"_s, now->title}, {u"progress"_s, now->progress()}};
}

QCoro::Task<Result<ChannelGuide>> EpgController::fullGuide(QString streamId, bool forceRefresh)
{
    QPointer<EpgController> self = this;
    const Fetch fetch = m_fetch;
    auto task = fetch(streamId, true, forceRefresh);
    Result<ChannelGuide> result = co_await std::move(task);
    // An empty full guide is not stored, so it cannot replace a short guide already held; the
    // caller still receives it.
    if (self && !m_disposed && result.isOk() && !result.value().isEmpty()) {
        m_guides.insert(streamId, result.value());
        m_failed.remove(streamId);
        notify();
    }
    co_return result;
}

void EpgController::clear()
{
    // m_inFlight is left alone, since running fetches lower it themselves when they end.
    m_guides.clear();
    m_pending.clear();
    m_failed.clear();
    m_queue.clear();
    notify();
}

void EpgController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_clock.stop();
    m_queue.clear();
    m_pending.clear();
    disconnect(this, &EpgController::changed, nullptr, nullptr);
}
