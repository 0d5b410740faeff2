#include "subtitlestylebuilder.h"

double SubtitleStyleBuilder::scaleOf(SubtitleSize size)
{
    switch (size) {
    case SubtitleSize::small:
        return 0.75;
    case SubtitleSize::medium:
        return 1.0;
    case SubtitleSize::large:
        return 1.35;
    case SubtitleSize::huge:
        return 1.75;
    }
    return 1.0;
}

SubtitleStyle SubtitleStyleBuilder::build(SubtitleSize size, SubtitleBackground background, bool shadow)
{
    SubtitleStyle style;
    style.visible = true;
    style.marginX = 16;
    style.marginBottom = 24;
    style.color = Qt::white;
    // Weight 500 is a medium face; libass only knows regular and bold, and bold is too heavy.
    style.bold = false;
    style.fontSize = 32 * scaleOf(size);
    switch (background) {
    case SubtitleBackground::none:
        style.backgroundColor = Qt::transparent;
        break;
    case SubtitleBackground::translucent:
        style.backgroundColor = QColor(0, 0, 0, 0xAA);
        break;
    case SubtitleBackground::solid:
        style.backgroundColor = QColor(0, 0, 0, 0xFF);
        break;
    }
    if (shadow) {
        // libass draws one outline and one shadow: the tight, unshifted shadow becomes a thin soft
        // outline, the wide one a shadow 2 px down; its blur softens both edges.
        style.outlineColor = QColor(0, 0, 0, 0xCC);
        style.outlineSize = 1;
        style.shadowColor = QColor(0, 0, 0, 0xE6);
        style.shadowOffset = 2;
        style.blur = 2;
    } else {
        style.outlineSize = 0;
        style.shadowOffset = 0;
        style.blur = 0;
    }
    return style;
}

bool SubtitleStyleBuilder::update(const AppSettings& settings)
{
    const auto from = std::make_tuple(settings.subtitleSize, settings.subtitleBackground, settings.subtitleShadow);
    if (m_from == from)
        return false;
    m_from = from;
    m_style = build(settings.subtitleSize, settings.subtitleBackground, settings.subtitleShadow);
    ++m_builds;
    return true;
}
