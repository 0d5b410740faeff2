/*
 * Sends the player API's requests for one profile and turns the answers into records or failures.
 * Each API call goes through a shared XtreamConnection, which does the waiting, retrying and
 * decoding, and the result is then read by XtreamAnswers or a record's own fromJson. Stream
 * addresses are built on the spot, without a request. A successful sign-in also stores the panel's
 * time zone in the connection, which the catch-up addresses read later, so authenticate should
 * come before them.
 */
#include "data/xtream/xtreamclient.h"

#include "core/failures.h"
#include "core/json/json.h"
#include "core/log.h"
#include "data/xtream/xtreamanswers.h"

using namespace Qt::StringLiterals;

namespace {

// The player API's actions for each kind: its categories and its whole listing.
struct KindActions
{
    QString categories;
    QString listing;
};

// A value outside the three cases ends in empty names, and an empty action is what the connection
// sends as a sign-in. A new kind therefore needs its own case here.
KindActions actionsFor(MediaKind kind)
{
    switch (kind) {
    case MediaKind::live:
        return {u"get_live_categories"_s, u"get_live_streams"_s};
    case MediaKind::movie:
        return {u"get_vod_categories"_s, u"get_vod_streams"_s};
    case MediaKind::series:
        return {u"get_series_categories"_s, u"get_series"_s};
    }
    return {};
}

} // namespace

// The connection's initialiser reads m_profile after the parameter has been moved from, so
// m_profile must stay declared before m_connection in the class.
XtreamClient::XtreamClient(Profile profile, XtreamTiming timing)
    : m_profile(std::move(profile)),
      m_connection(std::make_shared<XtreamConnection>(
          XtreamAddress(m_profile.baseUrl, m_profile.username, m_profile.password), PlaylistClients::userAgentFor(m_profile), timing))
{
}

XtreamClient::~XtreamClient()
{
    // Called from a destructor, this runs this class's own close(), not an override further down.
    // Running requests hold the connection through their own shared pointer and end by themselves.
    close();
}

void XtreamClient::close()
{
    m_connection->close();
}

QCoro::Task<Result<AccountInfo>> XtreamClient::authenticate()
{
    // The local copy keeps the connection alive across the wait. The client may be deleted
    // meanwhile, so nothing after the co_await may touch a member; the other requests follow the
    // same rule.
    auto connection = m_connection;
    auto request = XtreamConnection::requestJson(connection, {{}, {}, connection->timing().signIn});
    const Result<JsonDocument> answer = co_await std::move(request);
    if (!answer.isOk())
        co_return Err{answer.failure()};
    // The element points into the document held by answer, which therefore has to stay in scope
    // until the account has been read.
    const simdjson::dom::element root = answer.value().root();
    if (Json::of(root).raw().size() == 0)
        co_return Err{Failures::badResponse().copyWith(
            u"That address answered, but not like an Xtream server. Check the host and port."_s,
            u"failure.badResponse.notXtream"_s)};
    AccountInfo account = XtreamAnswers::account(root);
    // Expiry is tested first, so an account that still signs in but has run out gets its own
    // message. When auth is false, the panel's message is passed on instead, whatever the expiry
    // date says.
    if (account.auth && account.isExpired())
        co_return Err{Failures::auth().copyWith(u"This subscription has expired."_s, u"failure.auth.expired"_s)};
    if (!account.auth)
        co_return Err{Failures::auth(account.message)};
    // Catch-up starts are counted in the panel's clock, which need not be the viewer's.
    connection->setPanelZone(account.serverZone());
    co_return Ok(std::move(account));
}

void XtreamClient::applyAccountLimits(const AccountInfo& account)
{
    // A missing, zero or negative limit says nothing useful, so the present concurrency stays.
    if (!account.maxConnections || *account.maxConnections <= 0)
        return;
    // The cap is applied in 64 bits before narrowing, so an absurd 5000000000 becomes 4 instead of
    // overflowing an int. A panel allowing 1 gets 1, and one allowing 10 gets 4.
    const int limit = int(std::min<qint64>(*account.maxConnections, 4));
    if (limit == m_connection->concurrency())
        return;
    m_connection->setConcurrency(limit);
    log().info(u"xtream"_s, u"API concurrency set to "_s + QString::number(limit) + u" from max_connections"_s);
}

QCoro::Task<Result<QList<Category>>> XtreamClient::categories(MediaKind kind)
{
    auto connection = m_connection;
    auto request =
        XtreamConnection::requestJson(connection, {actionsFor(kind).categories, {}, connection->timing().request});
    const Result<JsonDocument> answer = co_await std::move(request);
    if (!answer.isOk())
        co_return Err{answer.failure()};
    co_return Ok(XtreamAnswers::categories(answer.value().root(), kind));
}

