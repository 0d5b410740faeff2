/*
 * Downloads an M3U playlist, keeps the parsed result in a shared state and answers the playlist
 * client's questions from it. fetch does the download, the checks and the parsing, and stores the
 * playlist; authenticate and the live downloadList run it every time, while categories and guideOf
 * run it only when no playlist is kept yet. Guides are left to the M3uGuide in the same state, and
 * archive addresses to CatchupAddress. close marks the state closed and aborts its transfers,
 * after which a new fetch is refused.
 */
#include "data/m3u/m3uclient.h"

#include "core/failures.h"
#include "core/gzip.h"
#include "core/log.h"
#include "data/m3u/catchupaddress.h"
#include "data/m3u/m3uparser.h"
#include "data/models/clock.h"
#include "data/net/httptransfer.h"
#include "data/net/networkfailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <boost/json/serialize.hpp>

using namespace Qt::StringLiterals;

namespace {

// Writes "[", the channels' compact records separated by ",", then "]", gzip-compressed.
std::optional<QString> writeChannels(const QString& destination, const QList<Channel>& channels)
{
    const QString folder = QFileInfo(destination).absolutePath();
    if (!QDir().mkpath(folder))
        return u"Cannot create "_s + folder;
    QFile file(destination);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    GzipWriter gzip(&file);
    // Each step runs only while ok holds, so the first failure ends the writing and reaches the
    // return below. Two channels give "[a,b]", none gives "[]".
    bool ok = gzip.write("[");
    for (qsizetype i = 0; ok && i < channels.size(); ++i) {
        const std::string record = boost::json::serialize(channels[i].toJson());
        ok = (i == 0 || gzip.write(",")) && gzip.write(QByteArrayView(record.data(), qsizetype(record.size())));
    }
    // finish must come after the closing bracket and before the flush, since it completes the
    // compressed stream that the flush then hands to the system.
    ok = ok && gzip.write("]") && gzip.finish() && file.flush();
    // The compressor's message comes first; the file's own is used when the compressor has none,
    // as when only the flush failed.
    if (!ok)
        return gzip.errorString().isEmpty() ? file.errorString() : gzip.errorString();
    return std::nullopt;
}

} // namespace

M3uClient::M3uClient(Profile profile) : m_profile(std::move(profile)), m_state(std::make_shared<State>()) {}

void M3uClient::attachStore(const LocalStore& store, const QString& profileId,
                            std::function<std::optional<std::chrono::seconds>()> refreshInterval)
{
    m_state->guide.attach({.store = store, .profileId = profileId, .refreshInterval = std::move(refreshInterval)});
}

// Coroutines holding a copy of the state pointer keep the state alive past this point; close makes
// their transfers end early.
M3uClient::~M3uClient()
{
    close();
}

void M3uClient::close()
{
    if (m_state->closed)
        return;
    // Set before the abort, so that code resumed by it already finds the client closed.
    m_state->closed = true;
    HttpTransfer::abortAll(&m_state->http);
}

