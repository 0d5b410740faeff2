/*
 * Runs the HTTP requests of one Xtream client and turns whatever goes wrong into a Failure. Both
 * requestJson and download refuse a closed connection, wait for a slot, do their transfer and give
 * the slot back at the end. JSON answers are gathered in memory and retried with growing pauses,
 * while listings are compressed straight into a file in a single attempt. The closed flag is
 * shared by all of them and is checked again after waits, since close() can come during any of
 * these.
 */
#include "data/xtream/xtreamconnection.h"

#include "core/failures.h"
#include "core/gzip.h"
#include "core/json/json.h"
#include "core/json/trydecodejson.h"
#include "core/log.h"
#include "data/net/httptransfer.h"
#include "data/net/networkfailure.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <qcorotimer.h>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace {

const QString tag = u"xtream"_s;
// Counts the first try too, so there are at most two retries, logged as 1/2 and 2/2.
constexpr int maxAttempts = 3;

Failure endpointMissing()
{
    return Failures::notFound(u"That endpoint"_s)
        .copyWith(u"The server has no Xtream API at this address. Check the host, port and any sub-path."_s,
                  u"failure.notFound.endpoint"_s);
}

// What a request sees once its network manager is closed.
Failure managerClosed()
{
    return Failures::network(u"The HTTP client was closed"_s);
}

// Recognises a panel that answers a listing or detail request with its sign-in object and a false
// auth. The sign-in itself, with its empty action, is exempt, because its caller reads the status
// and message from that very object.
bool isRefusedListing(const XtreamCall& call, simdjson::dom::element root)
{
    if (call.action.isEmpty() || root.type() != simdjson::dom::element_type::OBJECT)
        return false;
    const Json answer = Json::of(root);
    return answer.has("user_info") && !answer.object("user_info").boolean("auth");
}

} // namespace

XtreamConnection::XtreamConnection(XtreamAddress address, QString userAgent, XtreamTiming timing)
    : m_address(std::move(address)), m_userAgent(std::move(userAgent)), m_timing(timing)
{
}

XtreamConnection::~XtreamConnection() = default;

QString XtreamConnection::labelOf(const QString& action) const
{
    return m_address.hostAndPort() + u' ' + (action.isEmpty() ? u"auth"_s : action);
}

QNetworkRequest XtreamConnection::requestFor(const XtreamCall& call) const
{
    QList<QPair<QString, QString>> parameters;
    // Leaving the action out altogether is what makes the request a sign-in.
    if (!call.action.isEmpty())
        parameters.append({u"action"_s, call.action});
    parameters.append(call.parameters);
    QNetworkRequest request(m_address.api(parameters));
    request.setRawHeader("User-Agent", m_userAgent.toUtf8());
    request.setRawHeader("Accept", "application/json, text/plain, */*");
    request.setRawHeader("Connection", "keep-alive");
    return request;
}

void XtreamConnection::setConcurrency(int limit)
{
    m_slots.setLimit(limit);
}

void XtreamConnection::close()
{
    if (m_closed)
        return;
    // The flag must be set before anything is woken: released waiters, ended pauses and aborted
    // transfers all look at it to tell that the client was closed. It also makes a second call do
    // nothing.
    m_closed = true;
    m_slots.releaseWaiters();
    Q_EMIT closing();
    HttpTransfer::abortAll(&m_http);
}

