/*
 * Holds the fixed table of interface languages and finds an entry for a code, a language tag or
 * the system locale. A tag is cut to its leading letters, lowercased, replaced if the subtag is
 * deprecated, and then looked up; a tag that finds no entry becomes English. byCode() reports a
 * miss instead, leaving the fallback to its caller.
 */
#include "l10n/applocale.h"

#include "l10n/textcatalog.h"

using namespace Qt::StringLiterals;

QHash<QString, QString> AppLocale::texts() const
{
    return TextCatalog::table(code);
}

bool AppLocale::isRightToLeft() const
{
    // A right-to-left language added to all() has to be named here as well, or this answers false
    // for it.
    return code == u"ar" || code == u"fa" || code == u"he";
}

const QList<AppLocale>& AppLocale::all()
{
    // Built on the first call and kept for the life of the program, so references to its entries
    // stay valid. English must stay first, because english() returns the front entry.
    static const QList<AppLocale> languages = {
        {u"en"_s, u"English"_s, u"English"_s},
        {u"hu"_s, u"Hungarian"_s, u"Magyar"_s},
        {u"de"_s, u"German"_s, u"Deutsch"_s},
        {u"sk"_s, u"Slovak"_s, u"Slovenčina"_s},
        {u"cs"_s, u"Czech"_s, u"Čeština"_s},
        {u"pl"_s, u"Polish"_s, u"Polski"_s},
        {u"ro"_s, u"Romanian"_s, u"Română"_s},
        {u"hr"_s, u"Croatian"_s, u"Hrvatski"_s},
        {u"sr"_s, u"Serbian"_s, u"Srpski"_s},
        {u"sl"_s, u"Slovenian"_s, u"Slovenščina"_s},
        {u"fr"_s, u"French"_s, u"Français"_s},
        {u"it"_s, u"Italian"_s, u"Italiano"_s},
        {u"es"_s, u"Spanish"_s, u"Español"_s},
        {u"pt"_s, u"Portuguese"_s, u"Português"_s},
        {u"nl"_s, u"Dutch"_s, u"Nederlands"_s},
        {u"tr"_s, u"Turkish"_s, u"Türkçe"_s},
        {u"el"_s, u"Greek"_s, u"Ελληνικά"_s},
        {u"ru"_s, u"Russian"_s, u"Русский"_s},
        {u"uk"_s, u"Ukrainian"_s, u"Українська"_s},
        {u"sv"_s, u"Swedish"_s, u"Svenska"_s},
        {u"nb"_s, u"Norwegian"_s, u"Norsk"_s},
        {u"da"_s, u"Danish"_s, u"Dansk"_s},
        {u"fi"_s, u"Finnish"_s, u"Suomi"_s},
        {u"ar"_s, u"Arabic"_s, u"العربية"_s},
        {u"bg"_s, u"Bulgarian"_s, u"Български"_s},
        {u"zh"_s, u"Chinese"_s, u"中文"_s},
        {u"sq"_s, u"Albanian"_s, u"Shqip"_s},
        {u"mk"_s, u"Macedonian"_s, u"Македонски"_s},
        {u"bs"_s, u"Bosnian"_s, u"Bosanski"_s},
        {u"lt"_s, u"Lithuanian"_s, u"Lietuvių"_s},
        {u"lv"_s, u"Latvian"_s, u"Latviešu"_s},
        {u"et"_s, u"Estonian"_s, u"Eesti"_s},
        {u"fa"_s, u"Persian"_s, u"فارسی"_s},
        {u"he"_s, u"Hebrew"_s, u"עברית"_s},
        {u"ja"_s, u"Japanese"_s, u"日本語"_s},
        {u"ko"_s, u"Korean"_s, u"한국어"_s},
        {u"hi"_s, u"Hindi"_s, u"हिन्दी"_s},
        {u"vi"_s, u"Vietnamese"_s, u"Tiếng Việt"_s},
        {u"id"_s, u"Indonesian"_s, u"Bahasa Indonesia"_s},
        {u"th"_s, u"Thai"_s, u"ไทย"_s},
    };
    return languages;
}

const AppLocale& AppLocale::english()
{
    return all().front();
}

std::optional<AppLocale> AppLocale::byCode(QStringView code)
{
    for (const AppLocale& language : all()) {
        // The match is exact, so "HU" finds nothing; forLanguageTag() lowercases before it gets
        // here.
        if (language.code == code)
            return language;
    }
    return std::nullopt;
}

QString AppLocale::preferredLanguageCode(QStringView code)
{
    // The IANA language subtag registry's deprecated two-letter subtags with a preferred value;
    // the other deprecated ones (ji → yi, jw → jv) name no language offered here.
    static const QHash<QString, QString> replacements = {
        {u"in"_s, u"id"_s},
        {u"iw"_s, u"he"_s},
        {u"mo"_s, u"ro"_s},
    };
    const QString lower = code.toString().toLower();
    // The second argument hands back a code that has no replacement, changed only to lower case.
    return replacements.value(lower, lower);
}

AppLocale AppLocale::forLanguageTag(QStringView tag)
{
    // "pt_BR.UTF-8", "pt-BR", "sr@latin": only the language subtag counts.
    qsizetype end = 0;
    while (end < tag.size() && tag[end].isLetter())
        ++end;
    // "iw_IL" stops at the underscore with end = 2, "iw" becomes "he", and Hebrew is returned. The
    // system name "C" gives "c", which is not in the list, so the result is English.
    return byCode(preferredLanguageCode(tag.first(end))).value_or(english());
}

AppLocale AppLocale::forSystem(const QLocale& system)
{
    return forLanguageTag(system.name());
}

QList<QLocale> AppLocale::supportedLocales()
{
    QList<QLocale> locales;
    locales.reserve(all().size());
    for (const AppLocale& language : all())
        locales.append(language.locale());
    return locales;
}
