#pragma once

#include <QStringView>

// The version as the About tile and copied diagnostics show it: the release, then the build number
// (both set in the top CMakeLists.txt).
inline constexpr QStringView appVersionText = u"" ONDRIL_VERSION_TEXT;
static_assert(appVersionText.size() > 2, "ONDRIL_VERSION_TEXT came through empty");
