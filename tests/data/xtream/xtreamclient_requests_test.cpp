/*
 * Runs XtreamClient's API requests against a local test panel and checks retries, the limit on
 * parallel requests, closing, parsing and the addresses it builds. Faults set on the panel make
 * answers slow, wrong or failing, and the panel's own request log and counters then show what was
 * really sent and when. Tests of the limit start several tasks at once, wait until the panel
 * reports the expected number in flight, and only then change the limit or close the client.
 * Timing bounds rely on the start and end times in the panel's log.
 */
#include "xtreampanel.h"

#include "core/log.h"
#include "support/panel/httpfetch.h"

#include <QRegularExpression>

namespace {

// Builds one fault rule for the panel: the API action it applies to plus its effects. Effects are
// inserted after the action, so one with the key "action" would replace it.
QJsonObject fault(const QString& action, std::initializer_list<QPair<QString, QJsonValue>> effects)
{
    QJsonObject rule{{u"action"_s, action}};
    for (const auto& [key, value] : effects)
        rule.insert(key, value);
    return rule;
}

QJsonObject accountWithMax(int maxConnections)
{
    return QJsonObject{{u"username"_s, u"demo"_s}, {u"password"_s, u"demo"_s}, {u"max_connections"_s, maxConnections}};
}

// QCoro tasks start running when they are created, so all the requests are under way or queued
// when this returns, before a caller waits for the first of them. The caller must keep the vector
// and run every task to its end.
std::vector<QCoro::Task<Result<QList<Category>>>> startCategoryRequests(XtreamClient& client, int count)
{
    std::vector<QCoro::Task<Result<QList<Category>>>> tasks;
    for (int i = 0; i < count; ++i)
        tasks.push_back(client.categories(MediaKind::live));
    return tasks;
}

} // namespace

TEST_F(XtreamPanelTest, ServerErrorsAreRetriedTwiceWithGrowingPauses)
{
    startPanel();
    // The rule sets no "times", so it goes on failing the retries as well, unlike the HTML rule in
    // the next test.
    panel->setFaults(QJsonArray{fault(u"get_live_categories"_s, {{u"status"_s, 503}})});
    // Uses the default timing instead of quickTiming, because the real pauses are measured here.
    XtreamClient& xtream = makeClient(XtreamTiming{});

    const Result<QList<Category>> result = runTask(xtream.categories(MediaKind::live));

    ASSERT_FALSE(result.isOk());
    EXPECT_EQ(result.failure().kind(), FailureKind::server);
    EXPECT_EQ(result.failure().status(), 503);
    const QJsonArray requests = panel->apiRequests(u"get_live_categories"_s);
    ASSERT_EQ(requests.size(), 3);
    // Each gap runs from the end of one answer to the start of the next request, so the time the
    // panel spends answering isn't counted. The pauses are 800 and 1600 ms plus up to 250 ms of
    // random extra. The upper bounds add 100 ms for overhead: 800 + 250 + 100 = 1150.
    const qint64 firstGap = requests[1][u"start_ms"_s].toInteger() - requests[0][u"end_ms"_s].toInteger();
    const qint64 secondGap = requests[2][u"start_ms"_s].toInteger() - requests[1][u"end_ms"_s].toInteger();
    // The pause plus the loopback round trip and scheduling.
    EXPECT_GE(firstGap, 790);
    EXPECT_LE(firstGap, 1150);
    EXPECT_GE(secondGap, 1590);
    EXPECT_LE(secondGap, 1950);

    // Anchored at both ends, so the log line may hold the host, the port, the action and the retry
    // figures and nothing else. The groups capture the retry number and the announced wait.
    const QRegularExpression line(u"^127\\.0\\.0\\.1:\\d+ get_live_categories failed \\(server\\), retry ([12])/2 in (\\d+)ms$"_s);
    QList<int> retries;
    for (const LogEntry& entry : log().entries()) {
        const auto match = line.match(entry.message);
        if (entry.tag == u"xtream"_s && entry.level == LogLevel::warn && match.hasMatch()) {
            retries.append(match.captured(1).toInt());
            const int wait = match.captured(2).toInt();
            // The current retry is already in the list, so a size of 1 means the first one. The
            // wait must lie in 800 to 1049 ms, then in 1600 to 1849 ms.
            const int base = retries.size() == 1 ? 800 : 1600;
            EXPECT_GE(wait, base);
            EXPECT_LT(wait, base + 250);
        }
    }
    EXPECT_EQ(retries, (QList<int>{1, 2}));
}

