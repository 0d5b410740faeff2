/*
 * Holds the fixed language table and answers lookups from it. The table is built once, at the
 * first call of all(), and lives until the program ends, so references to it stay valid. byId()
 * searches that same table and returns a copy.
 */
#include "data/models/language.h"

using namespace Qt::StringLiterals;

QStringList Language::codes() const
{
    // German gives "ger", "de", "deu"; a language without alternates, such as Polish, gives just
    // "pol", "pl".
    return QStringList{id, twoLetterCode} + alternateCodes;
}

const QList<Language>& Language::all()
{
    // clang-format off
    static const QList<Language> table{
        {u"Hungarian"_s, u"hu"_s, u"hun"_s, {}},
        {u"English"_s, u"en"_s, u"eng"_s, {}},
        {u"German"_s, u"de"_s, u"ger"_s, {u"deu"_s}},
        {u"Slovak"_s, u"sk"_s, u"slo"_s, {u"slk"_s}},
        {u"Czech"_s, u"cs"_s, u"cze"_s, {u"ces"_s}},
        {u"Romanian"_s, u"ro"_s, u"rum"_s, {u"ron"_s}},
        {u"Croatian"_s, u"hr"_s, u"hrv"_s, {}},
        {u"Serbian"_s, u"sr"_s, u"srp"_s, {}},
        {u"Slovenian"_s, u"sl"_s, u"slv"_s, {}},
        {u"Polish"_s, u"pl"_s, u"pol"_s, {}},
        {u"French"_s, u"fr"_s, u"fre"_s, {u"fra"_s}},
        {u"Italian"_s, u"it"_s, u"ita"_s, {}},
        {u"Spanish"_s, u"es"_s, u"spa"_s, {}},
        {u"Portuguese"_s, u"pt"_s, u"por"_s, {}},
        {u"Dutch"_s, u"nl"_s, u"dut"_s, {u"nld"_s}},
        {u"Turkish"_s, u"tr"_s, u"tur"_s, {}},
        {u"Greek"_s, u"el"_s, u"gre"_s, {u"ell"_s}},
        {u"Russian"_s, u"ru"_s, u"rus"_s, {}},
        {u"Ukrainian"_s, u"uk"_s, u"ukr"_s, {}},
        {u"Arabic"_s, u"ar"_s, u"ara"_s, {}},
        {u"Swedish"_s, u"sv"_s, u"swe"_s, {}},
        {u"Norwegian"_s, u"no"_s, u"nor"_s, {}},
        {u"Danish"_s, u"da"_s, u"dan"_s, {}},
        {u"Finnish"_s, u"fi"_s, u"fin"_s, {}},
    };
    // clang-format on
    return table;
}

std::optional<Language> Language::byId(const QString& id)
{
    // Only the id is compared, so "ger" finds German while "de" and "deu" find nothing.
    for (const Language& language : all()) {
        if (language.id == id)
            return language;
    }
    return std::nullopt;
}
