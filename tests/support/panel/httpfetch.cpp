/*
 * Fetches a URL and examines media for the panel's tests. fetch turns an asynchronous network
 * request into a blocking call by running a local event loop until the reply ends, enough bytes
 * have arrived or the timer fires. probe hands bytes to ffprobe, and the probed functions read its
 * JSON result.
 */
#include "support/panel/httpfetch.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

QByteArray Fetched::header(const QByteArray& name) const
{
    // The first match wins; a missing header and an empty one look the same to the caller.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

Fetched fetch(const QUrl& url, const FetchOptions& options)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Redirects are not followed, so a test sees the 3xx status and its Location header.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : options.headers)
        request.setRawHeader(name, value);
    if (!options.caCertificate.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(options.caCertificate));
        request.setSslConfiguration(tls);
    }
    Fetched out;
    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        out.timedOut = true;
        loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (out.firstByteMs < 0)
            out.firstByteMs = clock.elapsed();
        out.body += reply->readAll();
        // Whole chunks are kept, so the body can exceed the limit: with maxBytes 1000 and chunks
        // of 800 bytes it ends at 1600 or more.
        if (options.maxBytes >= 0 && out.body.size() >= options.maxBytes)
            loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(options.timeoutMs);
    // A reply that has already finished would not emit finished again, and the loop would wait for
    // the timer.
    if (!reply->isFinished())
        loop.exec();
    out.body += reply->readAll();
    out.elapsedMs = clock.elapsed();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.headers = reply->rawHeaderPairs();
    // Read before abort(), which would itself set an error. A reply cut short by maxBytes or the
    // timer reports NoError, so check timedOut as well.
    out.error = reply->isFinished() ? reply->error() : QNetworkReply::NoError;
    reply->abort();
    delete reply;
    return out;
}

QJsonObject probe(const QByteArray& media, const QString& suffix)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"media."_s + suffix);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(media);
    file.close();
    QProcess ffprobe;
    ffprobe.start(u"ffprobe"_s,
                  {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=codec_type,codec_name:format=duration"_s,
                   u"-of"_s, u"json"_s, path});
    ffprobe.waitForFinished(30000);
    // If ffprobe gives no valid JSON the object is empty, which the helpers below read as duration
    // -1, no streams and no codecs.
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

double probedDuration(const QJsonObject& probed)
{
    // ffprobe writes the duration as a JSON string, so it is read as text and then converted.
    return probed[u"format"_s][u"duration"_s].toString(u"-1"_s).toDouble();
}

int probedStreams(const QJsonObject& probed, const QString& codecType)
{
    int count = 0;
    for (const auto& stream : probed[u"streams"_s].toArray())
        count += stream[u"codec_type"_s].toString() == codecType;
    return count;
}

QString probedCodecs(const QJsonObject& probed)
{
    QStringList codecs;
    // Codecs are listed in ffprobe's stream order, so a comparison with fixed text depends on that
    // order.
    for (const auto& stream : probed[u"streams"_s].toArray())
        codecs.append(stream[u"codec_name"_s].toString());
    return codecs.join(u',');
}
