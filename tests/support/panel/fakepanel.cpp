/*
 * Runs the panel program as a child process and talks to it for a test. start writes the scenario
 * to a temporary folder, launches the program and keeps its JSON ready line in m_ready, from which
 * the address and account getters read. Faults, accounts, log and statistics go through control,
 * which sends one blocking HTTP request per call to the panel's origin. stop ends the process, and
 * the destructor calls it if the test has not.
 */
#include "fakepanel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <csignal>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Applies to connecting and to reading the answer separately, so one control call can take about
// twice this long.
constexpr int controlTimeoutMs = 10000;

} // namespace

std::unique_ptr<FakePanel> FakePanel::start(const FakePanelOptions& options)
{
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<FakePanel> panel(new FakePanel);
    panel->m_dir = std::make_unique<QTemporaryDir>();
    const QString scenarioFile = panel->m_dir->filePath(u"scenario.json"_s);
    QFile file(scenarioFile);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(options.scenario).toJson(QJsonDocument::Compact)) < 0) {
        ADD_FAILURE() << "fake-panel: cannot write the scenario to " << scenarioFile.toStdString();
        return nullptr;
    }
    // Closing flushes the scenario to disk before the panel is started to read it.
    file.close();

    const QString cache =
        options.cacheDir.isEmpty() ? QStringLiteral(ONDRIL_FAKE_PANEL_CACHE) : options.cacheDir;
    // Port 0 leaves the choice of port to the panel, so the real address is known only from the
    // ready line.
    QStringList arguments{u"--port"_s, u"0"_s, u"--scenario"_s, scenarioFile, u"--cache"_s, cache};
    arguments += options.extraArguments;
    panel->m_process = std::make_unique<QProcess>();
    // The panel's own complaints go straight to the test's output.
    panel->m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    panel->m_process->start(QStringLiteral(ONDRIL_FAKE_PANEL_PATH), arguments);
    if (!panel->m_process->waitForStarted(options.startTimeoutMs)) {
        ADD_FAILURE() << "fake-panel did not start: " << panel->m_process->errorString().toStdString();
        return nullptr;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray line;
    while (!panel->m_process->canReadLine()) {
        const int left = options.startTimeoutMs - static_cast<int>(timer.elapsed());
        // Each failed return from here on destroys panel, whose destructor stops a process that is
        // still running.
        if (left <= 0 || panel->m_process->state() != QProcess::Running) {
            ADD_FAILURE() << "fake-panel gave no ready line (exit code " << panel->m_process->exitCode()
                          << ")";
            return nullptr;
        }
        // Waits in slices of at most 200 ms, so an exited process or a spent time limit is soon
        // noticed.
        panel->m_process->waitForReadyRead(std::min(left, 200));
    }
    line = panel->m_process->readLine();
    QJsonParseError error;
    const QJsonDocument ready = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !ready.object().value(u"ready"_s).toBool()) {
        ADD_FAILURE() << "fake-panel's ready line is not what was expected: " << line.toStdString();
        return nullptr;
    }
    panel->m_ready = ready.object();
    return panel;
}

FakePanel::~FakePanel()
{
    // Must happen here: m_dir is declared after m_process and so is destroyed first, which would
    // take the scenario folder away from a running panel.
    if (m_process && m_process->state() != QProcess::NotRunning)
        stop();
}

QUrl FakePanel::baseUrl() const
{
    return QUrl(m_ready.value(u"base_url"_s).toString());
}

QUrl FakePanel::origin() const
{
    return QUrl(m_ready.value(u"origin"_s).toString());
}

QUrl FakePanel::url(const QString& path) const
{
    QUrl u = origin();
    // setPath would encode a question mark as part of the path, so the query is split off:
    // "/a.m3u?x=1" becomes path "/a.m3u" and query "x=1".
    const qsizetype question = path.indexOf(u'?');
    u.setPath(question < 0 ? path : path.left(question));
    if (question >= 0)
        u.setQuery(path.mid(question + 1));
    return u;
}

QString FakePanel::username() const
{
    // Read from the ready line, which is stored once, so setAccounts does not change what this and
    // password() answer.
    return m_ready.value(u"accounts"_s).toArray().first().toObject().value(u"username"_s).toString();
}

QString FakePanel::password() const
{
    return m_ready.value(u"accounts"_s).toArray().first().toObject().value(u"password"_s).toString();
}

QString FakePanel::certificatePath() const
{
    return m_ready.value(u"certificate"_s).toString();
}

qint64 FakePanel::pid() const
{
    return m_process ? m_process->processId() : 0;
}

QUrl FakePanel::apiUrl(const QString& action, const QList<QPair<QString, QString>>& parameters) const
{
    QUrl u = baseUrl();
    // Appended to the base path, so a sub-path of "/sub" gives "/sub/player_api.php".
    u.setPath(u.path() + u"/player_api.php"_s);
    QUrlQuery query;
    // Values are encoded beforehand so that their separators stay data: "a&b" is sent as "a%26b"
    // and does not start a new parameter.
    query.addQueryItem(u"username"_s, QString::fromLatin1(QUrl::toPercentEncoding(username())));
    query.addQueryItem(u"password"_s, QString::fromLatin1(QUrl::toPercentEncoding(password())));
    if (!action.isEmpty())
        query.addQueryItem(u"action"_s, action);
    for (const auto& [key, value] : parameters)
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    u.setQuery(query);
    return u;
}

