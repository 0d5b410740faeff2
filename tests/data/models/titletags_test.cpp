/*
 * Checks how prefix, year, 4K and quality tags are read from titles and channel names, and how
 * catalogue filters use them. Hand-written tables pin single cases. Two larger tests build
 * thousands of names from fragments and compare the readers with slower references made of regular
 * expressions. The filter tests come last and judge plain titles first, then whole records. A
 * change to a tag rule has to be made in its reference as well, or the generated names will
 * disagree.
 */
#include "data/models/catalogfilter.h"
#include "data/models/channelnaming.h"
#include "data/models/titletags.h"

#include <QRandomGenerator>
#include <algorithm>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The three patterns as PCRE2 takes them: its look-behind alternatives must each have a fixed length, so the
// quality-tag look-behind is spread over one alternative per tag. \s is widened to what QChar::isSpace sees.
const QString space = u"[\\s\\x{85}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}]"_s;
// The underscore counts as a word character, so "UHD_Sport" and "Film4K" have no boundary and do
// not match, while "[UHD]" does. Without Unicode properties \b knows ASCII words only, so an "é"
// beside "4K" is a boundary.
const QRegularExpression fourKPattern(u"\\b(4K|UHD)\\b"_s, QRegularExpression::CaseInsensitiveOption);
// Group 1 is an optional quality tag, group 2 the prefix. A dash needs white space after it, a bar
// does not. A colon needs white space after it and must directly follow two letters, at the start
// or behind a quality tag; the look-behinds count from the start, so "USA: Film" and "DE : Film"
// fail. In "FHD- Movie" no letters follow the dash, so group 1 gives way and "FHD" itself becomes
// the prefix.
const QRegularExpression prefixPattern(
    u"^(?:(4K|UHD|HD|FHD|SD)-)?([A-Z]{2,4}[0-9]?)\\s*(?:-\\s|\\|\\s?|(?<=^[A-Z]{2})(?<!^.{3}):\\s"
    u"|(?<=^4K-[A-Z]{2}|^UHD-[A-Z]{2}|^HD-[A-Z]{2}|^FHD-[A-Z]{2}|^SD-[A-Z]{2}):\\s)"_s.replace(u"\\s"_s, space));
// The parentheses are required, and the year must begin with 19 or 20: "(1899)" and a bare 1999
// are passed over.
const QRegularExpression yearPattern(u"\\((19|20)\\d{2}\\)"_s);
// Built from the constant above, which works because globals in one file are initialised from top
// to bottom.
const QRegularExpression leadingSpace(u"^"_s + space + u"+"_s);

TitleTags byPatterns(QString title)
{
    // The prefix pattern and its look-behinds are anchored at the start, so white space in front
    // has to go first.
    title.remove(leadingSpace);
    TitleTags tags;
    tags.fourK = fourKPattern.match(title).hasMatch();
    if (const auto match = prefixPattern.match(title); match.hasMatch()) {
        tags.prefix = match.captured(2);
        // Group 1 is empty when the title has no quality tag, and then neither comparison holds.
        tags.fourK = tags.fourK || match.captured(1) == u"4K"_s || match.captured(1) == u"UHD"_s;
    }
    // The first match wins. For "(2011)" the capture includes the parentheses, so four characters
    // from index 1 give 2011.
    if (const auto match = yearPattern.match(title); match.hasMatch())
        tags.year = match.captured(0).mid(1, 4).toInt();
    return tags;
}

// Puts all three tags into one text, with "-" for an absent one, so that a mismatch prints both
// results in full.
std::string show(const TitleTags& tags)
{
    return (u"prefix="_s + tags.prefix.value_or(u"-"_s) + u" year="_s
            + (tags.year ? QString::number(*tags.year) : u"-"_s) + u" 4k="_s + (tags.fourK ? u"1"_s : u"0"_s))
        .toStdString();
}

} // namespace

