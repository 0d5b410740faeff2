/*
 * Scans titles for a language prefix, a year and a 4K mark, and turns prefix counts into a short
 * list of choices. TitleTags::of strips leading white space, then runs the three searches on the
 * same view without copying it. Only a found prefix becomes a QString, shared through a per-thread
 * table. languagesIn counts those prefixes, and choicesFrom filters, sorts and cuts the counts.
 */
#include "data/models/titletags.h"

#include <QChar>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int minimumTitles = 5;
constexpr int maximumChoices = 40;

bool isSpace(char16_t c) { return QChar::isSpace(c); }
bool isCapital(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Digits, ASCII letters and the underscore; anything else, accented letters included, counts as a
// word boundary.
bool isWordChar(char16_t c) { return isCapital(c) || isDigit(c) || (c >= u'a' && c <= u'z') || c == u'_'; }
char16_t asciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// `word` is upper-case ASCII.
bool hasWordAt(QStringView text, qsizetype at, QStringView word)
{
    if (at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (asciiUpper(text[at + i].unicode()) != word[i].unicode())
            return false;
    }
    return true;
}

// The mark must stand alone: "Film 4K" and "[uhd]" match, while "14K" and "4Kids" do not.
bool hasFourKMark(QStringView title)
{
    static constexpr QStringView marks[] = {u"4K", u"UHD"};
    for (qsizetype i = 0; i < title.size(); ++i) {
        const char16_t first = asciiUpper(title[i].unicode());
        if (first != u'4' && first != u'U')
            continue;
        if (i > 0 && isWordChar(title[i - 1].unicode()))
            continue;
        const QStringView mark = first == u'4' ? marks[0] : marks[1];
        if (!hasWordAt(title, i, mark))
            continue;
        const qsizetype end = i + mark.size();
        if (end == title.size() || !isWordChar(title[end].unicode()))
            return true;
    }
    return false;
}

// Codes are 2 to 4 capitals and an optional digit: short enough to share one QString per distinct code.
QString internedCode(QStringView code)
{
    thread_local QHash<quint64, QString> codes;
    // Packs one byte per character, so "EN" becomes 0x454E. The longest code, five characters,
    // takes 40 bits, so distinct codes cannot share a key. A longer or non-ASCII code would break
    // that.
    quint64 key = 0;
    for (QChar c : code)
        key = (key << 8) | quint64(c.unicode() & 0xff);
    auto it = codes.find(key);
    if (it == codes.end())
        it = codes.insert(key, code.toString());
    return it.value();
}

// The code at `start` (the title's start or right after a quality tag) followed by its separator. A colon
// separates only two letters written right against it: that is what the two look-behinds leave.
std::optional<QStringView> codeAt(QStringView title, qsizetype start)
{
    const qsizetype n = title.size();
    qsizetype end = start;
    while (end < n && isCapital(title[end].unicode()))
        ++end;
    const qsizetype letters = end - start;
    // Counts the whole run of capitals, so five or more are refused, not cut to four.
    if (letters < 2 || letters > 4)
        return std::nullopt;
    const bool digit = end < n && isDigit(title[end].unicode());
    if (digit)
        ++end;
    qsizetype at = end;
    while (at < n && isSpace(title[at].unicode()))
        ++at;
    if (at == n)
        return std::nullopt;
    const char16_t separator = title[at].unicode();
    const bool spaceAfter = at + 1 < n && isSpace(title[at + 1].unicode());
    // "EN - News", "EN- News" and "EN|News" match, but "EN-News" does not, as a dash needs white
    // space after it. "EN: News" matches, while "ENG: News", "EN1: News" and "EN : News" fail the
    // stricter colon rule.
    const bool matched = (separator == u'-' && spaceAfter) || separator == u'|'
                         || (separator == u':' && spaceAfter && letters == 2 && !digit && at == end);
    if (!matched)
        return std::nullopt;
    return title.mid(start, end - start);
}

std::optional<int> yearIn(QStringView title)
{
    // A year with its parentheses takes six characters, so i + 5 must still be inside the title.
    // The first fit wins; "(1899)" is passed over.
    for (qsizetype i = 0; i + 5 < title.size(); ++i) {
        if (title[i] != u'(' || title[i + 5] != u')')
            continue;
        const QStringView digits = title.mid(i + 1, 2);
        const bool century = digits == QLatin1StringView("19") || digits == QLatin1StringView("20");
        if (century && isDigit(title[i + 3].unicode()) && isDigit(title[i + 4].unicode()))
            return title.mid(i + 1, 4).toInt();
    }
    return std::nullopt;
}

} // namespace

TitleTags TitleTags::of(QStringView title)
{
    qsizetype first = 0;
    while (first < title.size() && isSpace(title[first].unicode()))
        ++first;
    title = title.mid(first);

    TitleTags tags;
    tags.fourK = hasFourKMark(title);
    tags.year = yearIn(title);

    static constexpr std::array<QStringView, 5> qualityTags = {u"4K", u"UHD", u"HD", u"FHD", u"SD"};
    for (QStringView tag : qualityTags) {
        // The size check comes first because it keeps title[0] and the character after the tag in
        // range.
        if (title.size() <= tag.size() || title[0] != tag[0] || title[tag.size()] != u'-'
            || title.left(tag.size()) != tag)
            continue;
        // In "4K-EN - Film" the tag has two characters, so the code is read from index 3 and the
        // prefix is "EN".
        if (auto code = codeAt(title, tag.size() + 1)) {
            tags.prefix = internedCode(*code);
            tags.fourK = tags.fourK || tag == qualityTags[0] || tag == qualityTags[1];
            return tags;
        }
        // No other tag can fit, since the dash must follow the tag directly. The plain reading
        // below still gets its turn: "HD- Film" has no code after the tag and ends with the prefix
        // "HD".
        break;
    }
    if (auto code = codeAt(title, 0))
        tags.prefix = internedCode(*code);
    return tags;
}

QList<LanguageTagCount> TitleTags::languagesIn(const QStringList& titles)
{
    QHash<QString, int> counts;
    for (const QString& title : titles)
        count(counts, of(title));
    return choicesFrom(counts);
}

QList<LanguageTagCount> TitleTags::choicesFrom(const QHash<QString, int>& counts)
{
    QList<LanguageTagCount> choices;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() >= minimumTitles)
            choices.append({it.key(), it.value()});
    }
    // QHash has no fixed order, so the tag breaks ties and makes the result repeatable: with DE 9,
    // EN 12 and FR 9 the order is EN, DE, FR.
    std::sort(choices.begin(), choices.end(), [](const LanguageTagCount& a, const LanguageTagCount& b) {
        return a.count != b.count ? a.count > b.count : a.tag < b.tag;
    });
    // Cutting only after the sort makes sure the rarest prefixes are the ones dropped.
    if (choices.size() > maximumChoices)
        choices.resize(maximumChoices);
    return choices;
}
