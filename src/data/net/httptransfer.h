#pragma once

#include <QByteArrayView>
#include <QCoroTask>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// Time limits of one transfer; an absent limit does not apply.
struct HttpTransferLimits
{
    // Headers and body together.
    std::optional<std::chrono::milliseconds> whole;
    // Until the response headers.
    std::optional<std::chrono::milliseconds> headers;
    // Longest silence inside the body once the headers came.
    std::optional<std::chrono::milliseconds> bodyInactivity;
};

// What the receiver is told, as it happens. Returning false stops the transfer (it ends as
// stoppedByReceiver).
struct HttpTransferReceiver
{
    std::function<bool(int status, std::optional<qint64> contentLength)> onHeaders;
    std::function<bool(QByteArrayView chunk)> onChunk;
};

// How a transfer ended.
struct HttpTransferEnd
{
    enum class How { completed, timedOut, failed, stoppedByReceiver };
    How how = How::failed;
    // 0 when no response headers came.
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;

    bool isTlsError() const { return error == QNetworkReply::SslHandshakeFailedError; }
    // A failure below HTTP: the connection could not be made, broke, or was cancelled.
    bool isConnectionError() const;
};

// One GET request on a manager, watched for its time limits, with the body handed over chunk by chunk
// as it arrives, so a large body is never held whole unless the receiver keeps it. The reply is a
// child of the manager until the transfer ends: aborting the manager's replies ends every transfer.
namespace HttpTransfer {

QCoro::Task<HttpTransferEnd> get(QNetworkAccessManager* http, QNetworkRequest request, HttpTransferLimits limits,
                                 HttpTransferReceiver receiver);

// Aborts every transfer still running on the manager; they end as failed with OperationCanceledError.
void abortAll(QNetworkAccessManager* http);

} // namespace HttpTransfer
