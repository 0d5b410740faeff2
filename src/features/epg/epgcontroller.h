#pragma once

#include "core/result.h"
#include "data/models/channel.h"
#include "data/models/channelguide.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <deque>
#include <functional>

class CatalogRepository;

// Guide data for the rows of the Live TV list: keeps the guides fetched so far, takes a request for
// every row that is drawn, fetches at most two at a time from a queue of the 60 most recent requests
// (rows scrolled far away lose their turn), and ticks every 30 s so "now" lines move on.
// Owned by the live screen's model. Event-loop thread only.
class EpgController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the live screen's model")
    // Grows on every notification; bindings that read guides depend on it.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    static constexpr int maxQueued = 60;
    static constexpr int maxInFlight = 2;
    static constexpr std::chrono::seconds tick{30};

    // A stream id, whether the whole guide is wanted, and whether to skip the cache.
    using Fetch = std::function<QCoro::Task<Result<ChannelGuide>>(QString streamId, bool full, bool forceRefresh)>;

    explicit EpgController(Fetch fetch, QObject* parent = nullptr);
    ~EpgController() override;

    // Guides from the repository, which may go away first (its fetches then fail).
    static Fetch fetchFrom(CatalogRepository* catalog);

    void startClock();
    void request(const Channel& channel);
    std::optional<Programme> nowOn(const QString& streamId) const;
    // For a row: { title, progress } of the programme on air, or null.
    Q_INVOKABLE QVariant nowFor(const QString& streamId) const;
    QCoro::Task<Result<ChannelGuide>> fullGuide(QString streamId, bool forceRefresh);
    void clear();
    void dispose();

    int revision() const { return m_revision; }
    bool isDisposed() const { return m_disposed; }
    int inFlight() const { return m_inFlight; }
    QStringList queued() const { return {m_queue.begin(), m_queue.end()}; }
    bool hasGuide(const QString& streamId) const { return m_guides.contains(streamId); }
    bool hasFailed(const QString& streamId) const { return m_failed.contains(streamId); }

Q_SIGNALS:
    void changed();

private:
    void drain();
    QCoro::Task<void> fetchShort(QString streamId);
    void notify();

    Fetch m_fetch;
    QHash<QString, ChannelGuide> m_guides;
    QSet<QString> m_pending;
    QSet<QString> m_failed;
    std::deque<QString> m_queue;
    int m_inFlight = 0;
    int m_revision = 0;
    bool m_disposed = false;
    QTimer m_clock;
};
