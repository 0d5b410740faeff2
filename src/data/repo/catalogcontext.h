#pragma once

#include "core/pendingresult.h"
#include "core/result.h"
#include "data/playlistclient.h"
#include "data/repo/catalogloadprogress.h"
#include "data/store/documentcache.h"
#include "data/store/localstore.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One running listing download that later requests of the same listing join.
class CatalogDownload : public PendingResult<Result<void>>
{
};

// What the catalog repository shares with its running loads. Loads hold it by shared pointer, so a
// background refresh or a compaction still running after the repository was deleted finds
// everything it touches alive. Event-loop thread only.
struct CatalogContext
{
    CatalogContext(std::unique_ptr<PlaylistClient> ownClient, QString ownProfileId, LocalStore ownStore,
                   std::optional<std::chrono::seconds> interval);

    std::shared_ptr<PlaylistClient> client;
    QString profileId;
    LocalStore store;
    DocumentCache documents;
    // How old a listing may get before a background refresh; none means never.
    std::optional<std::chrono::seconds> refreshInterval;
    bool disposed = false;
    QHash<QString, std::shared_ptr<CatalogDownload>> downloads;
    // Listings being loaded, by name; each a PendingResult of its own record type.
    QHash<QString, std::shared_ptr<void>> loads;
    // Set by the repository; receives every progress change while not disposed.
    std::function<void(const std::optional<CatalogLoadProgress>&)> onProgress;

    // "p_" + profile id + "_" + name.
    QString key(const QString& name) const { return DocumentCache::key(profileId, name); }
    void publish(const std::optional<CatalogLoadProgress>& progress) const;
    bool isStale(const QDateTime& writtenAt) const;
};
