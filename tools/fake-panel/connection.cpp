/*
 * Moves bytes over one socket, through OpenSSL when a session was given and with plain socket
 * calls otherwise. A TLS connection needs handshake before data flows. Once drop has set m_closed,
 * receive and non-empty sends fail and peerClosed reports true.
 */
#include "connection.h"

#include <cerrno>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

Connection::Connection(int fd, ssl_st* ssl) : m_fd(fd), m_ssl(ssl) {}

Connection::~Connection()
{
    // Does nothing if drop already ran, so the descriptor is not closed twice.
    drop();
}

bool Connection::handshake()
{
    if (!m_ssl)
        return true;
    return SSL_accept(m_ssl) == 1;
}

bool Connection::send(std::string_view data)
{
    // One write may take only part of the data, so the loop cuts off what was sent and goes on
    // with the rest.
    while (!data.empty()) {
        if (m_closed)
            return false;
        long n;
        if (m_ssl) {
            n = SSL_write(m_ssl, data.data(), static_cast<int>(data.size()));
            if (n <= 0)
                return false;
        } else {
            // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE could
            // end the process.
            n = ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

long Connection::receive(char* buffer, std::size_t size, int timeoutMs)
{
    if (m_closed)
        return -1;
    // Bytes OpenSSL has already decrypted are invisible to poll, which could wait out the whole
    // timeout despite them.
    if (!(m_ssl && SSL_pending(m_ssl) > 0)) {
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready == 0)
            return -2;
        if (ready < 0)
            return errno == EINTR ? -2 : -1;
    }
    if (m_ssl) {
        const int n = SSL_read(m_ssl, buffer, static_cast<int>(size));
        if (n > 0)
            return n;
        const int error = SSL_get_error(m_ssl, n);
        if (error == SSL_ERROR_WANT_READ)
            return -2;
        // The peer's TLS close message counts as an orderly end.
        return error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }
    const long n = ::recv(m_fd, buffer, size, 0);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN ? -2 : -1;
    return n;
}

bool Connection::peerClosed(int timeoutMs)
{
    if (m_closed)
        return true;
    // POLLRDHUP notices the peer's close without reading, so unread request bytes stay in the
    // socket.
    pollfd p{m_fd, POLLRDHUP, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    return ready > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

void Connection::drop(bool reset)
{
    if (m_closed)
        return;
    m_closed = true;
    if (reset) {
        // Lingering for zero seconds makes close discard unsent data and send a reset.
        linger hard{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    if (m_ssl) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    ::close(m_fd);
}

void Connection::shutdownBoth()
{
    if (!m_closed)
        ::shutdown(m_fd, SHUT_RDWR);
}
