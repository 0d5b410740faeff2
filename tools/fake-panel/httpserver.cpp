/*
 * Runs a blocking HTTP server with one accepting thread and one thread per connection. The order
 * is listen(), start(), stop(): acceptLoop() gives each accepted socket to a new Worker, whose
 * serve() reads heads and bodies through one buffer and calls the handler until it answers false.
 * m_mutex guards the worker list and the connection and done fields in it. Finished workers are
 * joined at a later accept or in stop().
 */
#include "httpserver.h"

#include "connection.h"
#include "httprequest.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::size_t maxHead = 64 * 1024;
constexpr std::size_t maxBody = 4 * 1024 * 1024;
constexpr int idleTimeoutMs = 30000;

} // namespace

HttpServer::HttpServer(Handler handler, ssl_ctx_st* tls) : m_handler(std::move(handler)), m_tls(tls) {}

HttpServer::~HttpServer()
{
    stop();
}

int HttpServer::listen(const std::string& host, int port, std::string& error)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    // Lets a restarted server bind its port again while old connections are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Takes numeric addresses only; a name such as "localhost" is refused.
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        error = "not an IPv4 address: " + host;
        return -1;
    }
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 128) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    // With port 0 the system picks the port at bind, so the real number is read back from the
    // socket.
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

void HttpServer::start()
{
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

void HttpServer::acceptLoop()
{
    while (!m_stop.raised()) {
        // Waits at most 200 ms at a time, so the stop signal is noticed even when nobody connects.
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // A client that stops reading a live stream is given up after a while, as servers do.
        timeval sendLimit{120, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
        // Must come before the lock below, as it takes the same non-recursive mutex itself.
        reapFinished();
        std::lock_guard lock(m_mutex);
        m_workers.emplace_back();
        // A std::list keeps its elements in place, so this pointer stays valid while other workers
        // come and go.
        Worker* worker = &m_workers.back();
        worker->thread = std::thread([this, worker, fd] { serve(worker, fd); });
    }
}

void HttpServer::serve(Worker* worker, int fd)
{
    SSL* ssl = nullptr;
    if (m_tls) {
        ssl = SSL_new(m_tls);
        SSL_set_fd(ssl, fd);
    }
    Connection connection(fd, ssl);
    {
        // Registering and checking the signal under one lock leaves no gap: stop() raises the
        // signal first, so either it finds this connection in the list or this thread sees the
        // signal.
        std::lock_guard lock(m_mutex);
        worker->connection = &connection;
        if (m_stop.raised())
            connection.shutdownBoth();
    }
    // Lives across requests, because a read may already bring in the start of the next one.
    std::string buffer;
    if (connection.handshake()) {
        char chunk[16 * 1024];
        bool keep = true;
        while (keep && !m_stop.raised()) {
            std::size_t headEnd;
            bool failed = false;
            while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
                if (buffer.size() > maxHead) {
                    failed = true;
                    break;
                }
                const long n = connection.receive(chunk, sizeof chunk, idleTimeoutMs);
                if (n <= 0) {
                    failed = true;
                    break;
                }
                buffer.append(chunk, static_cast<std::size_t>(n));
            }
            if (failed)
                break;
            HttpRequest request;
            if (!HttpRequest::parseHead(std::string_view(buffer).substr(0, headEnd), request)) {
                connection.send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                break;
            }
            // The extra 4 removes the blank line as well, so the buffer now starts with the body.
            buffer.erase(0, headEnd + 4);
            const std::string lengthText = request.header("content-length");
            const std::size_t length =
                lengthText.empty() ? 0 : std::strtoull(lengthText.c_str(), nullptr, 10);
            // Too long a body ends the connection without an answer and without reading the rest.
            if (length > maxBody)
                break;
            while (buffer.size() < length) {
                const long n = connection.receive(chunk, sizeof chunk, idleTimeoutMs);
                if (n <= 0) {
                    failed = true;
                    break;
                }
                buffer.append(chunk, static_cast<std::size_t>(n));
            }
            if (failed)
                break;
            request.body = buffer.substr(0, length);
            buffer.erase(0, length);
            keep = m_handler(request, connection);
        }
    }
    // The pointer is cleared before the local connection is destroyed, so stop() cannot reach a
    // dead object. Nothing may touch the worker after done is set and the lock released.
    std::lock_guard lock(m_mutex);
    worker->connection = nullptr;
    worker->done = true;
}

void HttpServer::reapFinished()
{
    std::list<Worker> finished;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (it->done) {
                // Taken before the splice, after which the iterator walks the other list.
                auto next = std::next(it);
                finished.splice(finished.end(), m_workers, it);
                it = next;
            } else {
                ++it;
            }
        }
    }
    // Joined without the lock, since a worker marked done may still be closing its connection and
    // others should not wait for that.
    for (auto& w : finished)
        w.thread.join();
}

void HttpServer::stop()
{
    // A repeated call, such as the destructor's after an explicit stop(), ends here.
    if (m_stop.raised() && m_listenFd < 0)
        return;
    m_stop.raise();
    // Accepting ends first, so no worker can join the list after it is emptied below and the
    // socket is not closed during a poll.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
    std::list<Worker> all;
    {
        std::lock_guard lock(m_mutex);
        for (auto& w : m_workers)
            if (w.connection)
                w.connection->shutdownBoth();
        // Moved out so the joins run without the lock, which each worker needs to finish serve().
        // Splicing keeps the addresses, so the threads' Worker pointers stay valid.
        all.splice(all.end(), m_workers);
    }
    for (auto& w : all)
        w.thread.join();
}
