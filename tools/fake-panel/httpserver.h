#pragma once

#include "stopsignal.h"

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

class Connection;
struct HttpRequest;
struct ssl_ctx_st;

// A small HTTP/1.1 server on a loopback port: one thread accepts, one thread per connection serves
// its requests to the handler. Our own so that faults can act on the raw connection (drop before any
// byte, lie about the length, stall mid-body); stop() wakes and joins every thread.
class HttpServer
{
public:
    // The handler answers true to keep the connection for a next request.
    using Handler = std::function<bool(HttpRequest&, Connection&)>;

    HttpServer(Handler handler, ssl_ctx_st* tls);
    ~HttpServer();

    // Binds 127.0.0.1 (port 0: any free one); answers the port, or -1 with the reason in error.
    int listen(const std::string& host, int port, std::string& error);
    void start();
    void stop();
    const StopSignal& stopSignal() const { return m_stop; }

private:
    struct Worker
    {
        std::thread thread;
        Connection* connection = nullptr;
        bool done = false;
    };

    void acceptLoop();
    void serve(Worker* worker, int fd);
    void reapFinished();

    Handler m_handler;
    ssl_ctx_st* m_tls;
    int m_listenFd = -1;
    StopSignal m_stop;
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::list<Worker> m_workers;
};
