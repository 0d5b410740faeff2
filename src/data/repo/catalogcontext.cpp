/*
 * Holds the state that the catalog loads share, passes their progress on until disposal, and
 * judges the age of cached listings.
 */
#include "data/repo/catalogcontext.h"

#include "data/models/clock.h"

#include <QCoreApplication>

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
    // An age equal to the interval already counts as stale: with 3600 s the threshold is 3600000
    // ms. A time in the future gives a negative age and is not stale.
    return writtenAt.msecsTo(Clock::now()) >= std::chrono::milliseconds(*refreshInterval).count();
}
