#pragma once

#include "data/models/enumnames.h"

// Which provider protocol a saved playlist speaks.
enum class PlaylistKind
{
    xtream,
    m3u
};

template <> struct EnumNames<PlaylistKind>
{
    static constexpr std::array<QStringView, 2> names{u"xtream", u"m3u"};
};
