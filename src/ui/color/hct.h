#pragma once

#include <QRgb>

// Colours in HCT (CAM16 hue and chroma, CIE L* tone), the space the Material 3 tonal schemes are
// built in. Conversions use the default viewing conditions (D65, 50 L* background, average
// surround), so the same numbers come out on every machine.
struct Hct
{
    double hue = 0;
    double chroma = 0;
    double tone = 0;

    static Hct fromRgb(QRgb argb);
    // The sRGB colour of that hue and tone with the chroma closest to the one asked for; when the
    // chroma is out of gamut, the most chromatic colour of that hue and tone.
    static QRgb toRgb(double hue, double chroma, double tone);
};

namespace colorscience {
double lstarFromY(double y);
double yFromLstar(double lstar);
double lstarFromRgb(QRgb argb);
} // namespace colorscience
