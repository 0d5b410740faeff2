#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <utility>

// How the video view draws text subtitles, in logical pixels of the view. The player screen builds
// it from the settings; the view turns it into libmpv properties for its current height.
struct SubtitleStyle
{
    Q_GADGET
    QML_VALUE_TYPE(subtitleStyle)
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(double fontSize MEMBER fontSize)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(bool bold MEMBER bold)
    Q_PROPERTY(QColor backgroundColor MEMBER backgroundColor)
    Q_PROPERTY(QColor outlineColor MEMBER outlineColor)
    Q_PROPERTY(double outlineSize MEMBER outlineSize)
    Q_PROPERTY(QColor shadowColor MEMBER shadowColor)
    Q_PROPERTY(double shadowOffset MEMBER shadowOffset)
    Q_PROPERTY(double blur MEMBER blur)
    Q_PROPERTY(double marginX MEMBER marginX)
    Q_PROPERTY(double marginBottom MEMBER marginBottom)

public:
    bool visible = true;
    double fontSize = 32;
    QColor color = Qt::white;
    bool bold = false;
    // A box behind the text; transparent for none.
    QColor backgroundColor = Qt::transparent;
    QColor outlineColor = Qt::black;
    double outlineSize = 0;
    QColor shadowColor = Qt::black;
    double shadowOffset = 0;
    // libass's blur strength (0 to 20), not a length.
    double blur = 0;
    // From the left and right edges, and from the bottom; the text is centred.
    double marginX = 16;
    double marginBottom = 24;

    // The libmpv properties for a view `viewHeight` logical pixels high. libmpv measures subtitle
    // lengths in pixels of a 720-pixel-high view and scales them with the view.
    QList<std::pair<QString, QString>> mpvProperties(double viewHeight) const;

    bool operator==(const SubtitleStyle&) const = default;
};