QCoro::Task<Result<void>> XtreamClient::downloadList(MediaKind kind, QString destination, DownloadProgress progress)
{
    // Not a coroutine itself: it hands the connection's shared pointer to the static download and
    // returns that task, so the transfer never needs this client again.
    return XtreamConnection::download(m_connection, actionsFor(kind).listing, std::move(destination), std::move(progress));
}

QCoro::Task<Result<MovieDetail>> XtreamClient::movieInfo(QString streamId)
{
    auto connection = m_connection;
    auto request = XtreamConnection::requestJson(
        connection, {u"get_vod_info"_s, {{u"vod_id"_s, streamId}}, connection->timing().request});
    const Result<JsonDocument> answer = co_await std::move(request);
    if (!answer.isOk())
        co_return Err{answer.failure()};
    std::optional<MovieDetail> detail = MovieDetail::fromJson(Json::of(answer.value().root()));
    // An answer that parses but yields no usable film is reported as not found rather than as a
    // bad response.
    if (!detail)
        co_return Err{Failures::notFound(u"That film"_s)};
    co_return Ok(std::move(*detail));
}

QCoro::Task<Result<SeriesDetail>> XtreamClient::seriesInfo(QString seriesId)
{
    auto connection = m_connection;
    // Series details get their own time limit, by default 45 seconds against the 25 of ordinary
    // requests.
    auto request = XtreamConnection::requestJson(
        connection, {u"get_series_info"_s, {{u"series_id"_s, seriesId}}, connection->timing().seriesInfo});
    const Result<JsonDocument> answer = co_await std::move(request);
    if (!answer.isOk())
        co_return Err{answer.failure()};
    co_return Ok(SeriesDetail::fromJson(Json::of(answer.value().root()), seriesId));
}

QCoro::Task<Result<ChannelGuide>> XtreamClient::shortEpg(QString streamId)
{
    // Only the action and parameters differ between the short and the full guide; both hand over a
    // copy of the connection, and the stream id goes along again to label the programmes.
    return guide(m_connection,
                 {u"get_short_epg"_s, {{u"stream_id"_s, streamId}, {u"limit"_s, u"8"_s}}, m_connection->timing().request},
                 streamId);
}

QCoro::Task<Result<ChannelGuide>> XtreamClient::fullEpg(QString streamId)
{
    return guide(m_connection, {u"get_simple_data_table"_s, {{u"stream_id"_s, streamId}}, m_connection->timing().request},
                 streamId);
}

// Static, so that it cannot reach the client's members after the wait; everything it needs is
// taken by value into the coroutine.
QCoro::Task<Result<ChannelGuide>> XtreamClient::guide(std::shared_ptr<XtreamConnection> connection, XtreamCall call,
                                                      QString streamId)
{
    auto request = XtreamConnection::requestJson(connection, std::move(call));
    const Result<JsonDocument> answer = co_await std::move(request);
    if (!answer.isOk())
        co_return Err{answer.failure()};
    co_return Ok(XtreamAnswers::guide(answer.value().root(), streamId));
}

QUrl XtreamClient::liveStreamUrl(const Channel& channel, StreamFormat format) const
{
    // Any format other than HLS gets the transport stream ending: stream 42 becomes 42.m3u8 or
    // 42.ts.
    const QString extension = format == StreamFormat::hls ? u"m3u8"_s : u"ts"_s;
    return m_connection->address().stream(u"live"_s, channel.streamId + u'.' + extension);
}

QUrl XtreamClient::movieStreamUrl(const Movie& movie) const
{
    // The mp4 ending stands in only when the panel named no container at all.
    return m_connection->address().stream(u"movie"_s, movie.streamId + u'.' + movie.containerExtension.value_or(u"mp4"_s));
}

QUrl XtreamClient::episodeStreamUrl(const Episode& episode) const
{
    return m_connection->address().stream(u"series"_s, episode.id + u'.' + episode.containerExtension.value_or(u"mp4"_s));
}

QUrl XtreamClient::timeshiftUrl(const Channel& channel, const QDateTime& start, std::chrono::milliseconds duration) const
{
    // The zone is unset until a sign-in has succeeded, and it is passed on as it is then.
    return m_connection->address().timeshift(channel.streamId, start, duration, m_connection->panelZone());
}

std::optional<QUrl> XtreamClient::timeshiftAlternateUrl(const Channel& channel, const QDateTime& start,
                                                        std::chrono::milliseconds duration) const
{
    // Some panels serve only the path form.
    return m_connection->address().timeshiftPath(channel.streamId, start, duration, m_connection->panelZone());
}

QMap<QString, QString> XtreamClient::streamHeaders() const
{
    // Worked out from the same profile as the connection's user agent, so the player introduces
    // itself to the panel just as the API requests do.
    return {{u"User-Agent"_s, PlaylistClients::userAgentFor(m_profile)}};
}
