#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A tiny HTTP/1.1 server on 127.0.0.1 for playback tests: serves registered paths (GET and HEAD,
// with byte ranges), answers chosen status codes, can stall after the headers, and answers 404 for
// anything else. Records each request's path and headers. One request per connection.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QString path;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);

    // Listens on a free port of 127.0.0.1.
    bool start();
    QUrl url(const QString& path) const;

    void serveFile(const QString& path, const QString& filePath, const QByteArray& contentType);
    void serveBytes(const QString& path, const QByteArray& body, const QByteArray& contentType);
    // Answers the status with a short HTML body.
    void serveStatus(const QString& path, int status);
    // Sends the status line and headers of a stream, then nothing, until the server goes away.
    void serveStalled(const QString& path);

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsFor(const QString& path) const;

private:
    struct Route
    {
        enum class Kind { body, status, stall } kind = Kind::body;
        QByteArray body;
        QByteArray contentType;
        int status = 200;
    };

    void accept();
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_stalled;
};
