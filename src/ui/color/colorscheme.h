#pragma once

#include <QRgb>

// The colour roles of a Material 3 scheme, as ARGB.
struct ColorScheme
{
    QRgb primary, onPrimary, primaryContainer, onPrimaryContainer;
    QRgb secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QRgb tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QRgb error, onError, errorContainer, onErrorContainer;
    QRgb surface, onSurface, onSurfaceVariant;
    QRgb surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QRgb outline, outlineVariant, inverseSurface, onInverseSurface, inversePrimary;

    // The tonal-spot scheme: the seed's hue at moderate chroma for the accents, nearly grey
    // neutrals of the same hue, the tertiary accent turned by 60 degrees.
    static ColorScheme tonalSpot(QRgb seed, bool dark);
};
