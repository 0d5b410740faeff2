#pragma once

#include "data/m3u/m3uguide.h"
#include "data/m3u/m3uplaylist.h"
#include "data/models/profile.h"
#include "data/playlistclient.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <memory>
#include <optional>

// The playlist client of an M3U link: live channels only, no films, series or account. It downloads
// the whole file, checks that it is a playlist, parses it and answers from the parsed playlist, which
// it keeps; guides come from the XMLTV files the playlist or the profile names. Event-loop only.
class M3uClient : public PlaylistClient
{
public:
    explicit M3uClient(Profile profile);
    ~M3uClient() override;
    M3uClient(const M3uClient&) = delete;
    M3uClient& operator=(const M3uClient&) = delete;

    QCoro::Task<Result<AccountInfo>> authenticate() override;
    void applyAccountLimits(const AccountInfo&) override {}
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
    QMap<QString, QString> streamHeaders() const override;
    bool hasVod() const override { return false; }
    void attachStore(const LocalStore& store, const QString& profileId,
                     std::function<std::optional<std::chrono::seconds>()> refreshInterval) override;

    void close() override;

    // Entries of a short guide: the one on now and those after it.
    static constexpr int shortGuideLength = 4;

    // Until the response headers; the body itself has no limit. Tests shorten it.
    void setHeadersLimit(std::chrono::milliseconds limit) { m_state->headersLimit = limit; }

private:
    // What a running download touches, kept alive by it even if the client goes first.
    struct State
    {
        QNetworkAccessManager http;
        bool closed = false;
        std::optional<M3uPlaylist> playlist;
        std::chrono::milliseconds headersLimit{30000};
        // Texts of the interface language win, which follows the system locale.
        M3uGuide guide{QLocale::system().name()};
    };

    // The playlist's guide files as one guide; the whole of a channel's, or what is on now and next.
    QCoro::Task<Result<ChannelGuide>> guideOf(QString streamId, bool full);

    static QCoro::Task<Result<M3uPlaylist>> fetch(std::shared_ptr<State> state, Profile profile, DownloadProgress progress);

    Profile m_profile;
    std::shared_ptr<State> m_state;
};