QCoro::Task<Result<JsonDocument>> XtreamConnection::requestJson(std::shared_ptr<XtreamConnection> self, XtreamCall call)
{
    if (self->m_closed)
        co_return Err{PlaylistClients::closedFailure()};
    const QString label = self->labelOf(call.action);
    auto take = self->m_slots.take();
    // False means the wait ended without a slot being granted; such a request must not give one
    // back later, or the count would go wrong.
    const bool holdsSlot = co_await take;

    Result<JsonDocument> outcome;
    // The loop has no condition of its own and ends only through the break below. A request let go
    // by close() still enters it once, gets the closed failure from attempt() and leaves.
    for (int attemptNo = 1;; ++attemptNo) {
        auto running = self->attempt(call, label);
        outcome = co_await std::move(running);
        // Retrying on a closed client could only fail again.
        if (outcome.isOk() || !outcome.failure().isRetryable() || attemptNo == maxAttempts || self->m_closed)
            break;
        // The pause doubles and gets a random 0 to 249 ms on top, so requests that failed together
        // do not return together. With the default base of 800 ms, the first pause is 800 to 1049
        // ms and the second 1600 to 1849 ms. The slot stays taken meanwhile.
        const milliseconds wait =
            self->m_timing.retryBase * (1 << (attemptNo - 1)) + milliseconds(QRandomGenerator::global()->bounded(250));
        log().warn(tag, label + u" failed ("_s + failureKindName(outcome.failure().kind()) + u"), retry "_s +
                            QString::number(attemptNo) + u"/"_s + QString::number(maxAttempts - 1) + u" in "_s +
                            QString::number(wait.count()) + u"ms"_s);
        auto pausing = self->pause(wait);
        co_await std::move(pausing);
    }
    if (holdsSlot)
        self->m_slots.giveBack();
    co_return outcome;
}

// Takes references, which is sound only because requestJson keeps call and label in its own frame
// while it awaits this.
QCoro::Task<Result<JsonDocument>> XtreamConnection::attempt(const XtreamCall& call, const QString& label)
{
    if (m_closed)
        co_return Err{managerClosed()};
    QByteArray body;
    // No header callback is given, so the body of an error answer is collected as well; the status
    // is judged after the transfer ends.
    HttpTransferReceiver receiver{{}, [&body](QByteArrayView chunk) {
                                      body.append(chunk);
                                      return true;
                                  }};
    auto transfer = HttpTransfer::get(&m_http, requestFor(call), {.whole = call.limit}, std::move(receiver));
    const HttpTransferEnd end = co_await std::move(transfer);
    if (end.how != HttpTransferEnd::How::completed)
        co_return Err{failureOf(end, label, true)};
    if (end.status == 401 || end.status == 403)
        co_return Err{Failures::auth()};
    if (end.status == 404)
        co_return Err{endpointMissing()};
    if (end.status >= 400)
        co_return Err{Failures::server(end.status)};

    std::optional<JsonDocument> document = tryDecodeJson(body);
    // A bare JSON null decodes but carries nothing, so it is treated like undecodable data.
    if (!document || document->root().is_null()) {
        const QString text = QString::fromUtf8(body);
        // Only the first character after white space decides, which is enough to tell a web page
        // from broken JSON and choose the message.
        const bool html = text.trimmed().startsWith(u'<');
        log().warn(tag, label + u" returned "_s + (html ? u"HTML"_s : u"unparseable data"_s) + u" ("_s +
                            QString::number(text.size()) + u" bytes)"_s);
        if (html)
            co_return Err{Failures::badResponse().copyWith(
                u"The server returned a web page instead of data. It may be overloaded or blocking this app."_s,
                u"failure.badResponse.html"_s)};
        co_return Err{Failures::badResponse()};
    }
    if (isRefusedListing(call, document->root()))
        co_return Err{Failures::auth()};
    co_return Ok(std::move(*document));
}

Failure XtreamConnection::failureOf(const HttpTransferEnd& end, const QString& label, bool tlsAdvice) const
{
    // A cancelled transfer means the client was closed only if the flag is set; other
    // cancellations go through the general mapping.
    if (m_closed && end.error == QNetworkReply::OperationCanceledError)
        return managerClosed();
    // JSON requests ask for the TLS explanation and downloads do not; the same switch picks the
    // tag for unexpected errors.
    if (tlsAdvice && end.how == HttpTransferEnd::How::failed && end.isTlsError())
        return NetworkFailure::tls(end);
    const QString unexpectedTag = (tlsAdvice ? u"xtream:"_s : u"xtream.download:"_s) + label;
    return NetworkFailure::of(end, unexpectedTag, Failures::unknown(end.errorText));
}

