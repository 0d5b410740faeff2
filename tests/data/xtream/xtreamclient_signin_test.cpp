/*
 * Signs in to a local test panel through XtreamClient::authenticate and checks how each kind of
 * answer becomes an account or a failure. Most cases replace the panel's sign-in answer with a
 * made-up body; others use accounts set up on the panel, an https panel, a wrong path or a port
 * nobody listens on. Failures are compared as one text of kind, message and key, so a change in
 * wording or in the translation key shows up as well. A successful sign-in doesn't mean a usable
 * account: isActive is a separate question.
 */
#include "xtreampanel.h"

#include "data/models/clock.h"

#include <QJsonDocument>

namespace {

struct SignInCase
{
    const char* name;
    QJsonObject fault;
    // "ok" or the failure as kind | message | key.
    QString expected;
};

// Makes a fault that replaces the sign-in answer. A string goes out as raw text and not as a JSON
// string, which is why the "a JSON string" row brings its own quotes and the "JSON null" row is
// the word null.
QJsonObject answer(const QJsonValue& body)
{
    return QJsonObject{{u"action"_s, u"auth"_s}, {u"body"_s, body}};
}

QJsonObject userInfo(const QJsonObject& fields)
{
    return QJsonObject{{u"user_info"_s, fields}};
}

// Shared by the table and the wrong-password test, so both refusals must read the same.
const QString rejected = u"auth | Your username or password was rejected. | failure.auth.body"_s;
const QString notXtream =
    u"badResponse | That address answered, but not like an Xtream server. Check the host and port. | failure.badResponse.notXtream"_s;

} // namespace

TEST_F(XtreamPanelTest, SignInAnswersAsThePanelSaysTable)
{
    // When auth is absent the status word decides, in any letter case. The panel's own message is
    // shown as it stands, with "-" for the key because there is no translation for it. Valid JSON
    // of the wrong shape, such as a list or a number, gives the not-Xtream text, while null counts
    // as unreadable, like text that isn't JSON. The exp_date 1500000000 lies in July 2017, so that
    // account has expired although auth is 1 and the status is Active.
    const std::vector<SignInCase> cases{
        {"Active without auth", answer(userInfo({{u"status"_s, u"Active"_s}})), u"ok"_s},
        {"ACTIVE in capitals", answer(userInfo({{u"status"_s, u"ACTIVE"_s}})), u"ok"_s},
        {"another word with the panel's message",
         answer(userInfo({{u"status"_s, u"Disabled"_s}, {u"message"_s, u"Call the office"_s}})),
         u"auth | Call the office | -"_s},
        {"another word without a message", answer(userInfo({{u"status"_s, u"Banned"_s}})), rejected},
        {"auth 0 with a message", answer(userInfo({{u"auth"_s, 0}, {u"message"_s, u"Line suspended"_s}})),
         u"auth | Line suspended | -"_s},
        {"auth 0 without a message", answer(userInfo({{u"auth"_s, 0}})), rejected},
        {"empty object", answer(QJsonObject{}), notXtream},
        {"a list", answer(QJsonArray{1, 2}), notXtream},
        {"a number", answer(42), notXtream},
        {"a JSON string", answer(u"\"welcome\""_s), notXtream},
        {"not JSON at all", answer(u"welcome to the panel"_s),
         u"badResponse | The server sent a response this app could not read. | failure.badResponse.body"_s},
        {"JSON null", answer(u"null"_s),
         u"badResponse | The server sent a response this app could not read. | failure.badResponse.body"_s},
        {"an HTML page", QJsonObject{{u"action"_s, u"auth"_s}, {u"html"_s, true}},
         u"badResponse | The server returned a web page instead of data. It may be overloaded or blocking this app. | failure.badResponse.html"_s},
        {"expired exp_date",
         answer(userInfo({{u"auth"_s, 1}, {u"status"_s, u"Active"_s}, {u"exp_date"_s, u"1500000000"_s}})),
         u"auth | This subscription has expired. | failure.auth.expired"_s},
        {"no exp_date never expires", answer(userInfo({{u"auth"_s, 1}, {u"exp_date"_s, QJsonValue::Null}})), u"ok"_s},
    };
    startPanel();
    // One client goes through the whole table, so a refused sign-in must not affect the next one.
    XtreamClient& xtream = makeClient();
    for (const SignInCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets this row's fault in place of the previous row's, so the order of the rows doesn't
        // matter.
        panel->setFaults(QJsonArray{c.fault});
        const Result<AccountInfo> result = runTask(xtream.authenticate());
        EXPECT_EQ(result.isOk() ? u"ok"_s : describe(result.failure()), c.expected);
    }
}

