#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

struct ssl_st;

// One accepted client socket, plain or TLS. Owns the descriptor and the TLS session; used by the
// one thread serving that client, except shutdownBoth, which the server calls to wake it on stop.
class Connection
{
public:
    Connection(int fd, ssl_st* ssl);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // TLS handshake (a no-op for plain sockets); false when it fails.
    bool handshake();
    // Sends all bytes; false when the peer is gone.
    bool send(std::string_view data);
    // Reads what is there within the time: >0 bytes, 0 peer closed, -1 error, -2 timeout.
    long receive(char* buffer, std::size_t size, int timeoutMs);
    // True when the peer has closed its side (checked for up to timeoutMs).
    bool peerClosed(int timeoutMs);
    // Closes without another byte; with reset the peer sees a connection reset instead of an end.
    void drop(bool reset = false);
    void shutdownBoth();
    int fd() const { return m_fd; }

private:
    int m_fd;
    ssl_st* m_ssl;
    std::atomic<bool> m_closed = false;
};
