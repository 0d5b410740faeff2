#pragma once

#include "data/models/profile.h"
#include "data/playlistclient.h"
#include "data/xtream/xtreamconnection.h"

#include <memory>

// The playlist client of an Xtream panel's player API: sign-in, categories, listings streamed to
// files, details, guides and the panel's stream addresses. The request machinery lives in
// XtreamConnection; this class turns answers into records. Event-loop only.
class XtreamClient : public PlaylistClient
{
public:
    explicit XtreamClient(Profile profile, XtreamTiming timing = XtreamTiming{});
    // Closes the client; requests still unwinding keep their connection alive until they end.
    ~XtreamClient() override;
    XtreamClient(const XtreamClient&) = delete;
    XtreamClient& operator=(const XtreamClient&) = delete;

    QCoro::Task<Result<AccountInfo>> authenticate() override;
    void applyAccountLimits(const AccountInfo& account) override;
    QCoro::Task<Result<QList<Category>>> categories(MediaKind kind) override;
    QCoro::Task<Result<void>> downloadList(MediaKind kind, QString destination, DownloadProgress progress) override;
    QCoro::Task<Result<MovieDetail>> movieInfo(QString streamId) override;
    QCoro::Task<Result<SeriesDetail>> seriesInfo(QString seriesId) override;
    QCoro::Task<Result<ChannelGuide>> shortEpg(QString streamId) override;
    QCoro::Task<Result<ChannelGuide>> fullEpg(QString streamId) override;

    QUrl liveStreamUrl(const Channel& channel, StreamFormat format) const override;
    QUrl movieStreamUrl(const Movie& movie) const override;
    QUrl episodeStreamUrl(const Episode& episode) const override;
    QUrl timeshiftUrl(const Channel& channel, const QDateTime& start, std::chrono::milliseconds duration) const override;
    std::optional<QUrl> timeshiftAlternateUrl(const Channel& channel, const QDateTime& start,
                                              std::chrono::milliseconds duration) const override;
    QMap<QString, QString> streamHeaders() const override;
    bool hasVod() const override { return true; }

    void close() override;

    // Most API requests allowed at once.
    int concurrency() const { return m_connection->concurrency(); }

private:
    static QCoro::Task<Result<ChannelGuide>> guide(std::shared_ptr<XtreamConnection> connection, XtreamCall call,
                                                   QString streamId);

    Profile m_profile;
    std::shared_ptr<XtreamConnection> m_connection;
};
