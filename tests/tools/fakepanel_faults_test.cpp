/*
 * Makes FakePanel misbehave on purpose and checks what a client sees and what the panel's request
 * log says about it. Tests install fault rules, each matching an action or a path, then send
 * requests and compare status, body, error and timing. The rules can be replaced while the panel
 * runs, and the log and statistics can be reset to leave out earlier requests. Time checks leave
 * some slack, since they run against a real clock.
 */
#include "support/panel/httpfetch.h"
#include "support/panel/fakepanel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a new panel, because the tests change its rules and count the entries of its log.
class PanelFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Small sizes and a short live loop are enough here, since these tests look at the
        // transport and not at the catalogue.
        panel = FakePanel::start({.scenario = {{u"sizes"_s, QJsonObject{{u"live"_s, 20}}},
                                               {u"media"_s, QJsonObject{{u"live_loop_s"_s, 4}}}}});
        ASSERT_TRUE(panel);
    }

    std::unique_ptr<FakePanel> panel;
};

TEST_F(PanelFaults, EachFaultDoesWhatItSays)
{
    // The undisturbed answer, which later rows compare with. It has to be well above 100 bytes, or
    // the rows that cut after 100 would cut nothing.
    const QByteArray categories = fetch(panel->apiUrl(u"get_live_categories"_s)).body;
    ASSERT_GT(categories.size(), 200);
    struct Row
    {
        const char* name;
        QJsonObject fault;
        // Judges the fetched answer. The lambdas that capture `categories` by reference are called
        // only inside this test, while it is alive.
        std::function<void(const Fetched&)> check;
        int timeoutMs = 5000;
    };
    const Row rows[] = {
        {"status",
         {{u"status"_s, 503}},
         [](const Fetched& f) {
             EXPECT_EQ(f.status, 503);
             EXPECT_TRUE(f.body.startsWith("<html>"));
         }},
        {"html page with 200",
         {{u"html"_s, true}},
         [](const Fetched& f) {
             EXPECT_EQ(f.status, 200);
             EXPECT_TRUE(f.header("Content-Type").startsWith("text/html"));
             EXPECT_TRUE(f.body.trimmed().startsWith("<"));
         }},
        {"body",
         {{u"body"_s, QJsonObject{}}},
         [](const Fetched& f) {
             EXPECT_EQ(f.status, 200);
             EXPECT_EQ(f.body, "{}");
         }},
        {"drop",
         {{u"drop"_s, true}},
         [](const Fetched& f) {
             // The connection closes before a status line arrives, which shows as status 0.
             EXPECT_EQ(f.status, 0);
             EXPECT_TRUE(f.body.isEmpty());
             EXPECT_EQ(f.error, QNetworkReply::RemoteHostClosedError);
         }},
        {"truncate",
         {{u"truncate_after_bytes"_s, 100}},
         [](const Fetched& f) {
             EXPECT_EQ(f.status, 200);
             EXPECT_EQ(f.body.size(), 100);
             // The bytes before the cut are still delivered, but the reply ends in an error.
             EXPECT_NE(f.error, QNetworkReply::NoError);
         }},
        {"stall",
         {{u"stall_after_bytes"_s, 100}},
         [](const Fetched& f) {
             // The panel keeps the connection open and silent, so the client's own limit ends the
             // request. This row shortens it to 1500 ms to keep the wait brief.
             EXPECT_TRUE(f.timedOut);
             EXPECT_EQ(f.body.size(), 100);
         },
         1500},
        {"shorter content length",
         {{u"content_length"_s, 10}},
         [&](const Fetched& f) {
             // The client takes the ten announced bytes for the whole body and sees no error.
             EXPECT_EQ(f.error, QNetworkReply::NoError);
             EXPECT_EQ(f.body, categories.left(10));
         }},
        {"delay before headers",
         {{u"delay_ms"_s, 700}},
         [&](const Fetched& f) {
             // 50 ms less than the delay, as slack for timer precision.
             EXPECT_GE(f.firstByteMs, 650);
             EXPECT_EQ(f.body, categories);
         }},
        {"slow drip",
         {{u"drip_bytes_per_s"_s, 1000}},
         [&](const Fetched& f) {
             EXPECT_EQ(f.body, categories);
             // A lower bound at 1000 bytes a second, leaving out the first 100 bytes and 200 ms of
             // slack: a body of 1000 bytes must take at least 700 ms.
             EXPECT_GE(f.elapsedMs, (categories.size() - 100) * 1000 / 1000 - 200);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject fault = row.fault;
        fault[u"action"_s] = u"get_live_categories"_s;
        // Relies on setFaults putting this rule in place of the previous row's, which matches the
        // same action.
        panel->setFaults({fault});
        row.check(fetch(panel->apiUrl(u"get_live_categories"_s),
                        {.headers = {{"Accept-Encoding", "identity"}}, .timeoutMs = row.timeoutMs}));
        // Other actions are not touched.
        EXPECT_EQ(fetch(panel->apiUrl(u"get_vod_categories"_s)).status, 200);
    }
}

TEST_F(PanelFaults, RulesCountTheirUsesAndCanLetSomePass)
{
    // The first rule hits two sign-ins and is then used up: 503, 503, 200. The second lets one
    // request pass, hits one and is used up: 200, 500, 200.
    panel->setFaults(
        {QJsonObject{{u"action"_s, u"auth"_s}, {u"status"_s, 503}, {u"times"_s, 2}},
         QJsonObject{{u"action"_s, u"get_series"_s}, {u"skip"_s, 1}, {u"times"_s, 1}, {u"status"_s, 500}}});
    QList<int> signIns, series;
    // The two kinds of request alternate, so the results also show that each rule counts only the
    // requests it matches.
    for (int i = 0; i < 3; ++i) {
        signIns.append(fetch(panel->apiUrl()).status);
        series.append(fetch(panel->apiUrl(u"get_series"_s)).status);
    }
    EXPECT_EQ(signIns, (QList<int>{503, 503, 200}));
    EXPECT_EQ(series, (QList<int>{200, 500, 200}));
    const QJsonArray log = panel->apiRequests(u"auth"_s);
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0][u"fault"_s].toString(), u"status 503"_s);
    // The third sign-in met no fault, so its entry names none.
    EXPECT_EQ(log[2][u"fault"_s].toString(), QString());
}