// Static, with state and profile taken by value: the coroutine frame owns what it needs and does
// not touch the client after a suspension. Each failure becomes an Err with the kind of failure
// the caller can show.
QCoro::Task<Result<M3uPlaylist>> M3uClient::fetch(std::shared_ptr<State> state, Profile profile, DownloadProgress progress)
{
    if (state->closed)
        co_return Err{PlaylistClients::closedFailure()};
    QNetworkRequest request(profile.baseUrl);
    request.setRawHeader("User-Agent", PlaylistClients::userAgentFor(profile).toUtf8());
    request.setRawHeader("Accept", "*/*");

    QByteArray body;
    std::optional<qint64> announced;
    HttpTransferReceiver receiver;
    // The callbacks refer to locals of this coroutine, which stay valid because the frame waits
    // for the transfer to end.
    receiver.onHeaders = [&announced](int, std::optional<qint64> length) {
        announced = length;
        return true;
    };
    receiver.onChunk = [&](QByteArrayView chunk) {
        body.append(chunk);
        if (progress)
            progress(body.size(), announced);
        return true;
    };
    auto transfer = HttpTransfer::get(&state->http, request, {.headers = state->headersLimit}, std::move(receiver));
    const HttpTransferEnd end = co_await std::move(transfer);
    // How the transfer ended is settled before the status is read: an interrupted answer may carry
    // a good status and still hold half a playlist.
    if (end.how != HttpTransferEnd::How::completed)
        co_return Err{NetworkFailure::of(end, u"m3u.fetch"_s, Failures::network(end.errorText))};
    if (end.status == 401 || end.status == 403)
        co_return Err{Failures::auth()};
    if (end.status == 404)
        co_return Err{Failures::notFound(u"That playlist"_s)};
    if (end.status >= 400)
        co_return Err{Failures::server(end.status)};

    // Read as UTF-8 where it lies; malformed bytes become replacement characters in the fields kept
    // rather than failing the whole playlist.
    if (!M3uParser::looksLikeM3u(QByteArrayView(body)))
        co_return Err{Failures::notAPlaylist()};
    M3uPlaylist playlist = M3uParser::parse(QByteArrayView(body));
    // Frees the downloaded text before the playlist is copied, which lowers the memory peak for
    // large lists.
    body = QByteArray();
    QString summary = u"read %1 channels in %2 groups"_s.arg(playlist.channels.size()).arg(playlist.groups.size());
    if (playlist.unusable > 0)
        summary += u" (%1 unusable)"_s.arg(playlist.unusable);
    log().info(u"m3u"_s, summary);
    // The state gets a copy and the caller the original. Failures return earlier, so a playlist
    // kept from an earlier fetch survives them.
    state->playlist = playlist;
    co_return Ok(std::move(playlist));
}

// An M3U link has no account to ask, so a playlist that downloads and parses counts as signed in.
// An empty one does too, with a message to say so. The fetch also leaves the playlist in the
// state, ready for categories and guideOf.
QCoro::Task<Result<AccountInfo>> M3uClient::authenticate()
{
    auto fetching = fetch(m_state, m_profile, {});
    const Result<M3uPlaylist> playlist = co_await std::move(fetching);
    if (!playlist.isOk())
        co_return Err{playlist.failure()};
    AccountInfo account;
    account.auth = true;
    account.status = u"Active"_s;
    if (playlist.value().channels.isEmpty())
        account.message = u"This playlist has no channels."_s;
    co_return Ok(std::move(account));
}

QCoro::Task<Result<QList<Category>>> M3uClient::categories(MediaKind kind)
{
    // Films and series are an empty success rather than a failure, so a caller asking for every
    // kind is not stopped here.
    if (kind != MediaKind::live)
        co_return Ok(QList<Category>());
    auto state = m_state;
    if (state->playlist)
        co_return Ok(state->playlist->groups);
    auto fetching = fetch(state, m_profile, {});
    const Result<M3uPlaylist> playlist = co_await std::move(fetching);
    if (!playlist.isOk())
        co_return Err{playlist.failure()};
    co_return Ok(playlist.value().groups);
}

// A live list is downloaded afresh even when a playlist is kept, so that a reload sees changes.
// Other kinds skip the network and still write a file, an empty array.
QCoro::Task<Result<void>> M3uClient::downloadList(MediaKind kind, QString destination, DownloadProgress progress)
{
    QList<Channel> channels;
    if (kind == MediaKind::live) {
        auto fetching = fetch(m_state, m_profile, std::move(progress));
        const Result<M3uPlaylist> playlist = co_await std::move(fetching);
        if (!playlist.isOk())
            co_return Err{playlist.failure()};
        // Works on a separate list: the guide ids filled in below go to the written file, not to
        // the playlist in the state.
        channels = playlist.value().channels;
        // Channels without a tvg-id are matched to the guides by their name; giving that name as
        // their guide id lets the screens ask for their guide at all.
        if (!M3uGuide::sourcesFor(m_profile, playlist.value().guideUrls).isEmpty()) {
            for (Channel& channel : channels) {
                if (!channel.epgChannelId)
                    channel.epgChannelId = channel.name;
            }
        }
    }
    // A failed write is logged and reported as a storage failure, with the same text in both.
    if (const std::optional<QString> error = writeChannels(destination, channels)) {
        log().error(u"m3u.write"_s, *error);
        co_return Err{Failures::storage(*error)};
    }
    co_return Ok();
}

