/*
 * Builds, reads and writes the preferences record. A change overlays the given fields on a full
 * copy, so the source record is untouched. Reading and writing use the same key strings, which
 * must stay paired or a setting is lost at the next load. Languages are held as ids and looked up
 * in the language table on each request; the engine's preference text is built from that lookup.
 */
#include "data/models/appsettings.h"

#include "core/json/json.h"
#include "data/models/jsontext.h"

using namespace Qt::StringLiterals;

namespace {

template <typename T>
std::optional<T> replaced(bool clear, const std::optional<T>& given, const std::optional<T>& old)
{
    // The flag is tested first, so clear with a given "de" still yields nothing.
    if (clear)
        return std::nullopt;
    // An absent value means "unchanged", which is why emptying a field needs its own flag.
    return given ? given : old;
}

std::optional<Language> languageOf(const std::optional<QString>& id)
{
    return id ? Language::byId(*id) : std::nullopt;
}

QString preferenceText(const std::optional<Language>& language)
{
    return language ? language->codes().join(u',') : QString();
}

} // namespace

AppSettings AppSettings::copyWith(const Changes& changes) const
{
    // Starting from a full copy keeps whatever is not overlaid below. A new field in Changes has
    // no effect until it gets a line here.
    AppSettings next = *this;
    next.audioLanguageId = replaced(changes.clearAudioLanguage, changes.audioLanguageId, audioLanguageId);
    next.subtitleLanguageId =
        replaced(changes.clearSubtitleLanguage, changes.subtitleLanguageId, subtitleLanguageId);
    next.localeCode = replaced(changes.clearLocale, changes.localeCode, localeCode);
    // From here on the fields always hold a value, so absence can only mean "keep" and no clear
    // flag is needed.
    next.subtitleMode = changes.subtitleMode.value_or(subtitleMode);
    next.subtitleSize = changes.subtitleSize.value_or(subtitleSize);
    next.subtitleBackground = changes.subtitleBackground.value_or(subtitleBackground);
    next.subtitleShadow = changes.subtitleShadow.value_or(subtitleShadow);
    next.themeMode = changes.themeMode.value_or(themeMode);
    next.decodeMode = changes.decodeMode.value_or(decodeMode);
    next.refreshPolicy = changes.refreshPolicy.value_or(refreshPolicy);
    next.parental = changes.parental.value_or(parental);
    return next;
}

AppSettings AppSettings::fromJson(const Json& json)
{
    // The header's initialisers serve as the fallbacks, so the enum defaults are stated in one
    // place.
    const AppSettings defaults;
    AppSettings settings;
    settings.audioLanguageId = json.str("audio_language");
    settings.subtitleLanguageId = json.str("subtitle_language");
    settings.subtitleMode = enumNamed(json.str("subtitle_mode"), defaults.subtitleMode);
    settings.subtitleSize = enumNamed(json.str("subtitle_size"), defaults.subtitleSize);
    settings.subtitleBackground = enumNamed(json.str("subtitle_background"), defaults.subtitleBackground);
    // This literal repeats the header's initialiser; the two must change together.
    settings.subtitleShadow = json.boolean("subtitle_shadow", true);
    settings.localeCode = json.str("locale");
    settings.themeMode = enumNamed(json.str("theme_mode"), defaults.themeMode);
    settings.decodeMode = enumNamed(json.str("decode_mode"), defaults.decodeMode);
    settings.refreshPolicy = enumNamed(json.str("refresh_policy"), defaults.refreshPolicy);
    settings.parental = ParentalControls::fromJson(json.object("parental"));
    return settings;
}

boost::json::object AppSettings::toJson() const
{
    boost::json::object object;
    // The raw id is written, not the resolved language, so an id the table does not know is kept
    // instead of being erased by a save.
    object["audio_language"] = jsonText(audioLanguageId);
    object["subtitle_language"] = jsonText(subtitleLanguageId);
    object["subtitle_mode"] = jsonText(nameOf(subtitleMode));
    object["subtitle_size"] = jsonText(nameOf(subtitleSize));
    object["subtitle_background"] = jsonText(nameOf(subtitleBackground));
    object["subtitle_shadow"] = subtitleShadow;
    object["locale"] = jsonText(localeCode);
    object["theme_mode"] = jsonText(nameOf(themeMode));
    object["decode_mode"] = jsonText(nameOf(decodeMode));
    object["refresh_policy"] = jsonText(nameOf(refreshPolicy));
    object["parental"] = parental.toJson();
    return object;
}

std::optional<Language> AppSettings::audioLanguage() const
{
    return languageOf(audioLanguageId);
}

std::optional<Language> AppSettings::subtitleLanguage() const
{
    return languageOf(subtitleLanguageId);
}

QString AppSettings::alang() const
{
    return preferenceText(audioLanguage());
}

QString AppSettings::slang() const
{
    return preferenceText(subtitleLanguage());
}
