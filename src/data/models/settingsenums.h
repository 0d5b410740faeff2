/*
 * Defines the choices a user can make in the device settings and, through a specialisation of
 * EnumNames for each, the text that goes with every value. An enumeration and its table are tied
 * only by position, so a value that is added, removed or moved needs the same change in both.
 */
#pragma once

#include "data/models/enumnames.h"

// The enumerations of the device settings. Each is stored by its value name; `automatic` stands
// for the name "auto", a C++ keyword.

enum class SubtitleMode
{
    off,
    preferred,
    automatic
};
enum class SubtitleSize
{
    small,
    medium,
    large,
    huge
};
enum class SubtitleBackground
{
    none,
    translucent,
    solid
};
enum class AppThemeMode
{
    dark,
    light,
    system
};
enum class DecodeMode
{
    automatic,
    performance,
    quality
};
enum class RefreshPolicy
{
    daily,
    weekly,
    manual
};

template <> struct EnumNames<SubtitleMode>
{
    // The third name, "auto", belongs to the third enumerator, `automatic`. A names array with too
    // few entries still compiles and leaves empty views at its end, so the size alone does not
    // prove the table complete.
    static constexpr std::array<QStringView, 3> names{u"off", u"preferred", u"auto"};
};
template <> struct EnumNames<SubtitleSize>
{
    static constexpr std::array<QStringView, 4> names{u"small", u"medium", u"large", u"huge"};
};
template <> struct EnumNames<SubtitleBackground>
{
    static constexpr std::array<QStringView, 3> names{u"none", u"translucent", u"solid"};
};
template <> struct EnumNames<AppThemeMode>
{
    static constexpr std::array<QStringView, 3> names{u"dark", u"light", u"system"};
};
template <> struct EnumNames<DecodeMode>
{
    static constexpr std::array<QStringView, 3> names{u"auto", u"performance", u"quality"};
};
template <> struct EnumNames<RefreshPolicy>
{
    static constexpr std::array<QStringView, 3> names{u"daily", u"weekly", u"manual"};
};
