/*
 * Tells a playlist from a stream by looking at no more than the first 16 KiB of an address. Local
 * files are read directly and stream schemes are answered without any traffic; everything else
 * goes through one HTTP transfer whose callbacks collect the head and can end it early.
 */
#include "desktop/addressprobe.h"

#include "core/log.h"
#include "data/net/httptransfer.h"

#include <QFile>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

AddressKind probeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log().warn(u"desktop"_s, u"cannot read %1: %2"_s.arg(path, file.errorString()));
        return {};
    }
    return AddressKind::ofHead(file.read(AddressProbe::headBytes), false);
}

} // namespace

QCoro::Task<AddressKind> AddressProbe::probe(QUrl url, QNetworkAccessManager* http)
{
    if (url.isLocalFile())
        co_return probeFile(url.toLocalFile());
    if (AddressKind::isStreamScheme(url))
        co_return AddressKind{.kind = AddressKind::Kind::Stream, .live = true};

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "*/*");
    QByteArray head;
    bool endless = false;
    HttpTransferReceiver receiver;
    // Without a length the answer may never end, as a live stream's does; an error status ends the
    // transfer with an empty head.
    receiver.onHeaders = [&endless](int status, std::optional<qint64> length) {
        endless = status < 400 && !length;
        return status < 400;
    };
    receiver.onChunk = [&head](QByteArrayView chunk) {
        // The cut keeps `head` from passing headBytes: with 16,000 bytes held, a 1,000-byte chunk
        // adds 384, and returning false then stops the transfer.
        head.append(chunk.first(std::min(chunk.size(), headBytes - head.size())));
        return head.size() < headBytes;
    };
    auto transfer = HttpTransfer::get(http, request, {.whole = 15s, .headers = 10s}, std::move(receiver));
    const HttpTransferEnd end = co_await std::move(transfer);
    if (end.how != HttpTransferEnd::How::completed && end.how != HttpTransferEnd::How::stoppedByReceiver)
        log().warn(u"desktop"_s,
                   u"cannot read %1: %2"_s.arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery),
                                               end.errorText));
    // Whatever came before a stop or a failure still tells what the address is.
    co_return AddressKind::ofHead(QByteArrayView(head), endless);
}