QCoro::Task<void> XtreamConnection::pause(milliseconds wait)
{
    // The closing signal may already have been sent, and then nothing would cut the timer short.
    if (m_closed)
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    // Restarting at zero rather than stopping matters: a stopped timer never fires, and the
    // coroutine awaiting it would never resume. With the timer as context, the connection goes
    // when the timer does.
    connect(this, &XtreamConnection::closing, &timer, [&timer] { timer.start(0); });
    timer.start(wait);
    QTimer* running = &timer;
    co_await running;
}

QCoro::Task<Result<void>> XtreamConnection::download(std::shared_ptr<XtreamConnection> self, QString action,
                                                     QString destination, DownloadProgress progress)
{
    if (self->m_closed)
        co_return Err{PlaylistClients::closedFailure()};
    const QString label = self->labelOf(action);
    auto take = self->m_slots.take();
    const bool holdsSlot = co_await take;

    std::optional<Failure> failure;
    qint64 received = 0;
    // Recorded instead of returned, so that the slot is still given back below.
    if (self->m_closed) {
        failure = managerClosed();
    } else {
        QFile file(destination);
        std::optional<GzipWriter> gzip;
        std::optional<qint64> announced;
        std::optional<QString> sinkError;
        // Opening waits until the headers show a status below 400, so a refused request leaves an
        // existing file untouched instead of truncating it.
        auto open = [&] {
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                sinkError = file.errorString();
                return false;
            }
            gzip.emplace(&file);
            return true;
        };
        HttpTransferReceiver receiver;
        receiver.onHeaders = [&](int status, std::optional<qint64> length) {
            announced = length;
            return status < 400 && open();
        };
        receiver.onChunk = [&](QByteArrayView chunk) {
            // Counts bytes as they arrive, before compression, so progress can be set against the
            // announced length.
            received += chunk.size();
            if (progress)
                progress(received, announced);
            if (!gzip->write(chunk)) {
                // Returning false stops the transfer; the reason is kept, because the transfer's
                // own end would not tell of a full disk.
                sinkError = gzip->errorString();
                return false;
            }
            return true;
        };
        const HttpTransferLimits limits{.headers = self->m_timing.downloadHeaders,
                                        .bodyInactivity = self->m_timing.downloadInactivity};
        auto transfer = HttpTransfer::get(&self->m_http, self->requestFor({action, {}, {}}), limits, std::move(receiver));
        const HttpTransferEnd end = co_await std::move(transfer);

        // The status comes first because onHeaders stops the transfer on an error status, which
        // would otherwise look like a broken connection. A sink error precedes the transport check
        // for the same reason.
        if (end.status == 401 || end.status == 403)
            failure = Failures::auth();
        else if (end.status >= 400)
            failure = Failures::server(end.status);
        else if (sinkError) {
            log().error(u"xtream.download:"_s + label, *sinkError);
            failure = Failures::storage(*sinkError);
        } else if (end.how != HttpTransferEnd::How::completed)
            failure = self->failureOf(end, label, false);
        else if ((!gzip && !open()) || !gzip->finish() || !file.flush()) {
            // Reached when a completed transfer could not be sealed. A file not opened so far is
            // opened at this point, so an empty answer still leaves a proper gzip file; finish()
            // then writes the compressor's remainder, which has to precede the flush.
            const QString error = sinkError.value_or(gzip ? gzip->errorString() : file.errorString());
            log().error(u"xtream.download:"_s + label, error);
            failure = Failures::storage(error);
        }
        file.close();
    }
    if (holdsSlot)
        self->m_slots.giveBack();
    if (failure)
        co_return Err{*failure};
    log().info(tag, label + u" streamed "_s + QString::number(double(received) / 1048576.0, 'f', 1) + u" MB"_s);
    co_return Ok();
}
