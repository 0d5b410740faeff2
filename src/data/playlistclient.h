#pragma once

#include "core/result.h"
#include "data/accountinfo.h"
#include "data/models/category.h"
#include "data/models/channel.h"
#include "data/models/channelguide.h"
#include "data/models/episode.h"
#include "data/models/mediakind.h"
#include "data/models/movie.h"
#include "data/models/moviedetail.h"
#include "data/models/profile.h"
#include "data/models/seriesdetail.h"
#include "data/models/streamformat.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class LocalStore;

// Called once per received chunk with the bytes so far and the announced total, when there is one.
using DownloadProgress = std::function<void(qint64 received, std::optional<qint64> total)>;

// Everything the program asks of a provider. The session, the catalog, the playable builders and the
// playlist form hold only this interface and never ask which kind of playlist is behind it.
// Asynchronous operations never throw; they complete with a Result. Every call comes from the
// one event loop; operations may overlap.
class PlaylistClient
{
public:
    virtual ~PlaylistClient() = default;

    virtual QCoro::Task<Result<AccountInfo>> authenticate() = 0;
    // Adopts the account's connection allowance as the client's own request concurrency.
    virtual void applyAccountLimits(const AccountInfo& account) = 0;

    virtual QCoro::Task<Result<QList<Category>>> categories(MediaKind kind) = 0;
    // Writes the whole listing of the kind, gzip-compressed, to `destination` (replacing it).
    virtual QCoro::Task<Result<void>> downloadList(MediaKind kind, QString destination, DownloadProgress progress) = 0;
    virtual QCoro::Task<Result<MovieDetail>> movieInfo(QString streamId) = 0;
    virtual QCoro::Task<Result<SeriesDetail>> seriesInfo(QString seriesId) = 0;
    virtual QCoro::Task<Result<ChannelGuide>> shortEpg(QString streamId) = 0;
    virtual QCoro::Task<Result<ChannelGuide>> fullEpg(QString streamId) = 0;

    virtual QUrl liveStreamUrl(const Channel& channel, StreamFormat format) const = 0;
    virtual QUrl movieStreamUrl(const Movie& movie) const = 0;
    virtual QUrl episodeStreamUrl(const Episode& episode) const = 0;
    virtual QUrl timeshiftUrl(const Channel& channel, const QDateTime& start, std::chrono::milliseconds duration) const = 0;
    // A second form of the same archive address, tried when the first does not open; none by default.
    virtual std::optional<QUrl> timeshiftAlternateUrl(const Channel&, const QDateTime&, std::chrono::milliseconds) const
    {
        return std::nullopt;
    }
    virtual QMap<QString, QString> streamHeaders() const = 0;
    virtual bool hasVod() const = 0;

    // Where a client may keep caches of its own (the M3U client its guide files), with the playlist's
    // refresh age as it is at each look. Clients that keep nothing ignore it.
    virtual void attachStore(const LocalStore&, const QString& /*profileId*/,
                             std::function<std::optional<std::chrono::seconds>()> /*refreshInterval*/)
    {
    }
    // Ends the client for good; a second call does nothing.
    virtual void close() = 0;
};

namespace PlaylistClients {
// The User-Agent both clients send when the playlist names none.
inline constexpr auto defaultUserAgent = "VLC/3.0.20 LibVLC/3.0.20";
// The playlist's own User-Agent, or the default.
QString userAgentFor(const Profile& profile);
// The answer of every request operation after close.
Failure closedFailure();
} // namespace PlaylistClients
