/*
 * Chooses the concrete client by the profile's kind alone and passes it the whole profile.
 */
#include "data/clientfor.h"

#include "data/m3u/m3uclient.h"
#include "data/xtream/xtreamclient.h"

std::unique_ptr<PlaylistClient> clientFor(const Profile& profile)
{
    if (profile.kind == PlaylistKind::m3u)
        return std::make_unique<M3uClient>(profile);
    return std::make_unique<XtreamClient>(profile);
}
