#pragma once

#include "core/result.h"
#include "data/models/channel.h"
#include "data/models/channelguide.h"
#include "data/playlistclient.h"
#include "data/store/localstore.h"
#include "data/xmltv/xmltvguide.h"

#include <QCoroTask>
#include <QMap>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CatalogDownload;

// The M3U client's programme guide: the XMLTV files the playlist header names plus the profile's
// own guide address, each downloaded (plain or gzip), read as a stream, matched to the playlist's
// channels and kept as a compact cache per file with the playlist's refresh age. A file that fails
// leaves the others and its own previous cache in place. Event-loop only; the state is shared with
// running loads, so it outlives the client that started them.
class M3uGuide
{
public:
    struct Storage
    {
        LocalStore store;
        QString profileId;
        // How old a guide file's cache may get before it is fetched again; none means never.
        std::function<std::optional<std::chrono::seconds>()> refreshInterval;
    };

    // What a load needs from the client.
    struct Fetch
    {
        QNetworkAccessManager* http = nullptr;
        QMap<QString, QString> headers;
        QList<QUrl> sources;
        QList<Channel> channels;
        DownloadProgress progress;
        // Keeps the owner of `http` alive while a load runs.
        std::shared_ptr<void> keepAlive;
    };

    explicit M3uGuide(QString language);

    void attach(Storage storage) { m_state->storage = std::move(storage); }

    // The guide addresses of a playlist: the profile's own first, then the header's, resolved
    // against the playlist's link; only http, https and file addresses, without repeats.
    static QList<QUrl> sourcesFor(const Profile& profile, const QStringList& headerUrls);

    // The merged guide, loading it first when needed; concurrent callers share one load.
    QCoro::Task<std::shared_ptr<const XmltvGuide>> current(Fetch fetch);

    // Downloads and reads one guide file and replaces its cache; on failure the cache stays.
    QCoro::Task<Result<std::vector<XmltvGuideChannel>>> refresh(Fetch fetch, QUrl source);

    // The cache name of a guide address ("xmltv_" and a digest of it).
    static QString cacheName(const QUrl& source);

private:
    struct State
    {
        QString language;
        std::optional<Storage> storage;
        std::shared_ptr<const XmltvGuide> guide;
        std::shared_ptr<CatalogDownload> loading;
        QSet<QString> refreshing;
        std::unique_ptr<QTemporaryDir> scratch;
    };

    static QCoro::Task<void> load(std::shared_ptr<State> state, Fetch fetch);
    static QCoro::Task<Result<std::vector<XmltvGuideChannel>>> fetchSource(std::shared_ptr<State> state, Fetch fetch,
                                                                          QUrl source);
    static QCoro::Task<void> refreshInBackground(std::shared_ptr<State> state, Fetch fetch, QUrl source);
    static QCoro::Task<std::optional<std::vector<XmltvGuideChannel>>> readCache(std::shared_ptr<State> state,
                                                                              QString name);

    std::shared_ptr<State> m_state;
};
