#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>

// One HTTP GET as a client sees it, for the panel's own tests: status, headers, the bytes that
// arrived, how it ended, and when. Runs the event loop until the reply ends, maxBytes have arrived,
// or timeoutMs pass (then it is aborted and timedOut is set).
struct Fetched
{
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool timedOut = false;
    qint64 firstByteMs = -1;
    qint64 elapsedMs = 0;

    QByteArray header(const QByteArray& name) const;
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

struct FetchOptions
{
    QList<QPair<QByteArray, QByteArray>> headers;
    int timeoutMs = 15000;
    qint64 maxBytes = -1;
    QString caCertificate;
};

Fetched fetch(const QUrl& url, const FetchOptions& options = {});

// Writes bytes to a file in the temporary folder and runs ffprobe on it (JSON: "streams" with
// codec_type and codec_name, "format" with duration).
QJsonObject probe(const QByteArray& media, const QString& suffix);
double probedDuration(const QJsonObject& probed);
int probedStreams(const QJsonObject& probed, const QString& codecType);
// "h264,aac,aac,mov_text"
QString probedCodecs(const QJsonObject& probed);
