/*
 * Describes each setting as a picker and applies the picked value to a copy of the settings.
 * inputs gathers title, current value and options for the dialog; apply takes the answer's value
 * and returns the resulting settings. Both sides meet in one string: the enumerator's name for
 * enumerations, a code or id for languages, and an empty string for no choice of one's own.
 * options, currentValue and apply must agree on that string for a setting, or the picker marks no
 * row and the pick has no effect.
 */
#include "settingpicker.h"

#include "l10n/apptext.h"

using namespace Qt::StringLiterals;

namespace SettingPicker {
namespace {

QString text(const AppLocale& locale, const QString& key)
{
    return AppText::lookup(locale, key);
}

// One option per value of a stored enumeration, in declaration order: label and help keys.
struct EnumRow
{
    QString labelKey;
    // Empty for an option without a help line; enumOptions then skips the text lookup.
    QString helpKey;
};

// The row's position is cast to the enumeration, so the rows must follow its declaration order
// without gaps, starting at value 0. Row 1 of themeRows carries the name of AppThemeMode value 1
// and the light theme's label; swapping two rows would store the wrong theme under each label.
template <typename E> QList<PickerOption> enumOptions(const QList<EnumRow>& rows, const AppLocale& locale)
{
    QList<PickerOption> options;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const EnumRow& row = rows.at(i);
        options.append({nameOf(static_cast<E>(i)), text(locale, row.labelKey),
                        row.helpKey.isEmpty() ? QString() : text(locale, row.helpKey)});
    }
    return options;
}

const QList<EnumRow>& themeRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Only keys are stored, and a change of language needs no rebuild.
    static const QList<EnumRow> rows{
        {u"settings.themeDark"_s, {}}, {u"settings.themeLight"_s, {}}, {u"settings.themeSystem"_s, {}}};
    return rows;
}

// A value added to SubtitleSize needs a row here at the same position, or the picker will not
// offer it.
const QList<EnumRow>& sizeRows()
{
    static const QList<EnumRow> rows{{u"settings.subtitleSizeSmall"_s, {}},
                                     {u"settings.subtitleSizeMedium"_s, {}},
                                     {u"settings.subtitleSizeLarge"_s, {}},
                                     {u"settings.subtitleSizeHuge"_s, {}}};
    return rows;
}

const QList<EnumRow>& backgroundRows()
{
    static const QList<EnumRow> rows{
        {u"settings.subtitleBackgroundNone"_s, u"settings.subtitleBackgroundNoneHelp"_s},
        {u"settings.subtitleBackgroundTranslucent"_s, u"settings.subtitleBackgroundTranslucentHelp"_s},
        {u"settings.subtitleBackgroundSolid"_s, u"settings.subtitleBackgroundSolidHelp"_s}};
    return rows;
}

const QList<EnumRow>& decodingRows()
{
    static const QList<EnumRow> rows{{u"settings.decodingAuto"_s, u"settings.decodingAutoHelp"_s},
                                     {u"settings.decodingPerformance"_s, u"settings.decodingPerformanceHelp"_s},
                                     {u"settings.decodingQuality"_s, u"settings.decodingQualityHelp"_s}};
    return rows;
}

const QList<EnumRow>& refreshRows()
{
    static const QList<EnumRow> rows{{u"settings.refreshDaily"_s, {}},
                                     {u"settings.refreshWeekly"_s, {}},
                                     {u"settings.refreshManual"_s, u"settings.refreshManualHelp"_s}};
    return rows;
}

QList<PickerOption> interfaceLanguages(const AppLocale& locale)
{
    // The empty value stands for following the system, and apply turns it into a cleared locale.
    // The label is shared with the theme picker's system row.
    QList<PickerOption> options{
        {QString(), text(locale, u"settings.themeSystem"_s), text(locale, u"settings.interfaceLanguageHelp"_s)}};
    for (const AppLocale& language : AppLocale::all())
        options.append({language.code, language.nativeName, language.englishName});
    return options;
}

// Serves both audio and subtitles. The first row's empty value means that the stream decides.
QList<PickerOption> playbackLanguages(const AppLocale& locale)
{
    QList<PickerOption> options{
        {QString(), text(locale, u"common.streamDefault"_s), text(locale, u"settings.streamDefaultHelp"_s)}};
    for (const Language& language : Language::all())
        options.append({language.id, language.name, language.codes().join(u", "_s)});
    return options;
}

QString titleKey(Setting setting)
{
    // Without a default branch, a compiler that warns about unhandled enumerators points here when
    // Setting gains a value.
    switch (setting) {
    case Setting::InterfaceLanguage:
        return u"settings.interfaceLanguage"_s;
    case Setting::Theme:
        return u"settings.theme"_s;
    case Setting::AudioLanguage:
        return u"settings.audioLanguage"_s;
    case Setting::SubtitleLanguage:
        return u"settings.subtitleLanguage"_s;
    case Setting::SubtitleSize:
        return u"settings.subtitleSize"_s;
    case Setting::SubtitleBackground:
        return u"settings.subtitleBackground"_s;
    case Setting::Decoding:
        return u"settings.decoding"_s;
    case Setting::Refresh:
        return u"settings.refresh"_s;
    }
    return {};
}

// The language pickers can be searched; the others have three or four rows.
bool searchable(Setting setting)
{
    return setting == Setting::InterfaceLanguage || setting == Setting::AudioLanguage
           || setting == Setting::SubtitleLanguage;
}

