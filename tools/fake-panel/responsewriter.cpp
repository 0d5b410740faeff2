#include "responsewriter.h"

#include "connection.h"
#include "gzipcache.h"
#include "httprequest.h"
#include "panelclock.h"
#include "stopsignal.h"

#include <algorithm>
#include <ctime>

namespace {

const char* reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

std::string httpDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

constexpr std::size_t pieceSize = 64 * 1024;
constexpr long stallLimitMs = 10 * 60 * 1000;

} // namespace

ResponseWriter::ResponseWriter(Connection& connection, const HttpRequest& request, const StopSignal& stop,
                               Settings settings)
    : m_connection(connection), m_request(request), m_stop(stop), m_settings(settings),
      m_headOnly(request.method == "HEAD")
{
    m_keepAlive = !request.wantsClose();
}

bool ResponseWriter::sendHeaders(int status, const std::string& contentType,
                                 std::optional<std::int64_t> length,
                                 const std::vector<std::pair<std::string, std::string>>& extra, bool chunked)
{
    m_status = status;
    if (m_fault && m_fault->contentLength && length)
        length = *m_fault->contentLength;
    // Byte and time faults leave the connection unusable for a next request.
    if ((m_fault && m_fault->touchesBody()) || (!length && !chunked))
        m_keepAlive = false;
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    head += "Server: nginx\r\nDate: " + httpDate() + "\r\n";
    if (!contentType.empty())
        head += "Content-Type: " + contentType + "\r\n";
    if (length)
        head += "Content-Length: " + std::to_string(*length) + "\r\n";
    else if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    for (const auto& [name, value] : extra)
        head += name + ": " + value + "\r\n";
    head += m_keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    m_chunkedBody = chunked && !length;
    m_bodyStartMs = panelclock::sinceStartMs();
    if (!m_connection.send(head)) {
        end("client_gone");
        return false;
    }
    return true;
}

void ResponseWriter::reply(Response response)
{
    auto body = response.body;
    std::vector<std::pair<std::string, std::string>> extra = response.headers;
    if (response.compressible && m_settings.gzip &&
        m_request.header("accept-encoding").find("gzip") != std::string::npos) {
        body = m_settings.gzip->compressed(body);
        extra.emplace_back("Content-Encoding", "gzip");
        extra.emplace_back("Vary", "Accept-Encoding");
    }
    const bool chunked = m_settings.chunked && response.compressible && !(m_fault && m_fault->contentLength);
    const std::optional<std::int64_t> length =
        chunked ? std::nullopt : std::optional<std::int64_t>(static_cast<std::int64_t>(body->size()));
    if (!sendHeaders(response.status, response.contentType, length, extra, chunked))
        return;
    if (m_headOnly)
        return;
    if (!write(*body))
        return;
    if (m_chunkedBody && !m_connection.send("0\r\n\r\n")) {
        end("client_gone");
        return;
    }
    if (m_fault && m_fault->contentLength &&
        *m_fault->contentLength != static_cast<std::int64_t>(body->size())) {
        m_outcome = "wrong_length";
        drop();
    }
}

bool ResponseWriter::beginBody(int status, const std::string& contentType, std::optional<std::int64_t> length,
                               const std::vector<std::pair<std::string, std::string>>& extra)
{
    return sendHeaders(status, contentType, length, extra, false);
}

bool ResponseWriter::timeFaultsAllow()
{
    if (m_stop.raised()) {
        end("panel_stopping");
        return false;
    }
    if (!m_fault)
        return true;
    const double elapsed = static_cast<double>(panelclock::sinceStartMs() - m_bodyStartMs) / 1000.0;
    if (m_fault->dropAfterSeconds && elapsed >= *m_fault->dropAfterSeconds) {
        m_outcome = "dropped";
        drop(m_fault->reset);
        return false;
    }
    if (m_fault->stallAfterSeconds && elapsed >= *m_fault->stallAfterSeconds) {
        stall();
        return false;
    }
    return true;
}

bool ResponseWriter::write(std::string_view data)
{
    while (!data.empty()) {
        if (m_ended || !timeFaultsAllow())
            return false;
        std::size_t n = std::min(data.size(), pieceSize);
        if (m_fault && m_fault->truncateAfterBytes) {
            const std::int64_t left = *m_fault->truncateAfterBytes - m_bytes;
            if (left <= 0) {
                m_outcome = "truncated";
                drop(m_fault->reset);
                return false;
            }
            n = std::min<std::size_t>(n, static_cast<std::size_t>(left));
        }
        if (m_fault && m_fault->stallAfterBytes) {
            const std::int64_t left = *m_fault->stallAfterBytes - m_bytes;
            if (left <= 0) {
                stall();
                return false;
            }
            n = std::min<std::size_t>(n, static_cast<std::size_t>(left));
        }
        const bool drip = m_fault && m_fault->dripBytesPerSecond;
        if (drip)
            n = std::min<std::size_t>(
                n, static_cast<std::size_t>(std::max(1LL, *m_fault->dripBytesPerSecond / 10)));
        bool sent;
        if (m_chunkedBody) {
            char size[24];
            std::snprintf(size, sizeof size, "%zx\r\n", n);
            sent =
                m_connection.send(size) && m_connection.send(data.substr(0, n)) && m_connection.send("\r\n");
        } else {
            sent = m_connection.send(data.substr(0, n));
        }
        if (!sent) {
            end("client_gone");
            return false;
        }
        m_bytes += static_cast<std::int64_t>(n);
        data.remove_prefix(n);
        if (drip && !pause(100))
            return false;
    }
    // A threshold met exactly at the end of the data still takes effect before the next write.
    return timeFaultsAllow();
}

bool ResponseWriter::pause(long ms)
{
    const std::int64_t until = panelclock::sinceStartMs() + ms;
    while (true) {
        if (m_ended || !timeFaultsAllow())
            return false;
        const std::int64_t left = until - panelclock::sinceStartMs();
        if (left <= 0)
            return true;
        // Short slices so a time fault or a vanished client is noticed promptly.
        if (m_connection.peerClosed(static_cast<int>(std::min<std::int64_t>(left, 50)))) {
            end("client_gone");
            return false;
        }
    }
}

bool ResponseWriter::delay(long ms)
{
    return m_stop.sleepFor(ms);
}

void ResponseWriter::drop(bool reset)
{
    if (m_outcome == "complete")
        m_outcome = "dropped";
    m_connection.drop(reset);
    m_ended = true;
    m_keepAlive = false;
}

void ResponseWriter::stall()
{
    m_outcome = "stalled";
    m_keepAlive = false;
    const std::int64_t until = panelclock::sinceStartMs() + stallLimitMs;
    while (!m_stop.raised() && panelclock::sinceStartMs() < until) {
        if (m_connection.peerClosed(200))
            break;
    }
    m_connection.drop();
    m_ended = true;
}

void ResponseWriter::end(const std::string& outcome)
{
    if (m_outcome == "complete")
        m_outcome = outcome;
    m_ended = true;
    m_keepAlive = false;
}
