#pragma once

#include "core/result.h"
#include "data/models/category.h"
#include "data/models/channel.h"
#include "data/models/channelguide.h"
#include "data/models/mediakind.h"
#include "data/models/movie.h"
#include "data/models/moviedetail.h"
#include "data/models/profile.h"
#include "data/models/series.h"
#include "data/models/seriesdetail.h"
#include "data/playlistclient.h"
#include "data/repo/catalogloadprogress.h"
#include "data/repo/cataloglistings.h"
#include "data/store/localstore.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>

struct CatalogContext;

// The one place that fetches and keeps the connected playlist's listings, categories, guides and
// details. Made by the session after a sign-in; owns the provider client and closes it on dispose.
// Running loads keep what they need alive on their own, so the object may go while they finish.
class CatalogRepository : public QObject
{
    Q_OBJECT
    // A CatalogLoadProgress, or null when idle.
    Q_PROPERTY(QVariant progress READ progressValue NOTIFY progressChanged)

public:
    static constexpr std::chrono::seconds categoriesFreshFor{259200};
    static constexpr std::chrono::seconds guideFreshFor{1800};

    CatalogRepository(std::unique_ptr<PlaylistClient> client, Profile profile,
                      std::optional<std::chrono::seconds> refreshInterval, LocalStore store, QObject* parent = nullptr);
    ~CatalogRepository() override;

    const Profile& profile() const { return m_profile; }
    PlaylistClient& client() const;
    std::optional<std::chrono::seconds> refreshInterval() const;
    // Applies from the next staleness check.
    void setRefreshInterval(std::optional<std::chrono::seconds> interval);

    QCoro::Task<Result<SharedList<Channel>>> channels(bool forceRefresh = false) const;
    QCoro::Task<Result<SharedList<Movie>>> movies(bool forceRefresh = false) const;
    QCoro::Task<Result<SharedList<Series>>> series(bool forceRefresh = false) const;
    QCoro::Task<Result<QList<Category>>> categories(MediaKind kind, bool forceRefresh = false) const;
    QCoro::Task<Result<ChannelGuide>> guide(QString streamId, bool full = false, bool forceRefresh = false) const;
    QCoro::Task<Result<MovieDetail>> movieDetail(QString streamId) const;
    QCoro::Task<Result<SeriesDetail>> seriesDetail(QString seriesId) const;

    // The first channels of the whole live list in display order, as the last visit kept them, to
    // draw while the listing itself is read; empty when none are kept.
    QCoro::Task<QList<Channel>> channelHead() const;
    void keepChannelHead(const QList<Channel>& head) const;

    // Deletes the playlist's cached listings, categories and guides; every viewer's user data stays.
    QCoro::Task<void> clearCache() const;

    // Stops running parses at their next element, stops publishing progress and closes the client.
    void dispose();
    bool isDisposed() const;

    const std::optional<CatalogLoadProgress>& progress() const { return m_progress; }
    QVariant progressValue() const;

Q_SIGNALS:
    void progressChanged();

private:
    Profile m_profile;
    std::shared_ptr<CatalogContext> m_context;
    std::optional<CatalogLoadProgress> m_progress;
};
