/*
 * Declares a QML type whose colour properties are computed on read from two theme pointers and a
 * progress fraction. They share one change signal, so each animation tick makes all their bindings
 * re-read.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class AppTheme;

// The current theme's colours, cross-faded over the theme-change time whenever `dark` changes.
// Done here rather than with QML Behaviors, whose deferred animations crash Qt 6.4 in this use.
class AnimatedLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor foreground READ onSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor muted READ muted NOTIFY colorsChanged)
    Q_PROPERTY(QColor cardFill READ cardFill NOTIFY colorsChanged)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY colorsChanged)
    Q_PROPERTY(QColor divider READ divider NOTIFY colorsChanged)
    Q_PROPERTY(QColor containerHighest READ containerHighest NOTIFY colorsChanged)

public:
    explicit AnimatedLook(QObject* parent = nullptr);

    bool isDark() const { return m_dark; }
    void setDark(bool dark);

    QColor primary() const;
    QColor error() const;
    QColor surface() const;
    QColor onSurface() const;
    QColor muted() const;
    QColor cardFill() const;
    QColor inputFill() const;
    QColor divider() const;
    QColor containerHighest() const;

Q_SIGNALS:
    void darkChanged();
    void colorsChanged();

private:
    // Takes the AppTheme getter of the role to blend, so the getters differ only in that argument.
    QColor mix(QColor (AppTheme::*role)() const) const;

    // Must agree with m_to, which the constructor points at the dark theme; setDark changes both
    // together.
    bool m_dark = true;
    // Not owned: both point at the process-wide instances.
    const AppTheme* m_from;
    const AppTheme* m_to;
    // 0 shows m_from and 1 shows m_to; it starts at 1 because no fade is running.
    double m_progress = 1.0;
    QVariantAnimation m_animation;
};
