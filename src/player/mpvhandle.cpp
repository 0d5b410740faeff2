#include "player/mpvhandle.h"

#include <condition_variable>
#include <deque>
#include <mpv/client.h>
#include <mutex>
#include <thread>

namespace {

// One thread that shuts players down in turn. Destroyed with the program's other statics, before
// libmpv itself is unloaded, after finishing every shutdown it was given.
class MpvShutdowns
{
public:
    ~MpvShutdowns()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_wake.notify_one();
        if (m_worker.joinable())
            m_worker.join();
    }

    void shutDown(mpv_handle* handle)
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(handle);
        if (!m_worker.joinable())
            m_worker = std::thread([this] { run(); });
        m_wake.notify_one();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            mpv_handle* handle = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            mpv_terminate_destroy(handle);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<mpv_handle*> m_queue;
    bool m_closing = false;
    std::thread m_worker;
};

MpvShutdowns& shutdowns()
{
    static MpvShutdowns instance;
    return instance;
}

} // namespace

std::shared_ptr<MpvHandle> MpvHandle::create()
{
    mpv_handle* handle = mpv_create();
    if (!handle)
        return nullptr;
    shutdowns(); // constructed before any player, so it outlives them all
    return std::make_shared<MpvHandle>(handle);
}

MpvHandle::~MpvHandle()
{
    shutdowns().shutDown(m_handle);
}