TEST_F(XtreamPanelTest, SignInReadsTheAccountAndWrongCredentialsAreRefused)
{
    // No max_connections is given, so the value of 1 checked below is what the panel reports by
    // itself.
    startPanel({{u"accounts"_s, QJsonArray{QJsonObject{{u"username"_s, u"demo"_s},
                                                       {u"password"_s, u"demo"_s},
                                                       {u"state"_s, u"trial"_s},
                                                       {u"active_cons"_s, 1}}}}});
    const Result<AccountInfo> result = runTask(makeClient().authenticate());
    ASSERT_TRUE(result.isOk()) << result.toString().toStdString();
    const AccountInfo& account = result.value();
    EXPECT_TRUE(account.auth);
    EXPECT_TRUE(account.isTrial);
    EXPECT_TRUE(account.isActive());
    EXPECT_EQ(account.activeConnections, 1);
    EXPECT_EQ(account.maxConnections, 1);
    // Must stop the test when the date is missing, because the next line dereferences it.
    ASSERT_TRUE(account.expiresAt);
    EXPECT_GT(*account.expiresAt, Clock::now());
    EXPECT_EQ(panel->apiRequests(u"auth"_s).size(), 1);

    // Same panel and user name with another password, so the password alone causes the refusal.
    XtreamClient wrong(profileFor(panel->baseUrl(), panel->username(), u"nope"_s), quickTiming());
    const Result<AccountInfo> refused = runTask(wrong.authenticate());
    ASSERT_FALSE(refused.isOk());
    EXPECT_EQ(describe(refused.failure()), rejected);
}

TEST_F(XtreamPanelTest, BannedAccountSignsInButIsNotActive)
{
    startPanel({{u"accounts"_s, QJsonArray{QJsonObject{
                                    {u"username"_s, u"demo"_s}, {u"password"_s, u"demo"_s}, {u"state"_s, u"banned"_s}}}}});
    // With auth 1 the sign-in succeeds although the status is Banned; the table above has the same
    // status without auth, and there it is refused. Callers therefore have to check isActive after
    // a successful sign-in.
    panel->setFaults(QJsonArray{answer(userInfo({{u"auth"_s, 1}, {u"status"_s, u"Banned"_s}}))});
    const Result<AccountInfo> result = runTask(makeClient().authenticate());
    ASSERT_TRUE(result.isOk());
    EXPECT_FALSE(result.value().isActive());
}

TEST_F(XtreamPanelTest, SelfSignedHttpsGivesTheSecureConnectionAdvice)
{
    startPanel({{u"https"_s, true}});
    const Result<AccountInfo> result = runTask(makeClient().authenticate());
    ASSERT_FALSE(result.isOk());
    EXPECT_EQ(result.failure().kind(), FailureKind::network);
    // Kind and key are the same as for an unreachable server, so only the message tells the user
    // that the secure connection was the problem.
    EXPECT_EQ(result.failure().message(),
              u"Could not establish a secure connection. If the panel is http-only, use http:// rather than https://."_s);
    EXPECT_EQ(result.failure().messageKey(), u"failure.network.body"_s);
}

TEST_F(XtreamPanelTest, NoPanelAtTheAddressIsANetworkFailureAndNotFoundIsTheEndpointText)
{
    startPanel({{u"sub_path"_s, u"panel"_s}});
    // The panel serves its API under /panel, and origin is the address without that sub-path. The
    // server answers, but with not found, which must lead to advice about the address.
    XtreamClient elsewhere(profileFor(panel->origin(), panel->username(), panel->password()), quickTiming());
    const Result<AccountInfo> missing = runTask(elsewhere.authenticate());
    ASSERT_FALSE(missing.isOk());
    EXPECT_EQ(describe(missing.failure()),
              u"notFound | The server has no Xtream API at this address. Check the host, port and any sub-path. | failure.notFound.endpoint"_s);

    // The port is read while the panel still runs. Once it has stopped nothing listens there, so
    // the connection is refused and the credentials in the next profile don't matter.
    const int port = panel->origin().port();
    panel->stop();
    XtreamClient closedPort(profileFor(QUrl(u"http://127.0.0.1:%1"_s.arg(port)), u"u"_s, u"p"_s), quickTiming());
    const Result<AccountInfo> unreachable = runTask(closedPort.authenticate());
    ASSERT_FALSE(unreachable.isOk());
    EXPECT_EQ(describe(unreachable.failure()),
              u"network | Could not reach the server. Check your internet connection. | failure.network.body"_s);
}
