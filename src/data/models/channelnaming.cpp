#include "data/models/channelnaming.h"

#include <QString>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<char16_t, char16_t>, 40> foldTable = {{
    {0x00B2, u'2'}, {0x00B3, u'3'}, {0x00B9, u'1'}, {0x02E2, u'S'}, {0x1D2C, u'A'}, {0x1D2E, u'B'},
    {0x1D30, u'D'}, {0x1D31, u'E'}, {0x1D33, u'G'}, {0x1D34, u'H'}, {0x1D35, u'I'}, {0x1D36, u'J'},
    {0x1D37, u'K'}, {0x1D38, u'L'}, {0x1D39, u'M'}, {0x1D3A, u'N'}, {0x1D3C, u'O'}, {0x1D3E, u'P'},
    {0x1D3F, u'R'}, {0x1D40, u'T'}, {0x1D41, u'U'}, {0x1D42, u'W'}, {0x1D43, u'A'}, {0x1D48, u'D'},
    {0x1D49, u'E'}, {0x1D56, u'P'}, {0x1D57, u'T'}, {0x1D9C, u'C'}, {0x1DA0, u'F'}, {0x1DA5, u'I'},
    {0x1DB0, u'N'}, {0x1DB4, u'S'}, {0x2070, u'0'}, {0x2074, u'4'}, {0x2075, u'5'}, {0x2076, u'6'},
    {0x2077, u'7'}, {0x2078, u'8'}, {0x2079, u'9'}, {0x2C7D, u'V'},
}};

char16_t folded(char16_t c)
{
    auto it = std::lower_bound(foldTable.begin(), foldTable.end(), c,
                               [](const auto& entry, char16_t key) { return entry.first < key; });
    return (it != foldTable.end() && it->first == c) ? it->second : 0;
}

bool isWordChar(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

struct Token
{
    std::u16string_view text;
    ChannelQuality quality;
    // A resolution may be followed by "P" (1080P).
    bool digits = true;
};

// Tried in this order; the first that stands alone in the name decides.
constexpr std::array<Token, 18> tokens = {{
    {u"UHD", ChannelQuality::ultraHd, false}, {u"4K", ChannelQuality::ultraHd, false},
    {u"2160", ChannelQuality::ultraHd},       {u"FHD", ChannelQuality::fullHd, false},
    {u"1080", ChannelQuality::fullHd},        {u"HD", ChannelQuality::hd, false},
    {u"720", ChannelQuality::hd},             {u"SD", ChannelQuality::sd, false},
    {u"576", ChannelQuality::sd},             {u"480", ChannelQuality::sd},
    {u"432", ChannelQuality::sd},             {u"404", ChannelQuality::sd},
    {u"360", ChannelQuality::sd},             {u"288", ChannelQuality::sd},
    {u"270", ChannelQuality::sd},             {u"240", ChannelQuality::sd},
    {u"180", ChannelQuality::sd},             {u"144", ChannelQuality::sd},
}};

// A token stands alone when a character other than a capital or digit (or an end) is on both sides, so it
// is a whole run of capitals and digits.
int tokenIndexOf(std::u16string_view run)
{
    for (size_t i = 0; i < tokens.size(); ++i) {
        const auto token = tokens[i].text;
        if (run == token)
            return int(i);
        const bool withP = run.size() == token.size() + 1 && run.back() == u'P';
        if (tokens[i].digits && withP && run.substr(0, token.size()) == token)
            return int(i);
    }
    return -1;
}

// Best (earliest) token among the runs of an upper-cased name.
ChannelQuality qualityOfUpperCased(std::u16string_view name)
{
    int best = -1;
    size_t i = 0;
    while (i < name.size()) {
        if (!isWordChar(name[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < name.size() && isWordChar(name[end]))
            ++end;
        // No token is longer than five characters.
        if (end - i <= 5) {
            const int index = tokenIndexOf(name.substr(i, end - i));
            if (index >= 0 && (best < 0 || index < best))
                best = index;
        }
        i = end;
    }
    return best < 0 ? ChannelQuality::unknown : tokens[size_t(best)].quality;
}

} // namespace

ChannelQuality ChannelNaming::qualityOf(QStringView name)
{
    // Fast path: plain ASCII and folded characters upper-case on their own. Any other character may
    // upper-case to ASCII letters (ı, ſ, ß, ligatures), so such names take Unicode upper-casing.
    QVarLengthArray<char16_t, 128> upper;
    upper.reserve(name.size());
    bool plain = true;
    for (QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            upper.append((c >= u'a' && c <= u'z') ? char16_t(c - 32) : c);
        } else if (const char16_t f = folded(c)) {
            upper.append(f);
        } else {
            plain = false;
            upper.append(c);
        }
    }
    if (plain)
        return qualityOfUpperCased({upper.constData(), size_t(upper.size())});
    const QString unicodeUpper = QStringView(upper.constData(), upper.size()).toString().toUpper();
    return qualityOfUpperCased({reinterpret_cast<const char16_t*>(unicodeUpper.utf16()), size_t(unicodeUpper.size())});
}
