#include "player/mpvhandle.h"

#include <mpv/client.h>

std::shared_ptr<MpvHandle> MpvHandle::create()
{
    mpv_handle* handle = mpv_create();
    if (!handle)
        return nullptr;
    return std::make_shared<MpvHandle>(handle);
}

MpvHandle::~MpvHandle()
{
    mpv_terminate_destroy(m_handle);
}
