/*
 * Checks the hand-written title scanners against slower regular expressions that serve as the
 * reference. The input is split into lines, and each title's prefix, year, 4K mark and quality
 * must come out the same both ways. The filter is then held against the 4K mark already proved,
 * and the language choices are checked over the whole list for size, minimum count and order. A
 * change to a scanner's rules needs the same change in the pattern here.
 */
#include "data/models/catalogfilter.h"
#include "data/models/channelnaming.h"
#include "data/models/titletags.h"
#include "fuzzentries.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace FuzzEntries {

namespace {

// The patterns the scanners stand for, as regular expressions: \s as QChar::isSpace (the Z categories,
// tab to carriage return and U+0085), \b, \d and the case folding ASCII only.
const QString space = u"[\\t\\n\\x{0B}\\f\\r\\x{85}\\p{Z}]"_s;

// The lookarounds stand in for \b but know only ASCII word characters: "(4k)" and "Film UHD"
// match, "4K_" and "xUHD" do not.
const QRegularExpression& fourKPattern()
{
    static const QRegularExpression re(u"(?<![A-Za-z0-9_])(?:4[Kk]|[Uu][Hh][Dd])(?![A-Za-z0-9_])"_s);
    return re;
}

// Group 1 is an optional quality mark and group 2 the tag. The tag may be closed by a dash and a
// space, by a bar, or by a colon and a space, but the colon counts only straight after a tag of
// exactly two letters. So "EN: Film" and "4K-EN: Film" give EN, while "ENG: Film" gives no prefix
// and "ENG - Film" gives ENG.
const QRegularExpression& prefixPattern()
{
    static const QRegularExpression re(
        u"^(?:(4K|UHD|HD|FHD|SD)-)?([A-Z]{2,4}[0-9]?)"_s + space + u"*(?:-"_s + space + u"|\\|"_s + space +
            u"?|(?<=^[A-Z]{2})(?<!^.{3}):"_s + space +
            u"|(?<=^4K-[A-Z]{2}|^UHD-[A-Z]{2}|^HD-[A-Z]{2}|^FHD-[A-Z]{2}|^SD-[A-Z]{2}):"_s + space + u")"_s,
        QRegularExpression::DotMatchesEverythingOption);
    return re;
}

const QRegularExpression& yearPattern()
{
    static const QRegularExpression re(u"\\((19|20)[0-9]{2}\\)"_s);
    return re;
}

TitleTags tagsByPattern(QString title)
{
    // Only leading space goes, because the prefix pattern is anchored at the start. Trailing space
    // has to stay: "EN- " has a prefix only thanks to the space after its dash.
    qsizetype first = 0;
    while (first < title.size() && title[first].isSpace())
        ++first;
    title.remove(0, first);
    TitleTags tags;
    tags.fourK = fourKPattern().match(title).hasMatch();
    if (const auto m = prefixPattern().match(title); m.hasMatch()) {
        tags.prefix = m.captured(2);
        tags.fourK = tags.fourK || m.captured(1) == u"4K" || m.captured(1) == u"UHD";
    }
    // The first year that fits wins, from 1900 to 2099: "Film (1850) (1999) (2005)" gives 1999.
    // mid(1, 4) cuts off the brackets.
    if (const auto m = yearPattern().match(title); m.hasMatch())
        tags.year = m.captured(0).mid(1, 4).toInt();
    return tags;
}

// Superscript and small-capital letters are first turned into plain ones, so "Sport ᴴᴰ" is read as
// "SPORT HD".
ChannelQuality qualityByPattern(const QString& name)
{
    static const std::pair<char16_t, char16_t> fold[] = {
        {u'ᴬ', u'A'}, {u'ᴮ', u'B'}, {u'ᴰ', u'D'}, {u'ᴱ', u'E'}, {u'ᴳ', u'G'}, {u'ᴴ', u'H'}, {u'ᴵ', u'I'},
        {u'ᴶ', u'J'}, {u'ᴷ', u'K'}, {u'ᴸ', u'L'}, {u'ᴹ', u'M'}, {u'ᴺ', u'N'}, {u'ᴼ', u'O'}, {u'ᴾ', u'P'},
        {u'ᴿ', u'R'}, {u'ᵀ', u'T'}, {u'ᵁ', u'U'}, {u'ⱽ', u'V'}, {u'ᵂ', u'W'}, {u'ᶜ', u'C'}, {u'ᶠ', u'F'},
        {u'ᶥ', u'I'}, {u'ᶰ', u'N'}, {u'ᶴ', u'S'}, {u'ᵖ', u'P'}, {u'ˢ', u'S'}, {u'ᵈ', u'D'}, {u'ᵉ', u'E'},
        {u'ᵃ', u'A'}, {u'ᵗ', u'T'}, {u'⁰', u'0'}, {u'¹', u'1'}, {u'²', u'2'}, {u'³', u'3'}, {u'⁴', u'4'},
        {u'⁵', u'5'}, {u'⁶', u'6'}, {u'⁷', u'7'}, {u'⁸', u'8'}, {u'⁹', u'9'}};
    QString folded = name;
    for (const auto& [from, to] : fold)
        folded.replace(QChar(from), QChar(to));
    folded = folded.toUpper();
    // The order ranks the answers, as the first token found decides: "HD 4K" is ultraHd although
    // HD stands first in the name.
    static const std::pair<const char16_t*, ChannelQuality> table[] = {
        {u"UHD", ChannelQuality::ultraHd}, {u"4K", ChannelQuality::ultraHd}, {u"2160", ChannelQuality::ultraHd},
        {u"FHD", ChannelQuality::fullHd},  {u"1080", ChannelQuality::fullHd}, {u"HD", ChannelQuality::hd},
        {u"720", ChannelQuality::hd},      {u"SD", ChannelQuality::sd},       {u"576", ChannelQuality::sd},
        {u"480", ChannelQuality::sd},      {u"432", ChannelQuality::sd},      {u"404", ChannelQuality::sd},
        {u"360", ChannelQuality::sd},      {u"288", ChannelQuality::sd},      {u"270", ChannelQuality::sd},
        {u"240", ChannelQuality::sd},      {u"180", ChannelQuality::sd},      {u"144", ChannelQuality::sd}};
    // Built once, in table order, so that index i below means the same row in both lists.
    static const auto patterns = [] {
        std::vector<QRegularExpression> list;
        for (const auto& [token, quality] : table) {
            const QString text = QString::fromUtf16(token);
            // Tokens made of digits may carry a P, so "1080p" counts. The characters around a
            // token must be neither letter nor digit, which keeps HD from matching inside "UHD" or
            // "HDR".
            const bool digits = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
            list.emplace_back(u"(?:^|[^A-Z0-9])"_s + text + (digits ? u"P?"_s : QString()) + u"(?:[^A-Z0-9]|$)"_s);
        }
        return list;
    }();
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (patterns[i].match(folded).hasMatch())
            return table[i].second;
    }
    return ChannelQuality::unknown;
}