QCoro::Task<Result<MovieDetail>> M3uClient::movieInfo(QString)
{
    co_return Err{Failures::notFound(u"That film"_s)};
}

QCoro::Task<Result<SeriesDetail>> M3uClient::seriesInfo(QString)
{
    co_return Err{Failures::notFound(u"That series"_s)};
}

QCoro::Task<Result<ChannelGuide>> M3uClient::shortEpg(QString streamId)
{
    return guideOf(std::move(streamId), false);
}

QCoro::Task<Result<ChannelGuide>> M3uClient::fullEpg(QString streamId)
{
    return guideOf(std::move(streamId), true);
}

// Serves both guide requests. It makes sure a playlist is there, returns an empty guide when no
// source is named, and otherwise waits for the merged guide and picks out one channel. The short
// form is cut from the whole one, so both agree.
QCoro::Task<Result<ChannelGuide>> M3uClient::guideOf(QString streamId, bool full)
{
    const std::shared_ptr<State> state = m_state;
    if (!state->playlist) {
        auto fetching = fetch(state, m_profile, {});
        const Result<M3uPlaylist> playlist = co_await std::move(fetching);
        if (!playlist.isOk())
            co_return Err{playlist.failure()};
    }
    const QList<QUrl> sources = M3uGuide::sourcesFor(m_profile, state->playlist->guideUrls);
    if (sources.isEmpty())
        co_return Ok(ChannelGuide::empty());
    // The client may have been closed while the playlist download was suspended, so this is
    // checked again before more transfers start.
    if (state->closed)
        co_return Err{PlaylistClients::closedFailure()};
    // keepAlive holds the state, and with it the network manager that http points to, for as long
    // as the guide work keeps this request.
    M3uGuide::Fetch guideFetch{.http = &state->http,
                               .headers = streamHeaders(),
                               .sources = sources,
                               .channels = state->playlist->channels,
                               .progress = {},
                               .keepAlive = state};
    auto loading = state->guide.current(std::move(guideFetch));
    const std::shared_ptr<const XmltvGuide> guide = co_await std::move(loading);
    ChannelGuide whole = guide->guideFor(streamId);
    if (full)
        co_return Ok(std::move(whole));
    // Now and what follows, as a panel's short guide gives it.
    const QDateTime now = Clock::now();
    // Skips finished programmes and stops at shortGuideLength entries: with six still to come, the
    // first four are taken. That they are the nearest four depends on the guide's programmes being
    // in time order.
    QList<Programme> coming;
    for (const Programme& programme : whole.programmes()) {
        if (!programme.isFinished(now))
            coming.append(programme);
        if (coming.size() == shortGuideLength)
            break;
    }
    co_return Ok(ChannelGuide::normalised(std::move(coming)));
}

// The requested format is ignored, because a playlist entry has just the one address.
QUrl M3uClient::liveStreamUrl(const Channel& channel, StreamFormat) const
{
    return QUrl(channel.url.value_or(channel.streamId));
}

QUrl M3uClient::movieStreamUrl(const Movie& movie) const
{
    // A playlist has no films; the id is the only address there is.
    return QUrl(movie.streamId);
}

QUrl M3uClient::episodeStreamUrl(const Episode& episode) const
{
    return QUrl(episode.id);
}

QUrl M3uClient::timeshiftUrl(const Channel& channel, const QDateTime& start, std::chrono::milliseconds duration) const
{
    // A channel without an archive form of its own plays live.
    const std::optional<QString> archive = CatchupAddress::build(
        channel, start, std::chrono::duration_cast<std::chrono::seconds>(duration), Clock::now());
    // The duration was cut to whole seconds above, so 90500 ms counts as 90 seconds.
    return archive ? QUrl(*archive) : liveStreamUrl(channel, StreamFormat::automatic);
}

// fetch sends the same two headers, so the guide downloads and the playlist download present
// themselves alike.
QMap<QString, QString> M3uClient::streamHeaders() const
{
    return {{u"User-Agent"_s, PlaylistClients::userAgentFor(m_profile)}, {u"Accept"_s, u"*/*"_s}};
}
