#pragma once

#include <QStringView>

// The version as the About tile and copied diagnostics show it: the release, then the build number.
inline constexpr QStringView appVersionText = u"1.2.0 (3)";