TEST_F(XtreamPanelTest, WhatCannotPassOnItsOwnIsNotRetriedAndHtmlIs)
{
    startPanel();
    XtreamClient& xtream = makeClient();

    // A 401 would only be repeated by asking again, so a single request is expected.
    panel->setFaults(QJsonArray{fault(u"get_vod_categories"_s, {{u"status"_s, 401}})});
    const Result<QList<Category>> unauthorised = runTask(xtream.categories(MediaKind::movie));
    ASSERT_FALSE(unauthorised.isOk());
    EXPECT_EQ(unauthorised.failure().kind(), FailureKind::auth);
    EXPECT_EQ(panel->apiRequests(u"get_vod_categories"_s).size(), 1);

    // A refusal can also arrive in the body: an object with auth 0 where a list of categories
    // belongs. It must count as an auth failure, not as an unreadable answer, and must not be
    // retried either.
    panel->setFaults(QJsonArray{fault(u"get_series_categories"_s, {{u"body"_s, QJsonObject{{u"user_info"_s, QJsonObject{{u"auth"_s, 0}}}}}})});
    const Result<QList<Category>> refused = runTask(xtream.categories(MediaKind::series));
    ASSERT_FALSE(refused.isOk());
    EXPECT_EQ(refused.failure().messageKey(), u"failure.auth.body"_s);
    EXPECT_EQ(panel->apiRequests(u"get_series_categories"_s).size(), 1);

    // "times" limits the fault to one answer, so the first request gets a web page and the retry
    // gets the 12 real categories.
    panel->setFaults(QJsonArray{fault(u"get_live_categories"_s, {{u"html"_s, true}, {u"times"_s, 1}})});
    const Result<QList<Category>> recovered = runTask(xtream.categories(MediaKind::live));
    ASSERT_TRUE(recovered.isOk()) << recovered.toString().toStdString();
    EXPECT_EQ(recovered.value().size(), 12);
    EXPECT_EQ(panel->apiRequests(u"get_live_categories"_s).size(), 2);

    // The answer takes 1500 ms and the client waits 300 ms, so each attempt times out. Timeouts
    // are retried for API requests: one attempt plus two retries makes three.
    panel->setFaults(QJsonArray{fault(u"get_short_epg"_s, {{u"delay_ms"_s, 1500}})});
    XtreamTiming impatient = quickTiming();
    impatient.request = 300ms;
    XtreamClient hurried(profileFor(panel->baseUrl(), panel->username(), panel->password()), impatient);
    const Result<ChannelGuide> late = runTask(hurried.shortEpg(u"1"_s));
    ASSERT_FALSE(late.isOk());
    EXPECT_EQ(late.failure().kind(), FailureKind::timeout);
    EXPECT_EQ(panel->apiRequests(u"get_short_epg"_s).size(), 3);
}

TEST_F(XtreamPanelTest, TheAccountAllowanceBoundsRequestsInFlight)
{
    struct Case
    {
        int maxConnections;
        int expectedInFlight;
    };
    // An allowance of 1 is used as it is, 10 is capped at 4, and 0 falls back to 2.
    for (const Case c : {Case{1, 1}, Case{10, 4}, Case{0, 2}}) {
        SCOPED_TRACE(c.maxConnections);
        startPanel({{u"accounts"_s, QJsonArray{accountWithMax(c.maxConnections)}}});
        // The delay keeps requests open long enough to overlap; with instant answers the peak
        // might never reach the limit.
        panel->setFaults(QJsonArray{fault(u"get_live_categories"_s, {{u"delay_ms"_s, 200}})});
        XtreamClient& xtream = makeClient();
        const Result<AccountInfo> account = runTask(xtream.authenticate());
        ASSERT_TRUE(account.isOk());
        xtream.applyAccountLimits(account.value());

        // Eight requests are more than the highest limit of 4, so some have to queue in every row.
        auto tasks = startCategoryRequests(xtream, 8);
        for (auto& task : tasks)
            EXPECT_TRUE(runTask(std::move(task)).isOk());
        // This is the highest number seen at once, not the current one, so it can be read after
        // the requests have finished.
        EXPECT_EQ(panel->stats()[u"max_api_in_flight"_s].toInt(), c.expectedInFlight);
        // The next row needs a fresh panel whose peak starts again from nothing. The client goes
        // first, while the panel it talks to still exists.
        client.reset();
        panel.reset();
    }
}

