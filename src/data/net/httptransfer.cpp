#include "data/net/httptransfer.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <qcoronetworkreply.h>
#include <qcorosignal.h>

using namespace std::chrono;

bool HttpTransferEnd::isConnectionError() const
{
    // Codes below 200 are connection and proxy errors; ProtocolFailure is a response that broke
    // off or could not be read as HTTP.
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolFailure;
}

namespace {

constexpr qint64 readBufferBytes = 1 << 20;

// Watches one reply: time limits, headers, chunks. Lives for one transfer.
class TransferWatch : public QObject
{
public:
    TransferWatch(QNetworkReply* reply, const HttpTransferLimits& limits, HttpTransferReceiver receiver)
        : m_reply(reply), m_limits(limits), m_receiver(std::move(receiver))
    {
        if (m_limits.whole)
            startTimer(m_wholeTimer, *m_limits.whole);
        if (m_limits.headers)
            startTimer(m_headersTimer, *m_limits.headers);
        // Without a bound Qt reads the socket as fast as it fills, and a listing body that arrives faster
        // than it is compressed piles up in memory (over 100 MB for a big one on a fast line).
        reply->setReadBufferSize(readBufferBytes);
        connect(reply, &QNetworkReply::metaDataChanged, this, &TransferWatch::takeHeaders);
        connect(reply, &QNetworkReply::readyRead, this, &TransferWatch::takeChunk);
        connect(&m_inactivityTimer, &QTimer::timeout, this, &TransferWatch::timeOut);
        m_inactivityTimer.setSingleShot(true);
    }

    HttpTransferEnd end()
    {
        // Whatever arrived with the last packet, before finished.
        if (!m_stopped && !m_timedOut)
            takeChunk();
        m_wholeTimer.stop();
        m_headersTimer.stop();
        m_inactivityTimer.stop();
        HttpTransferEnd end;
        end.status = m_status;
        end.error = m_reply->error();
        end.errorText = m_reply->errorString();
        if (m_timedOut)
            end.how = HttpTransferEnd::How::timedOut;
        else if (m_stopped)
            end.how = HttpTransferEnd::How::stoppedByReceiver;
        else if (m_reply->error() == QNetworkReply::NoError || m_status >= 400)
            // An error status is an answer; the caller reads the status.
            end.how = HttpTransferEnd::How::completed;
        else
            end.how = HttpTransferEnd::How::failed;
        if (end.how == HttpTransferEnd::How::completed && isShort()) {
            // Qt 6.4 resends a request whose connection closed mid-body and can then report the
            // short body as complete.
            end.how = HttpTransferEnd::How::failed;
            end.error = QNetworkReply::RemoteHostClosedError;
            end.errorText = QStringLiteral("The connection closed after %1 of %2 bytes").arg(m_received).arg(*m_length);
        }
        return end;
    }

private:
    // Fewer bytes than announced. A compressed answer is counted after decompression, so only a
    // plain one can be compared.
    bool isShort() const
    {
        return m_status < 400 && m_length && m_received < *m_length && !m_reply->hasRawHeader("Content-Encoding");
    }

    void startTimer(QTimer& timer, milliseconds limit)
    {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, &TransferWatch::timeOut);
        timer.start(limit);
    }

    void timeOut()
    {
        if (m_reply->isFinished())
            return;
        m_timedOut = true;
        m_reply->abort();
    }

    void stop()
    {
        m_stopped = true;
        // A reply that already carries an error (an error status) must not get a second one.
        if (m_reply->error() == QNetworkReply::NoError)
            m_reply->abort();
    }

    void takeHeaders()
    {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (m_headersSeen || !status.isValid())
            return;
        // The manager follows redirects itself; the answer that counts is the last one.
        if (status.toInt() / 100 == 3 && m_reply->hasRawHeader("Location"))
            return;
        m_headersSeen = true;
        m_status = status.toInt();
        m_headersTimer.stop();
        if (m_limits.bodyInactivity)
            m_inactivityTimer.start(*m_limits.bodyInactivity);
        const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid())
            m_length = announced.toLongLong();
        if (m_receiver.onHeaders && !m_receiver.onHeaders(m_status, m_length))
            stop();
    }

    void takeChunk()
    {
        if (!m_headersSeen)
            takeHeaders();
        if (m_stopped || m_timedOut || !m_reply->isOpen())
            return;
        const QByteArray chunk = m_reply->readAll();
        if (chunk.isEmpty())
            return;
        m_received += chunk.size();
        if (m_limits.bodyInactivity && !m_reply->isFinished())
            m_inactivityTimer.start(*m_limits.bodyInactivity);
        if (m_receiver.onChunk && !m_receiver.onChunk(chunk))
            stop();
    }

    QNetworkReply* m_reply;
    HttpTransferLimits m_limits;
    HttpTransferReceiver m_receiver;
    QTimer m_wholeTimer;
    QTimer m_headersTimer;
    QTimer m_inactivityTimer;
    int m_status = 0;
    std::optional<qint64> m_length;
    qint64 m_received = 0;
    bool m_headersSeen = false;
    bool m_timedOut = false;
    bool m_stopped = false;
};

} // namespace

namespace HttpTransfer {

QCoro::Task<HttpTransferEnd> get(QNetworkAccessManager* http, QNetworkRequest request, HttpTransferLimits limits,
                                 HttpTransferReceiver receiver)
{
    // Resumed from inside the reply's finished signal, so the reply is deleted later, never here.
    QPointer<QNetworkReply> reply = http->get(request);
    std::optional<HttpTransferEnd> end;
    {
        TransferWatch watch(reply, limits, std::move(receiver));
        if (!reply->isFinished()) {
            auto finished = qCoro(reply.data(), &QNetworkReply::finished);
            co_await std::move(finished);
        }
        end = watch.end();
    }
    reply->deleteLater();
    co_return *end;
}

void abortAll(QNetworkAccessManager* http)
{
    for (QNetworkReply* reply : http->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
        if (!reply->isFinished())
            reply->abort();
    }
}

} // namespace HttpTransfer
