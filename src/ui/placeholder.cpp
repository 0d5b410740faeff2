/*
 * Derives a placeholder's colour and letters from a title by pure computation, with no stored
 * state.
 */
#include "ui/placeholder.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

// The first `count` user-perceived characters of a word.
QString leadingCharacters(const QString& word, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The finder returns -1 past the end, so a word shorter than `count` comes back whole.
        if (next < 0)
            break;
        end = next;
    }
    return word.left(end);
}

} // namespace

QColor Placeholder::tint(const QString& title, const QColor& fallback)
{
    if (title.isEmpty())
        return fallback;
    // The mask keeps the hash within 24 bits. For "A" it is 7 * 31 + 65 = 282, which gives hue 282
    // of 360.
    quint32 h = 7;
    for (QChar c : title)
        h = (h * 31 + c.unicode()) & 0xFFFFFF;
    return QColor::fromHslF(float(h % 360) / 360.0f, 0.28f, 0.24f);
}

QString Placeholder::initials(const QString& title)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // "The Big Sleep" gives "TB", and " Alien " gives "AL".
    const QStringList words = title.split(space, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    if (words.size() == 1)
        return leadingCharacters(words.first(), 2).toUpper();
    return (leadingCharacters(words.at(0), 1) + leadingCharacters(words.at(1), 1)).toUpper();
}