TEST_F(XtreamPanelTest, LoweringTheLimitLetsRunningRequestsFinishAndHoldsTheRest)
{
    startPanel();
    panel->setFaults(QJsonArray{fault(u"get_live_categories"_s, {{u"delay_ms"_s, 400}})});
    XtreamClient& xtream = makeClient();
    // Sets the limit from a hand-made account, so no sign-in request is needed.
    xtream.applyAccountLimits(AccountInfo{.auth = true, .maxConnections = 4});
    auto tasks = startCategoryRequests(xtream, 6);
    // The limit may only drop once four requests are really running; lowered earlier, it would
    // hold some of those back and the order checked below would not hold. The other two of the six
    // are waiting at this point.
    ASSERT_TRUE(spinUntil([&] { return panel->stats()[u"api_in_flight"_s].toInt() == 4; }));
    xtream.applyAccountLimits(AccountInfo{.auth = true, .maxConnections = 1});
    // The new limit is reported at once, even though four requests are still running above it.
    EXPECT_EQ(xtream.concurrency(), 1);
    for (auto& task : tasks)
        EXPECT_TRUE(runTask(std::move(task)).isOk());

    const QJsonArray requests = panel->apiRequests(u"get_live_categories"_s);
    ASSERT_EQ(requests.size(), 6);
    qint64 firstFourEnded = 0;
    for (int i = 0; i < 4; ++i)
        firstFourEnded = std::max(firstFourEnded, requests[i][u"end_ms"_s].toInteger());
    // With four running and a limit of 1, a place becomes free only when the running count reaches
    // 0. The fifth request therefore starts after the last of the first four has ended, and the
    // sixth after the fifth.
    EXPECT_GE(requests[4][u"start_ms"_s].toInteger(), firstFourEnded);
    EXPECT_GE(requests[5][u"start_ms"_s].toInteger(), requests[4][u"end_ms"_s].toInteger());
}

TEST_F(XtreamPanelTest, CloseLetsWaitersGoAndRefusesLaterRequestsWithoutSending)
{
    startPanel();
    // Three seconds leave plenty of time to close the client while the first request is still
    // open.
    panel->setFaults(QJsonArray{fault(u"get_live_categories"_s, {{u"delay_ms"_s, 3000}})});
    XtreamClient& xtream = makeClient();
    xtream.applyAccountLimits(AccountInfo{.auth = true, .maxConnections = 1});
    auto tasks = startCategoryRequests(xtream, 3);
    ASSERT_TRUE(spinUntil([&] { return panel->stats()[u"api_in_flight"_s].toInt() == 1; }));

    xtream.close();
    // Closing a second time must do no harm.
    xtream.close();
    // Holds for the request in flight as well as for the two still waiting for a place: each task
    // finishes with a network failure instead of hanging.
    for (auto& task : tasks) {
        const Result<QList<Category>> result = runTask(std::move(task));
        ASSERT_FALSE(result.isOk());
        EXPECT_EQ(result.failure().kind(), FailureKind::network);
    }
    // Read after the old tasks have ended. If the number is the same further down, the refused
    // calls sent nothing to the panel.
    const qint64 seen = panel->stats()[u"next_seq"_s].toInteger();
    const Result<ChannelGuide> later = runTask(xtream.fullEpg(u"1"_s));
    ASSERT_FALSE(later.isOk());
    EXPECT_EQ(describe(later.failure()), u"unknown | This connection was already closed. | -"_s);
    // The path can't be written either, so the expected text also shows that a closed client is
    // reported ahead of a storage failure.
    const Result<void> download = runTask(xtream.downloadList(MediaKind::live, u"/nonexistent/x.gz"_s, {}));
    EXPECT_EQ(describe(download.failure()), u"unknown | This connection was already closed. | -"_s);
    EXPECT_EQ(panel->stats()[u"next_seq"_s].toInteger(), seen);
    // Of the three requests only the first reached the panel; the waiters were dropped before
    // sending.
    EXPECT_EQ(panel->apiRequests(u"get_live_categories"_s).size(), 1);
}

