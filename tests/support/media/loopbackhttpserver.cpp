/*
 * Serves HTTP requests on a loopback port from a table of registered paths. A new connection goes
 * from accept to readRequest, which gathers bytes per socket in m_pending until the headers are
 * complete, logs the request in m_requests and passes it to answer, which looks the path up in
 * m_routes. All of this is driven by socket signals, so the event loop must run for a request to
 * be served. start has to succeed before url gives a usable address. Routes may be added or
 * replaced between requests.
 */
#include "support/media/loopbackhttpserver.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray head(int status, const QList<std::pair<QByteArray, QByteArray>>& headers)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    for (const auto& [name, value] : headers)
        text += name + ": " + value + "\r\n";
    // The blank line ends the headers, so whatever a caller writes next is taken as body.
    return text + "Connection: close\r\n\r\n";
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
}

bool LoopbackHttpServer::start()
{
    // Port 0 lets the system choose, which is why url() asks m_server for the port.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(m_server.serverPort());
    url.setPath(path);
    return url;
}

void LoopbackHttpServer::serveFile(const QString& path, const QString& filePath, const QByteArray& contentType)
{
    QFile file(filePath);
    // The file is read once, at registration, so later changes to it are not served. qFatal ends
    // the whole test program, not just one test.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("LoopbackHttpServer: cannot read %s", qPrintable(filePath));
    serveBytes(path, file.readAll(), contentType);
}

void LoopbackHttpServer::serveBytes(const QString& path, const QByteArray& body, const QByteArray& contentType)
{
    // insert replaces an earlier route of the same path, so a test can change an answer midway.
    m_routes.insert(path, Route{Route::Kind::body, body, contentType, 200});
}

void LoopbackHttpServer::serveStatus(const QString& path, int status)
{
    m_routes.insert(path, Route{Route::Kind::status, {}, "text/html", status});
}

void LoopbackHttpServer::serveStalled(const QString& path)
{
    m_routes.insert(path, Route{Route::Kind::stall, {}, "video/mp2t", 200});
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requestsFor(const QString& path) const
{
    QList<Request> found;
    for (const Request& request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

void LoopbackHttpServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The buffers are keyed by pointer: a leftover entry could be picked up by a later
            // socket at the same address.
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::readRequest(QTcpSocket* socket)
{
    // Bytes after the first request are read and dropped; otherwise they would fill a new buffer
    // and could be logged as a second request.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // Headers may arrive in pieces; the buffer stays in m_pending for the next readyRead.
    if (end < 0)
        return;
    // The lines are copied out first, because buffer refers into m_pending and is invalid after
    // the remove.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    m_pending.remove(socket);
    socket->setProperty("answered", true);

    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    // The query is dropped here, so "/a.ts?x=1" finds the route "/a.ts".
    request.path = QUrl(QString::fromUtf8(first.value(1))).path();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a name before the colon are skipped; a repeated header keeps its last
        // value.
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    m_requests.append(request);
    answer(socket, request);
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Request& request)
{
    const auto found = m_routes.constFind(request.path);
    if (found == m_routes.cend() || found->kind == Route::Kind::status) {
        const int status = found == m_routes.cend() ? 404 : found->status;
        const QByteArray body = "<html><body>" + QByteArray::number(status) + "</body></html>";
        socket->write(head(status, {{"Content-Type", "text/html"}, {"Content-Length", QByteArray::number(body.size())}}));
        if (request.method != "HEAD")
            socket->write(body);
        // Closes once the written bytes have been sent, so the body is not cut off.
        socket->disconnectFromHost();
        return;
    }
    if (found->kind == Route::Kind::stall) {
        socket->write(head(200, {{"Content-Type", found->contentType}}));
        m_stalled.append(socket);
        return;
    }

    const QByteArray& body = found->body;
    qsizetype from = 0;
    // Both ends are inclusive: 1000 bytes give 0 to 999. An empty body gives to = -1, hence a
    // Content-Length of 0 below.
    qsizetype to = body.size() - 1;
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", found->contentType},
                                                     {"Accept-Ranges", "bytes"}};
    if (const QByteArray range = request.headers.value("range"); !range.isEmpty()) {
        // Takes a single range; a list such as "bytes=0-1,5-6" does not match and gets 416, as
        // does a bare "bytes=-".
        static const QRegularExpression form(u"^bytes=(\\d*)-(\\d*)$"_s);
        const auto match = form.match(QString::fromLatin1(range));
        bool fits = match.hasMatch() && !(match.captured(1).isEmpty() && match.captured(2).isEmpty());
        if (fits) {
            if (match.captured(1).isEmpty()) { // the last N bytes
                // Of 1000 bytes, "bytes=-200" starts at 800; asking for more than there is starts
                // at 0.
                from = std::max<qsizetype>(0, body.size() - match.captured(2).toLongLong());
            } else {
                from = match.captured(1).toLongLong();
                if (!match.captured(2).isEmpty())
                    to = std::min<qsizetype>(to, match.captured(2).toLongLong());
            }
            // An end past the body was cut above, so "bytes=900-5000" of 1000 bytes gives 900-999.
            // A start at or past the size, or a reversed pair like 5-2, is refused.
            fits = from < body.size() && from <= to;
        }
        if (!fits) {
            socket->write(head(416, {{"Content-Range", "bytes */" + QByteArray::number(body.size())},
                                     {"Content-Length", "0"}}));
            socket->disconnectFromHost();
            return;
        }
        status = 206;
        headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/' +
                                             QByteArray::number(body.size())});
    }
    headers.append({"Content-Length", QByteArray::number(to - from + 1)});
    socket->write(head(status, headers));
    if (request.method != "HEAD")
        socket->write(body.mid(from, to - from + 1));
    socket->disconnectFromHost();
}
