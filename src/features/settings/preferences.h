#pragma once

#include "data/models/settingsenums.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The settings enumerations as QML reads them, with UpperCamel keys (Preferences.ThemeMode.Dark).
// The stored enumerations keep the lower-case names they are saved under; each twin here lists
// the same values in the same order, so a value converts by its position.
namespace Preferences {
Q_NAMESPACE
QML_ELEMENT

enum class SubtitleMode { Off, Preferred, Auto };
Q_ENUM_NS(SubtitleMode)
enum class SubtitleSize { Small, Medium, Large, Huge };
Q_ENUM_NS(SubtitleSize)
enum class SubtitleBackground { None, Translucent, Solid };
Q_ENUM_NS(SubtitleBackground)
enum class ThemeMode { Dark, Light, System };
Q_ENUM_NS(ThemeMode)
enum class DecodeMode { Auto, Performance, Quality };
Q_ENUM_NS(DecodeMode)
enum class RefreshPolicy { Daily, Weekly, Manual };
Q_ENUM_NS(RefreshPolicy)

// The twin of a stored value.
template <typename Twin, typename Stored> Twin forQml(Stored value)
{
    return static_cast<Twin>(static_cast<int>(value));
}

} // namespace Preferences

// A twin with a value more or less than its stored enumeration would convert wrongly.
static_assert(int(Preferences::SubtitleMode::Auto) + 1 == EnumNames<SubtitleMode>::names.size());
static_assert(int(Preferences::SubtitleSize::Huge) + 1 == EnumNames<SubtitleSize>::names.size());
static_assert(int(Preferences::SubtitleBackground::Solid) + 1 == EnumNames<SubtitleBackground>::names.size());
static_assert(int(Preferences::ThemeMode::System) + 1 == EnumNames<AppThemeMode>::names.size());
static_assert(int(Preferences::DecodeMode::Quality) + 1 == EnumNames<DecodeMode>::names.size());
static_assert(int(Preferences::RefreshPolicy::Manual) + 1 == EnumNames<RefreshPolicy>::names.size());