TEST_F(PanelFaults, FaultsByPathChangeWhileThePanelRuns)
{
    EXPECT_EQ(fetch(panel->m3uUrl()).status, 200);
    panel->setFaults({QJsonObject{{u"path"_s, u"/get.php"_s}, {u"status"_s, 403}}});
    EXPECT_EQ(fetch(panel->m3uUrl()).status, 403);
    // Added while the panel is already running; the pattern with "*" covers any address below
    // /live/.
    panel->addFault(QJsonObject{{u"path"_s, u"/live/*"_s}, {u"status"_s, 404}});
    EXPECT_EQ(fetch(panel->streamUrl(u"live"_s, u"1001"_s, u"ts"_s)).status, 404);
    panel->clearFaults();
    EXPECT_EQ(fetch(panel->m3uUrl()).status, 200);
}

TEST_F(PanelFaults, LiveStreamsCanBeCutOrFrozen)
{
    const QUrl live = panel->streamUrl(u"live"_s, u"1002"_s, u"ts"_s);
    // Made once before the timings below count.
    ASSERT_EQ(fetch(live, {.timeoutMs = 60000, .maxBytes = 188}).status, 200);
    // Removes the preparing request from the log, so the two fetches below are its entries 0 and
    // 1.
    panel->resetLog();
    // Both rules match the same path and apply once each: the first request is dropped, the next
    // one stalls.
    panel->setFaults({QJsonObject{{u"path"_s, u"/live/*"_s}, {u"drop_after_s"_s, 1}, {u"times"_s, 1}},
                      QJsonObject{{u"path"_s, u"/live/*"_s}, {u"stall_after_s"_s, 1}, {u"times"_s, 1}}});
    const Fetched dropped = fetch(live, {.timeoutMs = 8000});
    EXPECT_FALSE(dropped.timedOut);
    // 18800 bytes, or 100 packets of 188, show that the stream was really running before it was
    // cut.
    EXPECT_GT(dropped.body.size(), 188 * 100);
    EXPECT_LT(dropped.elapsedMs, 6000);

    // The limit must exceed the one second after which the stream freezes, or the timeout would
    // prove nothing.
    const Fetched frozen = fetch(live, {.timeoutMs = 3500});
    EXPECT_TRUE(frozen.timedOut);
    EXPECT_GT(frozen.body.size(), 188 * 100);
    // The panel notices the client has gone a moment after it left.
    QJsonArray log;
    QElapsedTimer waited;
    waited.start();
    do {
        // Asks again until the second entry has an end time, for at most three seconds. Any other
        // number of entries ends the loop at once and fails the assertion below.
        log = panel->requests();
    } while (log.size() == 2 && log[1][u"end_ms"_s].isNull() && waited.elapsed() < 3000);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0][u"outcome"_s].toString(), u"dropped"_s);
    EXPECT_EQ(log[1][u"outcome"_s].toString(), u"stalled"_s);
    // While stalled, the connection stayed open: nothing more was sent after the first second.
    EXPECT_EQ(log[1][u"bytes"_s].toInteger(), frozen.body.size());
}