// Parses the name back into the enumeration and lets change set the one field concerned in an
// empty set of changes. A name the enumeration does not know returns the settings as they were.
template <typename E> AppSettings withEnum(const AppSettings& settings, const QString& value, auto change)
{
    const std::optional<E> chosen = enumNamed<E>(value);
    if (!chosen)
        return settings;
    AppSettings::Changes changes;
    change(changes, *chosen);
    return settings.copyWith(changes);
}

} // namespace

QList<PickerOption> options(Setting setting, const AppLocale& locale)
{
    switch (setting) {
    case Setting::InterfaceLanguage:
        return interfaceLanguages(locale);
    case Setting::Theme:
        return enumOptions<AppThemeMode>(themeRows(), locale);
    case Setting::AudioLanguage:
    case Setting::SubtitleLanguage:
        return playbackLanguages(locale);
    case Setting::SubtitleSize:
        return enumOptions<SubtitleSize>(sizeRows(), locale);
    case Setting::SubtitleBackground:
        return enumOptions<SubtitleBackground>(backgroundRows(), locale);
    case Setting::Decoding:
        return enumOptions<DecodeMode>(decodingRows(), locale);
    case Setting::Refresh:
        return enumOptions<RefreshPolicy>(refreshRows(), locale);
    }
    return {};
}

QString currentValue(Setting setting, const AppSettings& settings)
{
    switch (setting) {
    case Setting::InterfaceLanguage: {
        // A stored code that is not one of ours reads as "Match system", as the app treats it.
        const std::optional<AppLocale> chosen =
            settings.localeCode ? AppLocale::byCode(*settings.localeCode) : std::nullopt;
        return chosen ? chosen->code : QString();
    }
    case Setting::Theme:
        // The same nameOf that enumOptions uses for its values, so the current value equals
        // exactly one row's value.
        return nameOf(settings.themeMode);
    case Setting::AudioLanguage:
        // Without a chosen language this is the empty string, which is the value of the stream
        // default row.
        return settings.audioLanguage() ? settings.audioLanguage()->id : QString();
    case Setting::SubtitleLanguage:
        return settings.subtitleLanguage() ? settings.subtitleLanguage()->id : QString();
    case Setting::SubtitleSize:
        return nameOf(settings.subtitleSize);
    case Setting::SubtitleBackground:
        return nameOf(settings.subtitleBackground);
    case Setting::Decoding:
        return nameOf(settings.decodeMode);
    case Setting::Refresh:
        return nameOf(settings.refreshPolicy);
    }
    return {};
}

QString shownValue(Setting setting, const AppSettings& settings, const AppLocale& locale)
{
    const QString current = currentValue(setting, settings);
    // Looks the label up among the picker's own options, so the setting reads the same outside the
    // picker as in it. With no audio language, the current value is empty, the first row matches
    // and its stream default label is returned. The option list is built anew on each call.
    for (const PickerOption& option : options(setting, locale)) {
        if (option.value == current)
            return option.label;
    }
    return {};
}

QVariantMap inputs(Setting setting, const AppSettings& settings, const AppLocale& locale)
{
    // These keys are the ones PickerModel::load reads, and the options travel as maps under the
    // keys of PickerOption.
    QVariantMap map{{u"title"_s, text(locale, titleKey(setting))},
                    {u"current"_s, currentValue(setting, settings)},
                    {u"options"_s, PickerOption::toList(options(setting, locale))}};
    // For other settings both keys stay out; load then reads them as empty, which means no search
    // field and no text for an empty result.
    if (searchable(setting)) {
        map.insert(u"searchHint"_s, text(locale, u"settings.searchLanguages"_s));
        map.insert(u"noMatch"_s, text(locale, u"settings.noLanguageMatch"_s));
    }
    return map;
}

// An empty value is a real answer here and resets a language, so a cancelled picker must not be
// passed on as an empty string.
AppSettings apply(Setting setting, const AppSettings& settings, const QString& value)
{
    switch (setting) {
    case Setting::InterfaceLanguage:
        if (value.isEmpty())
            return settings.copyWith({.clearLocale = true});
        // A code is stored only if it belongs to a known language; otherwise the settings come
        // back unchanged.
        return AppLocale::byCode(value) ? settings.copyWith({.localeCode = value}) : settings;
    case Setting::AudioLanguage:
        if (value.isEmpty())
            return settings.copyWith({.clearAudioLanguage = true});
        return Language::byId(value) ? settings.copyWith({.audioLanguageId = value}) : settings;
    case Setting::SubtitleLanguage:
        if (value.isEmpty())
            return settings.copyWith({.clearSubtitleLanguage = true});
        return Language::byId(value) ? settings.copyWith({.subtitleLanguageId = value}) : settings;
    case Setting::Theme:
        // The lambda names the field to set, while withEnum does the parsing and copying for all
        // enumeration settings.
        return withEnum<AppThemeMode>(settings, value, [](auto& c, AppThemeMode v) { c.themeMode = v; });
    case Setting::SubtitleSize:
        return withEnum<SubtitleSize>(settings, value, [](auto& c, SubtitleSize v) { c.subtitleSize = v; });
    case Setting::SubtitleBackground:
        return withEnum<SubtitleBackground>(settings, value,
                                            [](auto& c, SubtitleBackground v) { c.subtitleBackground = v; });
    case Setting::Decoding:
        return withEnum<DecodeMode>(settings, value, [](auto& c, DecodeMode v) { c.decodeMode = v; });
    case Setting::Refresh:
        return withEnum<RefreshPolicy>(settings, value, [](auto& c, RefreshPolicy v) { c.refreshPolicy = v; });
    }
    // Reached only by a number outside the enumeration, since each case above returns.
    return settings;
}

} // namespace SettingPicker
