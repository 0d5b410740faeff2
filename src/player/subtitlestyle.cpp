/*
 * Translates the style into libmpv property names and texts, converting lengths from the view's
 * logical pixels to libmpv's 720-pixel scale.
 */
#include "player/subtitlestyle.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString colour(const QColor& c)
{
    // HexArgb puts the alpha first: opaque black becomes "#FF000000".
    return c.name(QColor::HexArgb).toUpper();
}

QString decimal(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

QList<std::pair<QString, QString>> SubtitleStyle::mpvProperties(double viewHeight) const
{
    // A view 1440 high gives 0.5, so a font size of 32 is sent as "16.00". A height of zero or
    // less leaves lengths unscaled instead of dividing by it.
    const double scale = viewHeight > 0 ? 720.0 / viewHeight : 1.0;
    // Margins are rounded to whole numbers: 24 in a view 1080 high becomes 16.
    const auto whole = [scale](double px) { return QString::number(std::lround(px * scale)); };
    return {
        {u"sub-visibility"_s, visible ? u"yes"_s : u"no"_s},
        {u"sub-font-size"_s, decimal(fontSize * scale)},
        {u"sub-color"_s, colour(color)},
        {u"sub-bold"_s, bold ? u"yes"_s : u"no"_s},
        {u"sub-back-color"_s, colour(backgroundColor)},
        {u"sub-border-color"_s, colour(outlineColor)},
        {u"sub-border-size"_s, decimal(outlineSize * scale)},
        {u"sub-shadow-color"_s, colour(shadowColor)},
        {u"sub-shadow-offset"_s, decimal(shadowOffset * scale)},
        {u"sub-blur"_s, decimal(blur)},
        {u"sub-margin-x"_s, whole(marginX)},
        {u"sub-margin-y"_s, whole(marginBottom)},
        {u"sub-align-x"_s, u"center"_s},
        {u"sub-align-y"_s, u"bottom"_s},
        {u"sub-pos"_s, u"100"_s},
    };
}
