#pragma once

#include <cstdint>
#include <string>

// A plain one-colour PNG, made with zlib alone: the artwork fallback when ImageMagick is missing.
class PngImage
{
public:
    static std::string solid(int width, int height, std::uint32_t rgb);
};
