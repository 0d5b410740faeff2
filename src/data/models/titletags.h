#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// One language a list can be narrowed to: a title prefix and how many titles carry it. Not named
// LanguageChoice: the interface-language picker owns that name, and two types of one name in one
// program break each other.
struct LanguageTagCount
{
    QString tag;
    int count = 0;

    bool operator==(const LanguageTagCount&) const = default;
};

// What providers put into titles instead of fields: a language or country prefix ("EN - News"), a year in
// parentheses, a 4K mark. Read by a hand-written scanner equivalent to the patterns below (tested against
// them), because the filter reads every title of lists with hundreds of thousands of items:
//   4K mark  \b(4K|UHD)\b, ignoring case
//   prefix   ^(?:(4K|UHD|HD|FHD|SD)-)?([A-Z]{2,4}[0-9]?)\s*(?:-\s|\|\s?|(?<=^[A-Z]{2})(?<!^.{3}):\s
//              |(?<=^(?:4K|UHD|HD|FHD|SD)-[A-Z]{2}):\s)   on the title without leading white space
//   year     \((19|20)\d{2}\)
// \s is white space as QChar::isSpace sees it; \b, \d and the case folding are ASCII.
struct TitleTags
{
    std::optional<QString> prefix;
    std::optional<int> year;
    bool fourK = false;

    static TitleTags of(QStringView title);

    // Prefixes worth offering as language choices: seen in at least 5 titles, most frequent first, equal
    // counts by tag, at most 40.
    static QList<LanguageTagCount> languagesIn(const QStringList& titles);
    // The same over records that keep their tags (Channel, Movie, Series), so no title is scanned twice.
    template <class Records>
    static QList<LanguageTagCount> languagesOf(const Records& records)
    {
        QHash<QString, int> counts;
        for (const auto& record : records)
            count(counts, record.titleTags());
        return choicesFrom(counts);
    }

    // The same from the number of titles per prefix, counted elsewhere.
    static QList<LanguageTagCount> choicesFrom(const QHash<QString, int>& counts);

    bool operator==(const TitleTags&) const = default;

private:
    static void count(QHash<QString, int>& counts, const TitleTags& tags)
    {
        if (tags.prefix)
            ++counts[*tags.prefix];
    }
};
