#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

class QProcess;
class QTemporaryDir;

// What a test asks of its panel. The scenario is the JSON the panel reads (accounts, sizes, faults,
// playlists, sub_path, https, gzip, ...; every key is listed in tools/fake-panel/README.md); an
// empty scenario gives a small healthy panel with the account demo/demo.
struct FakePanelOptions
{
    QJsonObject scenario;
    // Generated media and images are kept here; by default one folder in the build tree shared by
    // every test, so each clip is made once.
    QString cacheDir;
    QStringList extraArguments;
    int startTimeoutMs = 20000;
};

// A running tools/fake-panel, started on a free loopback port for one test and stopped with
// SIGTERM when destroyed. Control calls are synchronous and do not spin the event loop; a failed
// call is reported as a gtest failure. Typical use:
//
//     auto panel = FakePanel::start({.scenario = QJsonObject{{"sizes", QJsonObject{{"live", 50}}}}});
//     ASSERT_TRUE(panel);
//     panel->setFaults(QJsonArray{QJsonObject{{"action", "get_live_streams"}, {"status", 503}, {"times",
//     2}}});
//     ... point the client at panel->baseUrl() with panel->username() / panel->password() ...
//     EXPECT_EQ(panel->apiRequests("get_live_streams").size(), 3);
//     EXPECT_LE(panel->stats()["max_api_in_flight"].toInt(), 2);
class FakePanel
{
public:
    // Starts the panel and waits for its ready line; null (with a gtest failure) when it fails.
    static std::unique_ptr<FakePanel> start(const FakePanelOptions& options = {});
    ~FakePanel();
    FakePanel(const FakePanel&) = delete;
    FakePanel& operator=(const FakePanel&) = delete;

    // The panel's base address, with the scenario's sub-path: what a user types as the server.
    QUrl baseUrl() const;
    // Scheme, host and port only (control endpoints, artwork, playlist files live here).
    QUrl origin() const;
    // An address on the origin, e.g. url(u"/lists/quirky.m3u"_s).
    QUrl url(const QString& path) const;
    // player_api.php with the first account's credentials, the action (none: sign-in) and parameters.
    QUrl apiUrl(const QString& action = {}, const QList<QPair<QString, QString>>& parameters = {}) const;
    // get.php as an m3u_plus playlist of the live channels, for the first account.
    QUrl m3uUrl() const;
    // live/, movie/ and series/ stream addresses for the first account.
    QUrl streamUrl(const QString& kind, const QString& id, const QString& extension) const;
    QString username() const;
    QString password() const;
    // The PEM certificate of an https panel (empty for http).
    QString certificatePath() const;
    // Everything the ready line said (base_url, port, pid, accounts, playlists, ...).
    QJsonObject readyInfo() const { return m_ready; }
    qint64 pid() const;

    // Faults in force: setFaults replaces them all, addFault appends one, clearFaults removes all.
    void setFaults(const QJsonArray& faults);
    void addFault(const QJsonObject& fault);
    void clearFaults();
    // Replaces the accounts while the panel runs (e.g. to expire one mid-session).
    void setAccounts(const QJsonArray& accounts);

    // The request log (credentials redacted): seq, start_ms, end_ms, method, path, action, params,
    // headers, credentials, fault, status, bytes, outcome, api, stream, api_in_flight.
    QJsonArray requests(qint64 sinceSeq = 0) const;
    // Only player_api.php requests, optionally of one action ("auth" for the sign-in).
    QJsonArray apiRequests(const QString& action = {}) const;
    // requests, next_seq, api_in_flight, max_api_in_flight, streams_in_flight, max_streams_in_flight.
    QJsonObject stats() const;
    // Forgets the log and resets the high-water marks.
    void resetLog();

    // Sends SIGTERM and waits; answers the exit code (0 when it stopped cleanly), -1 if it had to be killed.
    int stop();

private:
    FakePanel() = default;
    QJsonValue control(const QByteArray& method, const QString& path, const QByteArray& body = {}) const;

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_dir;
    QJsonObject m_ready;
};
