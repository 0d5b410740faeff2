/*
 * Blends two shared AppTheme instances into the colours shown during a theme change. setDark picks
 * the new target and restarts the animation; each of its ticks stores the blend fraction and emits
 * colorsChanged. The colour getters keep nothing: they recompute through mix on every read.
 */
#include "ui/animatedlook.h"

#include "ui/apptheme.h"

AnimatedLook::AnimatedLook(QObject* parent)
    : QObject(parent), m_from(&AppTheme::dark()), m_to(&AppTheme::dark())
{
    m_animation.setDuration(AppTheme::themeChangeMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        Q_EMIT colorsChanged();
    });
}

void AnimatedLook::setDark(bool dark)
{
    // Without this return, setting the same value again would run a fade between two equal themes
    // and emit both signals for nothing.
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_from = m_to;
    m_to = dark ? &AppTheme::dark() : &AppTheme::light();
    // Reset before the signals below, so a binding that re-reads at once does not get the target
    // colour early.
    m_progress = 0.0;
    m_animation.stop();
    m_animation.start();
    Q_EMIT darkChanged();
    Q_EMIT colorsChanged();
}

QColor AnimatedLook::mix(QColor (AppTheme::*role)() const) const
{
    // Each channel, alpha included, is interpolated linearly: 0.2 towards 0.6 at t = 0.25 gives
    // 0.3.
    const QColor a = (m_from->*role)();
    const QColor b = (m_to->*role)();
    const double t = m_progress;
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor AnimatedLook::primary() const { return mix(&AppTheme::primary); }
QColor AnimatedLook::error() const { return mix(&AppTheme::error); }
QColor AnimatedLook::surface() const { return mix(&AppTheme::surface); }
QColor AnimatedLook::onSurface() const { return mix(&AppTheme::onSurface); }
QColor AnimatedLook::muted() const { return mix(&AppTheme::onSurfaceVariant); }
QColor AnimatedLook::cardFill() const { return mix(&AppTheme::cardFill); }
QColor AnimatedLook::inputFill() const { return mix(&AppTheme::inputFill); }
QColor AnimatedLook::divider() const { return mix(&AppTheme::divider); }
QColor AnimatedLook::containerHighest() const { return mix(&AppTheme::surfaceContainerHighest); }
