/*
 * Sends settings through the store as JSON and back through a second handle, and checks what a
 * missing document leads to.
 */
#include "core/json/json.h"
#include "data/models/appsettings.h"
#include "repotestbase.h"

using namespace Qt::StringLiterals;

namespace {

using SettingsDocumentTest = StoreTest;

// The session writes the settings whole and reads them once at start; a new run must see them all.
TEST_F(SettingsDocumentTest, settingsSurviveARestart)
{
    // A field lost on the way comes back as its default, so the test notices the loss only where
    // the value here differs from that default. Keep this in mind when adding a field.
    const AppSettings settings = AppSettings().copyWith({
        .audioLanguageId = u"hun"_s,
        .subtitleMode = SubtitleMode::preferred,
        .subtitleBackground = SubtitleBackground::solid,
        .subtitleShadow = false,
        .localeCode = u"de"_s,
        .themeMode = AppThemeMode::light,
        .decodeMode = DecodeMode::performance,
        .refreshPolicy = RefreshPolicy::weekly,
        .parental = ParentalControls{ParentalPin(u"c2FsdHNhbHQ="_s, u"hash"_s), true, true},
    });
    ASSERT_TRUE(runTask(store.write(u"settings"_s, settings.toJson())).isOk());

    const std::optional<JsonDocument> document = runTask(openStore().read(u"settings"_s));
    ASSERT_TRUE(document);
    EXPECT_EQ(AppSettings::fromJson(Json::of(document->root())), settings);
}

TEST_F(SettingsDocumentTest, noDocumentMeansDefaults)
{
    const std::optional<JsonDocument> document = runTask(store.read(u"settings"_s));
    EXPECT_FALSE(document);
    // An empty Json takes the place of the missing document, so each field has to fall back by
    // itself to the value a new AppSettings has.
    EXPECT_EQ(AppSettings::fromJson(Json()), AppSettings());
}

} // namespace
