/*
 * Derives an avatar's text and colour from its arguments alone, so the same label and number give
 * the same look.
 */
#include "avatarlook.h"

#include <QTextBoundaryFinder>
#include <array>

using namespace Qt::StringLiterals;

QString AvatarLook::initialOf(const QString& label)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return u"?"_s;
    // A grapheme cluster: an emoji with its modifiers or a letter with its combining marks.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : trimmed.size()).toUpper();
}

QColor AvatarLook::colourOf(int colour)
{
    static const std::array<QColor, 8> colours{QColor(0xE2171D), QColor(0x2E7DD1), QColor(0x2FA36B),
                                               QColor(0xB5892A), QColor(0x8A56C7), QColor(0xD1562E),
                                               QColor(0x2FA0A3), QColor(0xC7568F)};
    // A C++ remainder takes the sign of the dividend: -3 % 8 is -3, and adding 8 gives index 5.
    // For 11 the second remainder brings 11 back to 3.
    return colours[std::size_t(((colour % 8) + 8) % 8)];
}
