#pragma once

#include <memory>

struct mpv_handle;

// Owns one libmpv player. Shared between the engine and the video renderer, because the render
// context must be freed before the player is destroyed: whichever lets go last shuts it down.
// Shutting down waits for libmpv's threads, so it happens on a worker thread of its own and
// neither the event loop nor the render thread waits for it; the program waits for it at exit.
class MpvHandle
{
public:
    // Creates an uninitialised player; null when libmpv cannot create one.
    static std::shared_ptr<MpvHandle> create();

    explicit MpvHandle(mpv_handle* handle) : m_handle(handle) {}
    ~MpvHandle();
    MpvHandle(const MpvHandle&) = delete;
    MpvHandle& operator=(const MpvHandle&) = delete;

    mpv_handle* get() const { return m_handle; }

private:
    mpv_handle* m_handle;
};
