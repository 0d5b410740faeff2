#pragma once

#include "data/models/appsettings.h"
#include "player/subtitlestyle.h"

#include <optional>
#include <tuple>

// Builds the video view's subtitle style from the three subtitle settings, and builds it again
// only when one of them changed since the last time.
class SubtitleStyleBuilder
{
public:
    static SubtitleStyle build(SubtitleSize size, SubtitleBackground background, bool shadow);
    static double scaleOf(SubtitleSize size);

    // True when the settings gave a new style (always the first time).
    bool update(const AppSettings& settings);
    const SubtitleStyle& style() const { return m_style; }
    // How many times a style was built (tests).
    int builds() const { return m_builds; }

private:
    std::optional<std::tuple<SubtitleSize, SubtitleBackground, bool>> m_from;
    SubtitleStyle m_style;
    int m_builds = 0;
};