TEST_F(PanelFaults, TheRequestLogRedactsCredentialsAndCountsConcurrency)
{
    // The delay holds each request open long enough for all three to be in flight together.
    panel->setFaults({QJsonObject{{u"action"_s, u"get_vod_streams"_s}, {u"delay_ms"_s, 600}}});
    QNetworkAccessManager manager;
    QList<QNetworkReply*> replies;
    for (int i = 0; i < 3; ++i)
        replies.append(
            manager.get(QNetworkRequest(panel->apiUrl(u"get_vod_streams"_s, {{u"category_id"_s, u"x"_s}}))));
    QEventLoop loop;
    // Ends the wait if a reply never finishes; the checks below then report it.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    int finished = 0;
    for (auto* reply : replies)
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            if (++finished == 3)
                loop.quit();
        });
    loop.exec();
    qDeleteAll(replies);
    // A film id the panel does not have. It adds a fourth log entry, whose path would carry the
    // account name and password.
    fetch(panel->streamUrl(u"movie"_s, u"424242"_s, u"mp4"_s));

    const QJsonObject stats = panel->stats();
    // The peak is kept after the requests have ended, while the current number is back to 0.
    EXPECT_EQ(stats[u"max_api_in_flight"_s].toInt(), 3);
    EXPECT_EQ(stats[u"api_in_flight"_s].toInt(), 0);
    const QJsonArray log = panel->requests();
    ASSERT_EQ(log.size(), 4);
    const QByteArray text = QJsonDocument(log).toJson();
    EXPECT_FALSE(text.contains("password")) << text.toStdString();
    EXPECT_FALSE(text.contains("/demo/")) << text.toStdString();
    const QJsonObject first = log[0].toObject();
    EXPECT_EQ(first[u"action"_s].toString(), u"get_vod_streams"_s);
    EXPECT_EQ(first[u"params"_s][u"category_id"_s].toString(), u"x"_s);
    EXPECT_FALSE(first[u"params"_s].toObject().contains(u"username"_s));
    EXPECT_EQ(first[u"credentials"_s].toString(), u"ok"_s);
    // The logged span includes the 600 ms delay, less 50 ms of slack.
    EXPECT_GE(first[u"end_ms"_s].toInteger() - first[u"start_ms"_s].toInteger(), 550);
    EXPECT_FALSE(first[u"headers"_s][u"user-agent"_s].toString().isEmpty());
    // The name and password parts of the path are masked, while the file name stays readable.
    EXPECT_EQ(log[3][u"path"_s].toString(), u"/movie/***/***/424242.mp4"_s);
    EXPECT_EQ(log[3][u"status"_s].toInt(), 404);

    panel->resetLog();
    EXPECT_TRUE(panel->requests().isEmpty());
    // Resetting the log also clears the recorded peak.
    EXPECT_EQ(panel->stats()[u"max_api_in_flight"_s].toInt(), 0);
}

TEST_F(PanelFaults, SigtermStopsThePanelWithStreamsAndStallsOpen)
{
    panel->setFaults({QJsonObject{{u"action"_s, u"get_series"_s}, {u"stall_after_bytes"_s, 1}}});
    QNetworkAccessManager manager;
    // Declared after the manager, so the replies are destroyed before it.
    std::unique_ptr<QNetworkReply> live(
        manager.get(QNetworkRequest(panel->streamUrl(u"live"_s, u"1003"_s, u"ts"_s))));
    std::unique_ptr<QNetworkReply> stalled(manager.get(QNetworkRequest(panel->apiUrl(u"get_series"_s))));
    QEventLoop loop;
    QObject::connect(live.get(), &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
    // A generous limit, since the first request for a live stream may have to wait for it to be
    // made.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_GT(live->bytesAvailable(), 0);
    // Only the live stream counts as a stream; the stalled listing is an API request.
    EXPECT_EQ(panel->stats()[u"streams_in_flight"_s].toInt(), 1);
    // Called while both replies are still held open: neither may keep the panel from ending with
    // 0.
    EXPECT_EQ(panel->stop(), 0);
}

} // namespace