TEST_F(XtreamPanelTest, CategoriesDetailsAndGuidesAreReadFromThePanel)
{
    startPanel({{u"sizes"_s, QJsonObject{{u"vod_categories"_s, 5}}}});
    XtreamClient& xtream = makeClient();
    const Result<QList<Category>> categories = runTask(xtream.categories(MediaKind::movie));
    ASSERT_TRUE(categories.isOk());
    ASSERT_EQ(categories.value().size(), 5);
    EXPECT_EQ(categories.value().first().kind, MediaKind::movie);

    const Fetched films = fetch(panel->apiUrl(u"get_vod_streams"_s));
    // toVariant reads the id whether the JSON holds a number or a string; calling toString
    // directly on a number would give an empty string.
    const QString filmId = films.json().array().first()[u"stream_id"_s].toVariant().toString();
    const Result<MovieDetail> film = runTask(xtream.movieInfo(filmId));
    ASSERT_TRUE(film.isOk()) << film.toString().toStdString();
    EXPECT_EQ(film.value().movie.streamId, filmId);
    // An id the panel doesn't have must become notFound with a text about films, not an empty
    // MovieDetail.
    const Result<MovieDetail> noFilm = runTask(xtream.movieInfo(u"999999999"_s));
    ASSERT_FALSE(noFilm.isOk());
    EXPECT_EQ(noFilm.failure().kind(), FailureKind::notFound);
    EXPECT_EQ(noFilm.failure().message(), u"That film could not be found."_s);

    const Fetched shows = fetch(panel->apiUrl(u"get_series"_s));
    const QString seriesId = shows.json().array().first()[u"series_id"_s].toVariant().toString();
    const Result<SeriesDetail> series = runTask(xtream.seriesInfo(seriesId));
    ASSERT_TRUE(series.isOk());
    EXPECT_FALSE(series.value().seasons().isEmpty());

    // Takes the first channel that names a guide id, because the short guide must not be empty
    // below.
    QString channelId;
    for (const QJsonValue channel : fetch(panel->apiUrl(u"get_live_streams"_s)).json().array()) {
        if (!channel[u"epg_channel_id"_s].toString().isEmpty()) {
            channelId = channel[u"stream_id"_s].toVariant().toString();
            break;
        }
    }
    const Result<ChannelGuide> shortGuide = runTask(xtream.shortEpg(channelId));
    const Result<ChannelGuide> fullGuide = runTask(xtream.fullEpg(channelId));
    ASSERT_TRUE(shortGuide.isOk());
    ASSERT_TRUE(fullGuide.isOk());
    EXPECT_FALSE(shortGuide.value().isEmpty());
    EXPECT_LE(shortGuide.value().programmes().size(), 8);
    // The short guide is limited to 8 programmes, so the full guide of the same channel can't be
    // smaller.
    EXPECT_GE(fullGuide.value().programmes().size(), shortGuide.value().programmes().size());
    // The request log shows what went over the wire: the limit of 8 as a query parameter and the
    // headers sent with it.
    const QJsonObject epgRequest = panel->apiRequests(u"get_short_epg"_s).first().toObject();
    EXPECT_EQ(epgRequest[u"params"_s].toObject()[u"limit"_s].toString(), u"8"_s);
    const QJsonObject headers = epgRequest[u"headers"_s].toObject();
    EXPECT_EQ(headers[u"user-agent"_s].toString(), u"VLC/3.0.20 LibVLC/3.0.20"_s);
    EXPECT_EQ(headers[u"accept"_s].toString(), u"application/json, text/plain, */*"_s);
    EXPECT_EQ(headers[u"connection"_s].toString().toLower(), u"keep-alive"_s);
}

TEST_F(XtreamPanelTest, SubPathAndAwkwardPasswordsReachThePanelIntact)
{
    // Slash, question mark, hash, space and plus each mean something in a URL, so one left
    // unescaped would cut or change the password.
    const QString password = u"p/a?s#s w+rd"_s;
    startPanel({{u"sub_path"_s, u"panel/v2"_s},
                {u"accounts"_s, QJsonArray{QJsonObject{{u"username"_s, u"me@home"_s}, {u"password"_s, password}}}}});
    QUrl base = panel->baseUrl();
    // The base now ends in a script name, which must be dropped while the sub-path stays:
    // /panel/v2/index.php leads to /panel/v2/player_api.php.
    base.setPath(base.path() + u"/index.php"_s);
    XtreamClient xtream(profileFor(base, u"me@home"_s, password), quickTiming());
    const Result<AccountInfo> account = runTask(xtream.authenticate());
    ASSERT_TRUE(account.isOk()) << account.toString().toStdString();
    EXPECT_TRUE(panel->apiRequests(u"auth"_s).first()[u"path"_s].toString().startsWith(u"/panel/v2/player_api.php"_s));

    // Only the id is filled in, and the expected address still ends in .mp4.
    Movie film;
    film.streamId = fetch(panel->apiUrl(u"get_vod_streams"_s)).json().array().first()[u"stream_id"_s].toVariant().toString();
    const QUrl filmUrl = xtream.movieStreamUrl(film);
    EXPECT_EQ(filmUrl.path(QUrl::FullyEncoded),
              u"/panel/v2/movie/me%40home/p%2Fa%3Fs%23s%20w%2Brd/"_s + film.streamId + u".mp4"_s);
    // Only the status matters, so the fetch is limited to 1000 bytes instead of reading a whole
    // stream.
    FetchOptions firstBytes;
    firstBytes.maxBytes = 1000;
    EXPECT_EQ(fetch(filmUrl, firstBytes).status, 200);
    Channel channel;
    channel.streamId =
        fetch(panel->apiUrl(u"get_live_streams"_s)).json().array().first()[u"stream_id"_s].toVariant().toString();
    EXPECT_EQ(fetch(xtream.liveStreamUrl(channel, StreamFormat::hls), firstBytes).status, 200);
}
