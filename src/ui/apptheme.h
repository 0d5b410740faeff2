/*
 * Holds the two fixed looks and hands them to QML. An AppTheme wraps a ColorScheme, adjusted once
 * in its constructor, and its getters turn the stored ARGB values into QColor on demand. Themes
 * only passes out the two instances behind AppTheme::light() and AppTheme::dark(), so C++ and QML
 * read the same objects. Because nothing changes after construction, the properties are CONSTANT
 * and need no change signals.
 */
#pragma once

#include "ui/color/colorscheme.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// One of the program's two looks: the tonal scheme of the brand colour for a brightness, with the
// brand red kept exact as the primary, plus the measures the components share. Immutable; the two
// instances live for the whole process.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppTheme.light and AppTheme.dark are the only themes")
    // QML names of the "on" roles avoid the on- prefix, which QML reserves for signal handlers.
    Q_PROPERTY(bool dark READ isDark CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor primaryForeground READ onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer CONSTANT)
    Q_PROPERTY(QColor primaryContainerForeground READ onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer CONSTANT)
    Q_PROPERTY(QColor secondaryContainerForeground READ onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor errorForeground READ onError CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor foreground READ onSurface CONSTANT)
    Q_PROPERTY(QColor mutedForeground READ onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant CONSTANT)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface CONSTANT)
    Q_PROPERTY(QColor inverseForeground READ onInverseSurface CONSTANT)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary CONSTANT)
    // Component fills and lines, with their opacity applied.
    Q_PROPERTY(QColor cardFill READ cardFill CONSTANT)
    Q_PROPERTY(QColor inputFill READ inputFill CONSTANT)
    Q_PROPERTY(QColor divider READ divider CONSTANT)
    Q_PROPERTY(int cornerRadius READ cornerRadiusValue CONSTANT)
    Q_PROPERTY(int buttonHeight READ buttonHeightValue CONSTANT)
    Q_PROPERTY(int titleSize READ titleSizeValue CONSTANT)
    Q_PROPERTY(int titleWeight READ titleWeightValue CONSTANT)
    Q_PROPERTY(int inputPaddingH READ inputPaddingHValue CONSTANT)
    Q_PROPERTY(int inputPaddingV READ inputPaddingVValue CONSTANT)
    Q_PROPERTY(int themeChangeMs READ themeChangeMsValue CONSTANT)
    Q_PROPERTY(int focusMs READ focusMsValue CONSTANT)

