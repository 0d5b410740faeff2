/*
 * Turns a grid width into a number of poster columns.
 */
#include "posterlayout.h"

#include <algorithm>
#include <cmath>

int PosterLayout::columns(double width)
{
    if (!std::isfinite(width))
        return minColumns;
    const double fit = std::floor((width - margin) / columnWidth);
    // Clamped while still a double, as a huge width would not fit an int. A width of 1000 gives
    // floor(976 / 170) = 5.
    return int(std::clamp(fit, double(minColumns), double(maxColumns)));
}
