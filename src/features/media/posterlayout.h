#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The poster grid's geometry for QML (the singleton PosterLayout): how many columns a width holds and
// the spacing and cell shape around the tiles.
class PosterLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int rowSpacing MEMBER m_rowSpacing CONSTANT)
    Q_PROPERTY(int columnSpacing MEMBER m_columnSpacing CONSTANT)
    Q_PROPERTY(int margin MEMBER m_margin CONSTANT)
    Q_PROPERTY(double cellAspect MEMBER m_cellAspect CONSTANT)

public:
    static constexpr int columnWidth = 170;
    static constexpr int margin = 24;
    static constexpr int minColumns = 2;
    static constexpr int maxColumns = 10;
    static constexpr int rowSpacing = 16;
    static constexpr int columnSpacing = 12;
    // A tile's width to height: room for the 2:3 poster and two lines of title below it.
    static constexpr double cellAspect = 25.0 / 48.0;

    static PosterLayout* create(QQmlEngine*, QJSEngine*) { return new PosterLayout(nullptr); }

    // floor((width - 24) / 170), kept within 2..10.
    Q_INVOKABLE static int columns(double width);

private:
    explicit PosterLayout(QObject* parent) : QObject(parent) {}

    int m_rowSpacing = rowSpacing;
    int m_columnSpacing = columnSpacing;
    int m_margin = margin;
    double m_cellAspect = cellAspect;
};
