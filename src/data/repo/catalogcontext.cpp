#include "data/repo/catalogcontext.h"

#include "data/models/clock.h"

#include <QCoreApplication>

void CatalogDownload::finish(Result<void> result)
{
    m_result = std::move(result);
    std::vector<std::coroutine_handle<>> waiters;
    waiters.swap(m_waiters);
    QObject* loop = QCoreApplication::instance();
    for (const std::coroutine_handle<> waiter : waiters)
        QMetaObject::invokeMethod(loop, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

CatalogContext::CatalogContext(std::unique_ptr<PlaylistClient> ownClient, QString ownProfileId, LocalStore ownStore,
                               std::optional<std::chrono::seconds> interval)
    : client(std::move(ownClient)), profileId(std::move(ownProfileId)), store(ownStore), documents(ownStore),
      refreshInterval(interval)
{
}

void CatalogContext::publish(const std::optional<CatalogLoadProgress>& progress) const
{
    if (!disposed && onProgress)
        onProgress(progress);
}

bool CatalogContext::isStale(const QDateTime& writtenAt) const
{
    if (!refreshInterval)
        return false;
    return writtenAt.msecsTo(Clock::now()) >= std::chrono::milliseconds(*refreshInterval).count();
}
