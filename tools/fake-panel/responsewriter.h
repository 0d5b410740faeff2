#pragma once

#include "fault.h"
#include "response.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Connection;
class GzipCache;
struct HttpRequest;
class StopSignal;

// Writes one answer on a connection, applying the byte-level and time-level parts of a fault (stall
// or truncate after N bytes, a wrong Content-Length, a slow drip, dropping or freezing a stream after
// N seconds), and keeps what the request log needs: status, body bytes sent, how it ended.
class ResponseWriter
{
public:
    struct Settings
    {
        GzipCache* gzip = nullptr;
        bool chunked = false;
    };

    ResponseWriter(Connection& connection, const HttpRequest& request, const StopSignal& stop,
                   Settings settings);

    void setFault(std::optional<Fault> fault) { m_fault = std::move(fault); }
    const std::optional<Fault>& fault() const { return m_fault; }

    // A finite answer.
    void reply(Response response);
    // Headers of an answer whose body follows through write(); without a length it ends by closing.
    bool beginBody(int status, const std::string& contentType, std::optional<std::int64_t> length,
                   const std::vector<std::pair<std::string, std::string>>& extra = {});
    bool write(std::string_view data);
    // Waits between paced writes; false when the stream must end (stop, time fault, client gone).
    bool pause(long ms);
    // Waits before the headers (a delay fault); false when the panel is stopping.
    bool delay(long ms);
    void drop(bool reset = false);
    // Sends nothing more but keeps the connection until the client gives up.
    void stall();

    int status() const { return m_status; }
    std::int64_t bytes() const { return m_bytes; }
    const std::string& outcome() const { return m_outcome; }
    bool keepAlive() const { return m_keepAlive && !m_ended; }
    bool ended() const { return m_ended; }

private:
    bool sendHeaders(int status, const std::string& contentType, std::optional<std::int64_t> length,
                     const std::vector<std::pair<std::string, std::string>>& extra, bool chunked);
    bool timeFaultsAllow();
    void end(const std::string& outcome);

    Connection& m_connection;
    const HttpRequest& m_request;
    const StopSignal& m_stop;
    Settings m_settings;
    std::optional<Fault> m_fault;
    int m_status = 0;
    std::int64_t m_bytes = 0;
    std::int64_t m_bodyStartMs = 0;
    std::string m_outcome = "complete";
    bool m_keepAlive = true;
    bool m_chunkedBody = false;
    bool m_headOnly = false;
    bool m_ended = false;
};