TEST(TitleTags, Examples)
{
    struct Case
    {
        QString title;
        std::optional<QString> prefix;
        std::optional<int> year;
        bool fourK;
    };
    // Near misses stand beside the forms they resemble. "AR2 - Quran" has a prefix with a digit,
    // but "DE1: Film" has none because the colon form allows just two letters. "ABCDE" is one
    // letter too long, "EN -News" lacks the space after the dash, and "en" is not in capitals. In
    // "Film (20x1) (2011) (2012)" the first group is no year, so the second is taken.
    const Case cases[] = {
        {u"EN - News"_s, u"EN"_s, std::nullopt, false},
        {u"FR| Sport"_s, u"FR"_s, std::nullopt, false},
        {u"FR|Sport"_s, u"FR"_s, std::nullopt, false},
        {u"DE: Film"_s, u"DE"_s, std::nullopt, false},
        {u"USA: Film"_s, std::nullopt, std::nullopt, false},
        {u"DE : Film"_s, std::nullopt, std::nullopt, false},
        {u"DE1: Film"_s, std::nullopt, std::nullopt, false},
        {u"HD-UK: News"_s, u"UK"_s, std::nullopt, false},
        {u"4K-FR - Movie"_s, u"FR"_s, std::nullopt, true},
        {u"UHD-USA| Movie"_s, u"USA"_s, std::nullopt, true},
        {u"FHD- Movie"_s, u"FHD"_s, std::nullopt, false},
        {u"News EN"_s, std::nullopt, std::nullopt, false},
        {u"  AR2 - Quran"_s, u"AR2"_s, std::nullopt, false},
        {u"ABCDE - x"_s, std::nullopt, std::nullopt, false},
        {u"EN -News"_s, std::nullopt, std::nullopt, false},
        {u"en - News"_s, std::nullopt, std::nullopt, false},
        {u"Film (1999)"_s, std::nullopt, 1999, false},
        {u"Film 1999"_s, std::nullopt, std::nullopt, false},
        {u"Film (1899)"_s, std::nullopt, std::nullopt, false},
        {u"Film (20x1) (2011) (2012)"_s, std::nullopt, 2011, false},
        {u"Movie 4k"_s, std::nullopt, std::nullopt, true},
        {u"Movie [UHD]"_s, std::nullopt, std::nullopt, true},
        {u"Film4K"_s, std::nullopt, std::nullopt, false},
        {u"UHD_Sport"_s, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto tags = TitleTags::of(c.title);
        EXPECT_EQ(tags.prefix, c.prefix) << c.title.toStdString();
        EXPECT_EQ(tags.year, c.year) << c.title.toStdString();
        EXPECT_EQ(tags.fourK, c.fourK) << c.title.toStdString();
    }
}

TEST(TitleTags, AgreesWithThePatternsOnGeneratedTitles)
{
    // Half the titles follow the shape of a prefix with a slot of near misses each; the rest are free-form.
    const QList<QStringList> slots = {
        {u""_s, u"4K-"_s, u"UHD-"_s, u"HD-"_s, u"FHD-"_s, u"SD-"_s, u"SD"_s, u"hd-"_s, u" "_s, u"\u00a0"_s},
        {u"EN"_s, u"FR"_s, u"USA"_s, u"ABCD"_s, u"ABCDE"_s, u"A"_s, u"en"_s, u"É"_s},
        {u""_s, u""_s, u"1"_s, u"12"_s},
        {u""_s, u""_s, u" "_s, u"  "_s, u"\t"_s, u"\u3000"_s},
        {u"-"_s, u"- "_s, u"-x"_s, u"|"_s, u"| "_s, u":"_s, u": "_s, u":x"_s, u" :"_s, u"/"_s, u"-\u00a0"_s},
    };
    // The fragments are cut so that tags also arise across their seams: "(20", "99" and ")" join
    // into the year 2099, and "x" before "4K" spoils the tag.
    const QStringList pieces = {u"EN"_s, u"FR"_s, u"USA"_s, u"4K"_s, u"4k"_s, u"UHD"_s, u"uhd"_s, u"HD"_s,
                                u"1"_s, u"19"_s, u"20"_s, u"99"_s, u"-"_s, u"|"_s, u":"_s, u" "_s, u"\t"_s, u"("_s,
                                u")"_s, u"_"_s, u"x"_s, u"é"_s, u"News"_s, u"(1999)"_s, u"(20"_s};
    // The fixed seed gives the same titles on each run, so a reported failure can be repeated.
    QRandomGenerator random(20240611);
    // The generator is captured by reference; a copy would start again from the same state and not
    // advance the shared sequence.
    auto pick = [&random](const QStringList& list) { return list[random.bounded(int(list.size()))]; };
    int withPrefix = 0;
    int withYear = 0;
    int withFourK = 0;
    for (int i = 0; i < 30000; ++i) {
        QString title;
        // Even rounds begin with one choice from each slot, odd rounds have free pieces alone.
        // Zero to four pieces follow, so an odd round can also produce an empty title.
        if (i % 2 == 0) {
            for (const auto& slot : slots)
                title += pick(slot);
        }
        const int count = int(random.bounded(5));
        for (int j = 0; j < count; ++j)
            title += pick(pieces);
        const auto expected = byPatterns(title);
        const auto actual = TitleTags::of(title);
        // Fatal on purpose: the loop ends at the first disagreement and does not report thousands.
        ASSERT_EQ(show(actual), show(expected)) << "title: [" << title.toStdString() << "]";
        withPrefix += actual.prefix.has_value();
        withYear += actual.year.has_value();
        withFourK += actual.fourK;
    }
    // The generator must reach each branch often enough to mean something.
    EXPECT_GT(withPrefix, 1500) << withYear << " " << withFourK;
    EXPECT_GT(withYear, 1000);
    EXPECT_GT(withFourK, 1000);
}

TEST(TitleTags, LanguageChoices)
{
    // Four titles with EN are too few for it to be offered. DE and FR tie at ten and come out in
    // alphabetical order, although FR was added first.
    QStringList titles;
    for (int i = 0; i < 4; ++i)
        titles << u"EN - Film %1"_s.arg(i);
    for (int i = 0; i < 10; ++i)
        titles << u"FR - Film %1"_s.arg(i);
    for (int i = 0; i < 10; ++i)
        titles << u"DE| Film %1"_s.arg(i);
    titles << u"No prefix"_s;
    EXPECT_EQ(TitleTags::languagesIn(titles),
              (QList<LanguageTagCount>{{u"DE"_s, 10}, {u"FR"_s, 10}}));

    QStringList many;
    for (int code = 0; code < 45; ++code) {
        // Turns a number into two letters: 0 gives AA, 25 gives AZ, 26 gives BA and 44 gives BS.
        const QString prefix = QString(QChar(u'A' + code / 26)) + QChar(u'A' + code % 26);
        // Each code gets one title more than the one before, from 5 for AA to 49 for BS, so there
        // are no ties.
        for (int n = 0; n < 5 + code; ++n)
            many << prefix + u" - x"_s;
    }
    const auto choices = TitleTags::languagesIn(many);
    // Of the 45 codes the 40 most frequent remain. The five dropped have 5 to 9 titles, which
    // makes 10 the smallest count left.
    ASSERT_EQ(choices.size(), 40);
    EXPECT_EQ(choices.first(), (LanguageTagCount{u"BS"_s, 49}));
    EXPECT_EQ(choices.last().count, 10);
}

TEST(ChannelNaming, QualityOfNames)
{
    struct Case
    {
        QString name;
        ChannelQuality quality;
    };
    // A quality word counts only when it stands alone, so "HDTV" and "Channel10" say nothing. One
    // P may follow a number, as in "1080p", but not more ("1080P50"), and none may follow "4K". Of
    // several words the better quality wins: "SD | HD" is hd. Underscore and "é" separate words.
    // Superscripts are read as plain characters, but mathematical bold letters are not.
    const Case cases[] = {
        {u"Sport ᶠᴴᴰ"_s, ChannelQuality::fullHd},
        {u"Sport ᵁᴴᴰ"_s, ChannelQuality::ultraHd},
        {u"Channel 1080p"_s, ChannelQuality::fullHd},
        {u"Channel 1080P50"_s, ChannelQuality::unknown},
        {u"Cinema 4KP"_s, ChannelQuality::unknown},
        {u"Channel (720p)"_s, ChannelQuality::hd},
        {u"News HD"_s, ChannelQuality::hd},
        {u"News hd"_s, ChannelQuality::hd},
        {u"Channel10"_s, ChannelQuality::unknown},
        {u"HDTV"_s, ChannelQuality::unknown},
        {u"Film SD | HD"_s, ChannelQuality::hd},
        {u"UK: Cinema 4K"_s, ChannelQuality::ultraHd},
        {u"Music 2160"_s, ChannelQuality::ultraHd},
        {u"Old ³⁶⁰p"_s, ChannelQuality::sd},
        {u"Kids 576i"_s, ChannelQuality::unknown},
        {u"Arte_HD"_s, ChannelQuality::hd},
        {u"HDé"_s, ChannelQuality::hd},
        // Unicode upper-casing: the long s becomes S, dotless i becomes I.
        {u"Film ſd"_s, ChannelQuality::sd},
        {u"News"_s, ChannelQuality::unknown},
        {u"𝐇𝐃 News"_s, ChannelQuality::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChannelNaming::qualityOf(c.name), c.quality) << c.name.toStdString();
}

TEST(ChannelNaming, AgreesWithTheTokenPatternsOnGeneratedNames)
{
    // The reference folds the few superscripts the generator uses, upper-cases, then tries each token's
    // pattern in table order.
    const QHash<QChar, QChar> folds = {{u'ᴴ', u'H'}, {u'ᴰ', u'D'}, {u'ᶠ', u'F'}, {u'¹', u'1'},
                                       {u'⁰', u'0'}, {u'⁸', u'8'}, {u'ᵖ', u'P'}};
    // The order is the ranking, because the first matching entry decides. "SD HD" has to meet HD
    // before SD, so the better qualities come first.
    QList<std::pair<QString, ChannelQuality>> table = {
        {u"UHD"_s, ChannelQuality::ultraHd}, {u"4K"_s, ChannelQuality::ultraHd}, {u"2160"_s, ChannelQuality::ultraHd},
        {u"FHD"_s, ChannelQuality::fullHd},  {u"1080"_s, ChannelQuality::fullHd}, {u"HD"_s, ChannelQuality::hd},
        {u"720"_s, ChannelQuality::hd},      {u"SD"_s, ChannelQuality::sd}};
    // These all mean the same quality, so their order among themselves does not matter.
    for (const char* sd : {"576", "480", "432", "404", "360", "288", "270", "240", "180", "144"})
        table.append({QString::fromLatin1(sd), ChannelQuality::sd});
    QList<QRegularExpression> patterns;
    for (const auto& [token, quality] : table) {
        // "4K" contains a letter and so does not count as a number; its pattern gets no optional
        // P.
        const bool digits = std::all_of(token.cbegin(), token.cend(), [](QChar c) { return c.isDigit(); });
        // A token needs the start, the end or a character other than A to Z and 0 to 9 on either
        // side. The pattern lists capitals only and relies on the name having been upper-cased.
        patterns << QRegularExpression(u"(?:^|[^A-Z0-9])"_s + token + (digits ? u"P?"_s : u""_s)
                                       + u"(?:[^A-Z0-9]|$)"_s);
    }
    const QStringList pieces = {u"HD"_s, u"hd"_s, u"FHD"_s, u"4K"_s, u"4k"_s, u"UHD"_s, u"1080"_s, u"720"_s,
                                u"2160"_s, u"576"_s, u"144"_s, u"P"_s, u"p"_s, u"SD"_s, u"x"_s, u"_"_s, u"-"_s,
                                u" "_s, u"ᴴ"_s, u"ᴰ"_s, u"ᶠ"_s, u"¹"_s, u"⁰"_s, u"⁸"_s, u"ᵖ"_s, u"é"_s, u"1"_s};
    QRandomGenerator random(7);
    int known = 0;
    for (int i = 0; i < 20000; ++i) {
        QString name;
        // One to five pieces, so no name is empty.
        const int count = 1 + int(random.bounded(5));
        for (int j = 0; j < count; ++j)
            name += pieces[random.bounded(int(pieces.size()))];
        QString folded = name;
        for (QChar& c : folded)
            c = folds.value(c, c);
        // Folding has turned the superscripts into capitals and digits; ordinary small letters
        // such as "hd" still have to be raised before the patterns can see them.
        folded = folded.toUpper();
        ChannelQuality expected = ChannelQuality::unknown;
        for (qsizetype t = 0; t < table.size(); ++t) {
            // The two lists run in step: pattern t was built from entry t of the table.
            if (patterns[t].match(folded).hasMatch()) {
                expected = table[t].second;
                break;
            }
        }
        ASSERT_EQ(ChannelNaming::qualityOf(name), expected) << "name: [" << name.toStdString() << "]";
        known += expected != ChannelQuality::unknown;
    }
    // Guards against a generator whose names nearly all come out as unknown, which would make the
    // agreement worthless.
    EXPECT_GT(known, 3000);
}

TEST(CatalogFilter, Allows)
{
    // Nearly every filter sets a single criterion, so a refused row points to the rule
    // responsible. Years and ratings set both ends of one range.
    CatalogFilter years;
    years.yearFrom = 2000;
    years.yearTo = 2010;
    CatalogFilter languages;
    languages.languages = {u"EN"_s, u"FR"_s};
    CatalogFilter hd;
    hd.minQuality = ChannelQuality::hd;
    CatalogFilter archive;
    archive.onlyArchive = true;
    CatalogFilter fourK;
    fourK.only4k = true;
    CatalogFilter ratings;
    ratings.minRating = 5;
    ratings.maxRating = 8;
    CatalogFilter from2000;
    from2000.yearFrom = 2000;

    struct Case
    {
        const char* name;
        // A reference, so the filters above must outlive the table of cases.
        const CatalogFilter& filter;
        QString title;
        bool hasArchive;
        std::optional<double> rating;
        bool allowed;
    };
    const CatalogFilter empty;
    // Missing information is not treated alike. A title without a year or prefix is refused by a
    // year or language filter, but a name without a quality word and an entry without a rating
    // pass. Year bounds are inclusive: with 2000 to 2010, 2010 passes and 2011 does not.
    const Case cases[] = {
        {"empty allows all", empty, u"anything"_s, false, std::nullopt, true},
        {"year inside", years, u"Film (2005)"_s, false, std::nullopt, true},
        {"year bounds inclusive", years, u"Film (2010)"_s, false, std::nullopt, true},
        {"year after", years, u"Film (2011)"_s, false, std::nullopt, false},
        {"no year refused", years, u"Film 2005"_s, false, std::nullopt, false},
        {"open upper bound", from2000, u"Film (2024)"_s, false, std::nullopt, true},
        {"language in set", languages, u"EN - Film"_s, false, std::nullopt, true},
        {"language not in set", languages, u"DE - Film"_s, false, std::nullopt, false},
        {"no prefix", languages, u"Film"_s, false, std::nullopt, false},
        {"sd below hd", hd, u"News SD"_s, false, std::nullopt, false},
        {"no quality word passes", hd, u"News"_s, false, std::nullopt, true},
        {"fhd above hd", hd, u"News FHD"_s, false, std::nullopt, true},
        {"archive wanted", archive, u"News"_s, false, std::nullopt, false},
        {"archive present", archive, u"News"_s, true, std::nullopt, true},
        {"4k from the quality tag", fourK, u"4K-FR - Film"_s, false, std::nullopt, true},
        {"4k missing", fourK, u"FR - Film"_s, false, std::nullopt, false},
        {"rating inside", ratings, u"x"_s, false, 6.5, true},
        {"rating below", ratings, u"x"_s, false, 4.9, false},
        {"rating above", ratings, u"x"_s, false, 8.1, false},
        {"no rating passes", ratings, u"x"_s, false, std::nullopt, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.filter.allows(c.title, c.hasArchive, c.rating), c.allowed) << c.name;
}

TEST(CatalogFilter, RecordsAreJudgedLikeTheirNames)
{
    CatalogFilter filter;
    filter.languages = {u"EN"_s};
    filter.minRating = 6;
    filter.yearFrom = 1990;

    Movie movie;
    movie.streamId = u"1"_s;
    movie.name = u"EN - Film (1999)"_s;
    movie.rating = 7;
    // All three criteria hold at once: prefix EN, 1999 is not before 1990, and 7 is not below 6.
    // The copies below each break just one of them.
    EXPECT_TRUE(filter.allows(movie));
    Movie lowRated = movie;
    lowRated.rating = 5;
    EXPECT_FALSE(filter.allows(lowRated));
    // A copy carrying another name is judged by that name, not by the tags its source had worked out.
    Movie renamed = movie;
    renamed.name = u"FR - Film (1999)"_s;
    EXPECT_FALSE(filter.allows(renamed));
    EXPECT_TRUE(filter.allows(movie));

    Channel channel;
    channel.streamId = u"1"_s;
    channel.name = u"News SD"_s;
    CatalogFilter hd;
    hd.minQuality = ChannelQuality::hd;
    hd.onlyArchive = true;
    // The archive condition is met before the first check, so the refusal can come from "SD"
    // alone.
    channel.hasArchive = true;
    EXPECT_FALSE(hd.allows(channel));
    // The same object gets a new name after it has been judged, so the answer must follow the
    // current name and not one remembered from before.
    channel.name = u"News HD"_s;
    EXPECT_TRUE(hd.allows(channel));

    Series series;
    series.name = u"EN - Show (2001)"_s;
    // No rating is set here, and a missing rating passes the lower limit of 6.
    EXPECT_TRUE(filter.allows(series));
}

TEST(CatalogFilter, ActiveCount)
{
    CatalogFilter filter;
    EXPECT_TRUE(filter.isEmpty());
    EXPECT_EQ(filter.activeCount(), 0);
    filter.minRating = 1;
    filter.maxRating = 9;
    filter.only4k = true;
    // The lower and upper rating limits count as one criterion, and the 4K switch is the second.
    EXPECT_EQ(filter.activeCount(), 2);
    filter.yearTo = 2000;
    filter.languages = {u"EN"_s};
    filter.onlyArchive = true;
    filter.minQuality = ChannelQuality::sd;
    // Year, languages, archive and quality add four to the two above. A single year bound is
    // enough to count.
    EXPECT_EQ(filter.activeCount(), 6);
    EXPECT_FALSE(filter.isEmpty());
    CatalogFilter onlyUnknownQuality;
    onlyUnknownQuality.minQuality = ChannelQuality::unknown;
    // Asking for the lowest quality is still a choice: what counts is that a value is set, not how
    // high it ranks.
    EXPECT_FALSE(onlyUnknownQuality.isEmpty());
}
