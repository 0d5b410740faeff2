#include "ui/apptheme.h"

#include <QQmlEngine>

AppTheme::AppTheme(bool dark) : m_dark(dark), m_scheme(ColorScheme::tonalSpot(brandColor, dark))
{
    // The brand red itself, not the scheme's softer tone of its hue, is the accent in both looks.
    m_scheme.primary = brandColor;
    m_scheme.onPrimary = 0xFFFFFFFF;
    if (dark)
        m_scheme.surface = darkSurface;
    // QML must not take ownership of (and delete) the process-wide instances.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

const AppTheme& AppTheme::light()
{
    static const AppTheme theme(false);
    return theme;
}

const AppTheme& AppTheme::dark()
{
    static const AppTheme theme(true);
    return theme;
}

QColor AppTheme::withOpacity(QRgb rgb, double opacity)
{
    QColor color = QColor::fromRgba(rgb);
    color.setAlphaF(float(opacity));
    return color;
}
