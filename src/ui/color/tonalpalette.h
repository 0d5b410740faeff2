#pragma once

#include "ui/color/hct.h"

// One hue and chroma at every tone: the source of each colour role in a scheme.
struct TonalPalette
{
    double hue = 0;
    double chroma = 0;

    QRgb tone(double t) const { return Hct::toRgb(hue, chroma, t); }
};
