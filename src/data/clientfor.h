#pragma once

#include "data/models/profile.h"
#include "data/playlistclient.h"

#include <memory>

// A new, unauthenticated client for the playlist: an M3U client for an m3u playlist, an Xtream
// client for every other. The caller owns it and must close it.
std::unique_ptr<PlaylistClient> clientFor(const Profile& profile);