// The title as escaped UTF-16 units, for a failure message.
std::string shown(const QString& title)
{
    std::string out;
    for (QChar c : title) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += char(c.unicode());
        else
            out += "\\u" + QString::number(c.unicode(), 16).rightJustified(4, u'0').toStdString();
    }
    return out;
}

} // namespace

void titleTags(Bytes input)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(input.data()), qsizetype(input.size()));
    const QStringList titles = text.split(u'\n');
    // The cap bounds the regular expression work for an input of many short lines; languagesIn
    // below still gets the full list.
    for (const QString& title : titles.size() > 64 ? titles.mid(0, 64) : titles) {
        const TitleTags tags = TitleTags::of(title);
        const TitleTags expected = tagsByPattern(title);
        FUZZ_CHECK(tags.prefix == expected.prefix, "the prefix agrees with its pattern: " + shown(title));
        FUZZ_CHECK(tags.year == expected.year, "the year agrees with its pattern: " + shown(title));
        FUZZ_CHECK(tags.fourK == expected.fourK, "the 4K mark agrees with its pattern: " + shown(title));
        FUZZ_CHECK(ChannelNaming::qualityOf(title) == qualityByPattern(title),
                   "the quality agrees with its pattern: " + shown(title) + " gives " +
                       std::to_string(int(ChannelNaming::qualityOf(title))) + ", the pattern " +
                       std::to_string(int(qualityByPattern(title))));

        CatalogFilter filter;
        filter.only4k = true;
        FUZZ_CHECK(filter.allows(title) == tags.fourK, "a 4K-only filter passes exactly the 4K titles");
        // Starts from a fresh filter so that only4k does not carry over. The answer is dropped:
        // this call only runs the year, quality and language settings together.
        filter = {};
        filter.yearFrom = 1990;
        filter.minQuality = ChannelQuality::hd;
        if (tags.prefix)
            filter.languages.insert(*tags.prefix);
        (void)filter.allows(title, true, 5.0);
    }
    const QList<LanguageTagCount> choices = TitleTags::languagesIn(titles);
    FUZZ_CHECK(choices.size() <= 40, "at most 40 language choices");
    // Each neighbouring pair must be strictly ordered, which also rules out a repeated tag: EN 9,
    // DE 7, FR 7 passes, but FR 7 before DE 7 does not.
    for (qsizetype i = 0; i < choices.size(); ++i) {
        FUZZ_CHECK(choices[i].count >= 5, "a choice is seen at least 5 times");
        if (i > 0)
            FUZZ_CHECK(choices[i - 1].count > choices[i].count ||
                           (choices[i - 1].count == choices[i].count && choices[i - 1].tag < choices[i].tag),
                       "choices by count, then by tag");
    }
}

} // namespace FuzzEntries