QUrl FakePanel::m3uUrl() const
{
    return QUrl(m_ready.value(u"m3u_url"_s).toString());
}

QUrl FakePanel::streamUrl(const QString& kind, const QString& id, const QString& extension) const
{
    QUrl u = baseUrl();
    // Encoding keeps each credential one path segment: "a/b" becomes "a%2Fb". TolerantMode then
    // takes the percent signs as encoding already done; the default mode would encode them again.
    const auto segment = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    u.setPath(u.path(QUrl::FullyEncoded) + u'/' + kind + u'/' + segment(username()) + u'/' +
                  segment(password()) + u'/' + id + u'.' + extension,
              QUrl::TolerantMode);
    return u;
}

QJsonValue FakePanel::control(const QByteArray& method, const QString& path, const QByteArray& body) const
{
    const QUrl target = origin();
    const bool https = target.scheme() == u"https"_s;
    std::unique_ptr<QTcpSocket> socket;
    if (https) {
        auto tls = std::make_unique<QSslSocket>();
        QSslConfiguration configuration = tls->sslConfiguration();
        // Replaces the list of authorities with the panel's own certificate, without which the
        // handshake could not verify it.
        configuration.setCaCertificates(QSslCertificate::fromPath(certificatePath()));
        tls->setSslConfiguration(configuration);
        tls->setPeerVerifyName(target.host());
        tls->connectToHostEncrypted(target.host(), static_cast<quint16>(target.port()));
        if (!tls->waitForEncrypted(controlTimeoutMs)) {
            ADD_FAILURE() << "fake-panel control: TLS failed: " << tls->errorString().toStdString();
            return {};
        }
        socket = std::move(tls);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(target.host(), static_cast<quint16>(target.port()));
        if (!socket->waitForConnected(controlTimeoutMs)) {
            ADD_FAILURE() << "fake-panel control: cannot connect: " << socket->errorString().toStdString();
            return {};
        }
    }
    // Connection: close asks the panel to end the connection after its answer, which is how the
    // loop below knows that the answer is complete.
    QByteArray request = method + ' ' + path.toUtf8() + " HTTP/1.1\r\nHost: " + target.host().toUtf8() +
                         "\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket->write(request);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (socket->state() == QAbstractSocket::ConnectedState && timer.elapsed() < controlTimeoutMs) {
        socket->waitForReadyRead(100);
        answer += socket->readAll();
    }
    // Picks up bytes that came in together with the close.
    answer += socket->readAll();
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    const QByteArray statusLine = answer.left(answer.indexOf("\r\n"));
    // Any status but 200 fails the test, other successes included. The null value returned turns
    // into an empty array or object in the callers.
    if (headEnd < 0 || !statusLine.startsWith("HTTP/1.1 200")) {
        ADD_FAILURE() << "fake-panel control " << method.toStdString() << " " << path.toStdString()
                      << " failed: " << answer.left(400).toStdString();
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(headEnd + 4));
    // A body that is not JSON gives an empty object, without a test failure.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

void FakePanel::setFaults(const QJsonArray& faults)
{
    control("POST", u"/_control/faults"_s, QJsonDocument(faults).toJson(QJsonDocument::Compact));
}

void FakePanel::addFault(const QJsonObject& fault)
{
    control("POST", u"/_control/faults/add"_s, QJsonDocument(fault).toJson(QJsonDocument::Compact));
}

void FakePanel::clearFaults()
{
    control("DELETE", u"/_control/faults"_s);
}

void FakePanel::setAccounts(const QJsonArray& accounts)
{
    control("POST", u"/_control/accounts"_s, QJsonDocument(accounts).toJson(QJsonDocument::Compact));
}

QJsonArray FakePanel::requests(qint64 sinceSeq) const
{
    return control("GET", u"/_control/requests?since="_s + QString::number(sinceSeq)).toArray();
}

QJsonArray FakePanel::apiRequests(const QString& action) const
{
    QJsonArray out;
    // Fetches the whole log on each call and filters it here; an empty action keeps every API
    // request.
    for (const QJsonValue& entry : requests()) {
        const QJsonObject e = entry.toObject();
        if (e.value(u"api"_s).toBool() && (action.isEmpty() || e.value(u"action"_s).toString() == action))
            out.append(e);
    }
    return out;
}

QJsonObject FakePanel::stats() const
{
    return control("GET", u"/_control/stats"_s).toObject();
}

void FakePanel::resetLog()
{
    control("POST", u"/_control/reset"_s);
}

int FakePanel::stop()
{
    // Stopping again is harmless and repeats the exit code; without a process the answer is -1.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return m_process ? m_process->exitCode() : -1;
    ::kill(static_cast<pid_t>(m_process->processId()), SIGTERM);
    if (!m_process->waitForFinished(15000)) {
        ADD_FAILURE() << "fake-panel did not stop on SIGTERM; killing it";
        m_process->kill();
        m_process->waitForFinished(5000);
        return -1;
    }
    // An end by signal has no meaningful exit code, so it is reported as -1.
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}