public:
    // ARGB with the alpha byte first; FF makes it opaque. It is both the seed of the scheme and,
    // unchanged, the primary colour of both looks.
    static constexpr QRgb brandColor = 0xFFE2171D;
    // Replaces the generated surface in the dark look only; the light look keeps the one from the
    // scheme.
    static constexpr QRgb darkSurface = 0xFF0E1116;
    static constexpr int cornerRadius = 12;
    static constexpr int buttonHeight = 48;
    static constexpr int titleSize = 20;
    static constexpr int titleWeight = 600;
    static constexpr int inputPaddingH = 16;
    static constexpr int inputPaddingV = 14;
    // In milliseconds. AnimatedLook uses it as the length of its fade, so animations in QML that
    // read the property keep the same pace.
    static constexpr int themeChangeMs = 200;
    // The focus ring and glow fade in and out over this.
    static constexpr int focusMs = 120;

    // Each instance is built on the first call and the same object is returned from then on, so
    // callers may keep a pointer to it, as AnimatedLook does.
    static const AppTheme& light();
    static const AppTheme& dark();
    // Q_PROPERTY needs a member function to read from, and a function cannot share its name with
    // the static constant, hence the Value suffix on these getters.
    int cornerRadiusValue() const { return cornerRadius; }
    int buttonHeightValue() const { return buttonHeight; }
    int titleSizeValue() const { return titleSize; }
    int titleWeightValue() const { return titleWeight; }
    int inputPaddingHValue() const { return inputPaddingH; }
    int inputPaddingVValue() const { return inputPaddingV; }
    int themeChangeMsValue() const { return themeChangeMs; }
    int focusMsValue() const { return focusMs; }

    bool isDark() const { return m_dark; }
    // Not the plain result of ColorScheme::tonalSpot: the constructor has already overwritten
    // primary, onPrimary and, in the dark look, surface.
    const ColorScheme& scheme() const { return m_scheme; }
    // fromRgba keeps the alpha byte of the stored value, whereas constructing a QColor directly
    // from a QRgb would ignore it and give an opaque colour.
    QColor primary() const { return QColor::fromRgba(m_scheme.primary); }
    QColor onPrimary() const { return QColor::fromRgba(m_scheme.onPrimary); }
    QColor primaryContainer() const { return QColor::fromRgba(m_scheme.primaryContainer); }
    QColor onPrimaryContainer() const { return QColor::fromRgba(m_scheme.onPrimaryContainer); }
    QColor secondaryContainer() const { return QColor::fromRgba(m_scheme.secondaryContainer); }
    QColor onSecondaryContainer() const { return QColor::fromRgba(m_scheme.onSecondaryContainer); }
    QColor error() const { return QColor::fromRgba(m_scheme.error); }
    QColor onError() const { return QColor::fromRgba(m_scheme.onError); }
    QColor surface() const { return QColor::fromRgba(m_scheme.surface); }
    QColor onSurface() const { return QColor::fromRgba(m_scheme.onSurface); }
    QColor onSurfaceVariant() const { return QColor::fromRgba(m_scheme.onSurfaceVariant); }
    QColor surfaceContainerHighest() const { return QColor::fromRgba(m_scheme.surfaceContainerHighest); }
    QColor surfaceContainerHigh() const { return QColor::fromRgba(m_scheme.surfaceContainerHigh); }
    QColor outline() const { return QColor::fromRgba(m_scheme.outline); }
    QColor outlineVariant() const { return QColor::fromRgba(m_scheme.outlineVariant); }
    QColor inverseSurface() const { return QColor::fromRgba(m_scheme.inverseSurface); }
    QColor onInverseSurface() const { return QColor::fromRgba(m_scheme.onInverseSurface); }
    QColor inversePrimary() const { return QColor::fromRgba(m_scheme.inversePrimary); }
    // The card and input fills share one base colour and differ only in opacity, so a change to
    // surfaceContainerHighest moves both. Here 0.40 is an alpha of about 102 out of 255.
    QColor cardFill() const { return withOpacity(m_scheme.surfaceContainerHighest, 0.40); }
    QColor inputFill() const { return withOpacity(m_scheme.surfaceContainerHighest, 0.35); }
    QColor divider() const { return withOpacity(m_scheme.outlineVariant, 0.30); }

private:
    // Private, so that light() and dark() stay the only places that create a theme.
    explicit AppTheme(bool dark);
    // Replaces the alpha of rgb rather than multiplying it; opacity runs from 0 to 1.
    static QColor withOpacity(QRgb rgb, double opacity);

    bool m_dark;
    ColorScheme m_scheme;
};

// The two themes for QML, as the singleton Themes.
class Themes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppTheme* light READ light CONSTANT)
    Q_PROPERTY(AppTheme* dark READ dark CONSTANT)

public:
    // The QML engine calls this factory to get the singleton, since the private constructor takes
    // a parameter and cannot be used for default construction. The object keeps no state, so
    // neither engine argument is needed.
    static Themes* create(QQmlEngine*, QJSEngine*) { return new Themes(nullptr); }
    // The cast is there because the property type is a pointer to non-const. AppTheme declares no
    // setters and no writable properties of its own, so its colours stay fixed when reached this
    // way.
    AppTheme* light() const { return const_cast<AppTheme*>(&AppTheme::light()); }
    AppTheme* dark() const { return const_cast<AppTheme*>(&AppTheme::dark()); }

private:
    explicit Themes(QObject* parent) : QObject(parent) {}
};
