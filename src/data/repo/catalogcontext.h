#pragma once

#include "core/result.h"
#include "data/playlistclient.h"
#include "data/repo/catalogloadprogress.h"
#include "data/store/documentcache.h"
#include "data/store/localstore.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One running listing download that later requests of the same listing join: each of them gets
// its result. Event-loop thread only.
class CatalogDownload
{
public:
    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<CatalogDownload> download) : m_download(std::move(download)) {}
        bool await_ready() const noexcept { return m_download->m_result.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) { m_download->m_waiters.push_back(waiter); }
        Result<void> await_resume() const { return *m_download->m_result; }

    private:
        std::shared_ptr<CatalogDownload> m_download;
    };

    // Keeps the result and resumes every waiter from the event loop, so their stacks do not nest
    // inside the finishing download.
    void finish(Result<void> result);

private:
    std::optional<Result<void>> m_result;
    std::vector<std::coroutine_handle<>> m_waiters;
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
    // Set by the repository; receives every progress change while not disposed.
    std::function<void(const std::optional<CatalogLoadProgress>&)> onProgress;

    // "p_" + profile id + "_" + name.
    QString key(const QString& name) const { return DocumentCache::key(profileId, name); }
    void publish(const std::optional<CatalogLoadProgress>& progress) const;
    bool isStale(const QDateTime& writtenAt) const;
};
