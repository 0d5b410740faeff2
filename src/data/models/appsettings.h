#pragma once

#include "data/models/language.h"
#include "data/models/parentalcontrols.h"
#include "data/models/settingsenums.h"

// The device-wide preferences. Immutable: a change is a new record made with copyWith, which the
// session keeps and writes whole. The defaults are a first start's settings.
struct AppSettings
{
    std::optional<QString> audioLanguageId;
    std::optional<QString> subtitleLanguageId;
    SubtitleMode subtitleMode = SubtitleMode::off;
    SubtitleSize subtitleSize = SubtitleSize::medium;
    SubtitleBackground subtitleBackground = SubtitleBackground::translucent;
    bool subtitleShadow = true;
    std::optional<QString> localeCode;
    AppThemeMode themeMode = AppThemeMode::dark;
    DecodeMode decodeMode = DecodeMode::automatic;
    RefreshPolicy refreshPolicy = RefreshPolicy::daily;
    ParentalControls parental;

    // Each field given replaces the old one; a clear flag wins over a value for the same field.
    struct Changes
    {
        std::optional<QString> audioLanguageId;
        std::optional<QString> subtitleLanguageId;
        std::optional<SubtitleMode> subtitleMode;
        std::optional<SubtitleSize> subtitleSize;
        std::optional<SubtitleBackground> subtitleBackground;
        std::optional<bool> subtitleShadow;
        std::optional<QString> localeCode;
        std::optional<AppThemeMode> themeMode;
        std::optional<DecodeMode> decodeMode;
        std::optional<RefreshPolicy> refreshPolicy;
        std::optional<ParentalControls> parental;
        bool clearAudioLanguage = false;
        bool clearSubtitleLanguage = false;
        bool clearLocale = false;
    };

    AppSettings copyWith(const Changes& changes) const;

    // Falls back to the default field by field; never fails as a whole.
    static AppSettings fromJson(const Json& json);
    boost::json::object toJson() const;

    // Absent when none is chosen or the stored id is not in the table.
    std::optional<Language> audioLanguage() const;
    std::optional<Language> subtitleLanguage() const;
    // The media engine's language preferences: the language's codes joined with ",", or empty.
    QString alang() const;
    QString slang() const;

    bool operator==(const AppSettings&) const = default;
};
