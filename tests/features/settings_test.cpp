/*
 * Checks the settings feature from the inside out: first the pure text and picker functions with
 * plain values, then the view-model over a connected session, then the drawn Settings screen. The
 * fixtures build on ShellTest, so a test calls connect() before it makes the model or shows the
 * screen, because both take the session pointer. A choice travels from the picker's answer through
 * the model into the session's settings, and tests read it back there as well as from the shown
 * text. Work that finishes through the event loop is awaited with runTask() or polled with
 * spinUntil().
 */
#include "data/models/serverurl.h"
#include "data/repo/userdatarepository.h"
#include "features/settings/choice.h"
#include "features/settings/pickeroption.h"
#include "features/settings/settingpicker.h"
#include "features/settings/settingsmodel.h"
#include "features/settings/subscriptiontexts.h"
#include "l10n/dateformatter.h"
#include "shelltest.h"
#include "support/qtprinters.h"
#include "ui/navigator.h"
#include "ui/shortmessages.h"

#include <QtQml/qqmlextensionplugin.h>

// References the statically linked QML plugin so that the linker keeps it; without it the imports
// that ShellTest::show() puts before each screen could not be resolved.
Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)

using SettingPicker::Setting;

namespace {

const AppLocale& english()
{
    return AppLocale::english();
}

// Reduces options to their values in list order, so one comparison checks both which options
// matched and how they are ordered.
QStringList valuesOf(const QList<PickerOption>& options)
{
    QStringList values;
    for (const PickerOption& option : options)
        values.append(option.value);
    return values;
}

} // namespace

TEST(SubscriptionTextsTest, ExpiryCountsTheWholeDaysLeftTruncatedTowardZero)
{
    // The current time is passed in, which keeps the day counts independent of the day the test
    // runs.
    const QDateTime now(QDate(2024, 3, 5), QTime(12, 0));
    struct Case
    {
        const char* name;
        qint64 hoursFromNow;
        QString ending;
    };
    // Dividing hours by 24 and dropping the fraction gives 0 for -12, -1 for -36, 1 for 47 and 0
    // for 23. Rounding down instead would turn -12 into -1 and call it expired. Calendar days
    // don't count either: 23 h after noon is already tomorrow, yet it reads as today.
    const QList<Case> cases{
        {"12 h ago is still today", -12, u" (today)"_s},
        {"36 h ago has expired", -36, u" (expired)"_s},
        {"47 h ahead is one whole day", 47, u" (in 1 days)"_s},
        {"23 h ahead is today", 23, u" (today)"_s},
    };
    for (const Case& c : cases) {
        AccountInfo account;
        account.expiresAt = now.addSecs(c.hoursFromNow * 3600);
        // The date part comes from the same formatter as the code under test, so the cases pin the
        // ending and not the exact spelling of the date.
        const QString date = DateFormatter::format(*account.expiresAt, u"yMMMd", u"en");
        ASSERT_FALSE(date.isEmpty());
        EXPECT_EQ(SubscriptionTexts::expiry(account, now, english()), date + c.ending) << c.name;
    }
    // An account without an expiry date gives empty text, not a date with an ending.
    EXPECT_EQ(SubscriptionTexts::expiry(AccountInfo{}, now, english()), QString());
}

TEST(SubscriptionTextsTest, StatusAndConnectionsSayWhatTheProviderReported)
{
    // status() takes no current time, so these dates are placed days away from the real clock, far
    // enough that a slow run can't change the outcome.
    const QDateTime future = QDateTime::currentDateTime().addDays(30);
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    struct Case
    {
        const char* name;
        AccountInfo account;
        QString status;
        QString connections;
    };
    // A trial flag wins over the provider's "Active", while a missing or blank status falls back
    // to "Inactive". The connections text shrinks with what is known: both counts give "1 of 2 in
    // use", a maximum alone gives "3 allowed", and neither gives an empty string.
    const QList<Case> cases{
        {"active, both counts", {.auth = true, .status = u"Active"_s, .expiresAt = future, .activeConnections = 1,
                                 .maxConnections = 2},
         u"Active"_s, u"1 of 2 in use"_s},
        {"trial, only the maximum", {.auth = true, .status = u"Active"_s, .isTrial = true, .maxConnections = 3},
         u"Trial"_s, u"3 allowed"_s},
        {"expired, the provider's word", {.auth = true, .status = u"Expired"_s, .expiresAt = past}, u"Expired"_s,
         QString()},
        {"banned without a word of its own", {.auth = true, .status = u"Banned"_s}, u"Banned"_s, QString()},
        {"not signed in, no status", {.auth = false}, u"Inactive"_s, QString()},
        {"blank status", {.auth = false, .status = u"  "_s}, u"Inactive"_s, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubscriptionTexts::status(c.account, english()), c.status) << c.name;
        EXPECT_EQ(SubscriptionTexts::connections(c.account, english()), c.connections) << c.name;
    }
}

TEST(SettingPickerTest, SearchKeepsOptionsByLabelOrHelp)
{
    const QList<PickerOption> playback = SettingPicker::options(Setting::AudioLanguage, english());
    // The count includes the leading entry with an empty value, so 25 means 24 languages plus
    // "Stream default". It is asserted because first() and at(3) below need a filled list.
    ASSERT_EQ(playback.size(), 25);
    EXPECT_EQ(playback.first(), (PickerOption{QString(), u"Stream default"_s, u"Whatever the provider sends first"_s}));
    const QList<PickerOption> interface = SettingPicker::options(Setting::InterfaceLanguage, english());
    ASSERT_EQ(interface.size(), 41);
    EXPECT_EQ(interface.first().label, u"Match system"_s);
    struct Case
    {
        const char* name;
        // Borrowed, not copied: both option lists are locals declared before the cases and outlive
        // them.
        const QList<PickerOption>& options;
        QString query;
        QStringList values;
    };
    // Expected values are the stored ones, not the text that matched: "deu" finds the option whose
    // value is "ger". A list holding one empty string means the empty choice was found, which
    // differs from the empty list expected when nothing matches.
    const QList<Case> cases{
        {"a terminology code finds German through its help", playback, u"deu"_s, {u"ger"_s}},
        {"the query is trimmed and case-blind", playback, u"  DEU "_s, {u"ger"_s}},
        {"the empty choice is found by its label", playback, u"stream"_s, {QString()}},
        {"nothing matches", playback, u"zzq"_s, {}},
        {"an interface language by its own name", interface, u"deutsch"_s, {u"de"_s}},
        {"an interface language by its English name", interface, u"german"_s, {u"de"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valuesOf(PickerOption::matching(c.options, c.query)), c.values) << c.name;
    // A query of spaces is trimmed to nothing and then filters nothing, so all 25 options stay.
    EXPECT_EQ(PickerOption::matching(playback, u"   "_s).size(), 25);
    // German's help is its codes joined by ", ".
    EXPECT_EQ(playback.at(3).help, u"ger, de, deu"_s);
}

TEST(SettingPickerTest, AChoiceChangesOneValueAndAnUnknownOneNothing)
{
    // Both languages start out set, so the two clearing cases have something to remove and can't
    // pass by doing nothing.
    AppSettings settings;
    settings.audioLanguageId = u"ger"_s;
    settings.localeCode = u"de"_s;
    struct Case
    {
        const char* name;
        Setting setting;
        QString value;
        AppSettings expected;
    };
    // Each expected value is the starting settings with at most one field changed, and whole
    // objects are compared, so a side effect on another field fails too. Unknown values such as
    // "fr" or "Weekly" must return the settings unchanged: ids and stored names match exactly,
    // including their case.
    const QList<Case> cases{
        {"Stream default clears the audio language", Setting::AudioLanguage, QString(),
         settings.copyWith({.clearAudioLanguage = true})},
        {"a language id sets the subtitle language", Setting::SubtitleLanguage, u"fre"_s,
         settings.copyWith({.subtitleLanguageId = u"fre"_s})},
        {"a two-letter code is no language id", Setting::AudioLanguage, u"fr"_s, settings},
        {"Match system clears the interface language", Setting::InterfaceLanguage, QString(),
         settings.copyWith({.clearLocale = true})},
        {"a theme by its stored name", Setting::Theme, u"light"_s, settings.copyWith({.themeMode = AppThemeMode::light})},
        {"decoding by its stored name", Setting::Decoding, u"auto"_s, settings},
        {"a name in capitals is unknown", Setting::Refresh, u"Weekly"_s, settings},
        {"refresh", Setting::Refresh, u"manual"_s, settings.copyWith({.refreshPolicy = RefreshPolicy::manual})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingPicker::apply(c.setting, settings, c.value), c.expected) << c.name;

    // The audio language is named in the language of the app, "German", but the interface language
    // in its own, "Deutsch". The last two settings were not set above, so they show the texts of
    // their defaults.
    EXPECT_EQ(SettingPicker::shownValue(Setting::AudioLanguage, settings, english()), u"German"_s);
    EXPECT_EQ(SettingPicker::shownValue(Setting::InterfaceLanguage, settings, english()), u"Deutsch"_s);
    EXPECT_EQ(SettingPicker::shownValue(Setting::SubtitleLanguage, settings, english()), u"Stream default"_s);
    EXPECT_EQ(SettingPicker::shownValue(Setting::SubtitleBackground, settings, english()), u"Translucent black"_s);
}

namespace {

// The settings view-model over a connected session, its picker answered from a script.
class SettingsModelTest : public ShellTest
{
protected:
    // Call after connect(), since the model is given the session pointer held at that moment. The
    // script is attached before the recording slot, and Qt runs slots in connection order, so a
    // request is answered before its inputs land in `asked`; read `asked` once runTask() has
    // returned.
    void makeModel()
    {
        picker = std::make_unique<ScriptedDialog>(pickerRequest);
        QObject::connect(&pickerRequest, &DialogRequest::opened, &model,
                         [this](const QVariantMap& inputs) { asked = inputs; });
        model.setSession(session.get());
        model.setProperty("pickerDialog", QVariant::fromValue(&pickerRequest));
    }

    // Members are destroyed in reverse order: the model goes first, then the map and the script,
    // and last the request that the script refers to. The session belongs to the base class and
    // outlives them all.
    DialogRequest pickerRequest;
    std::unique_ptr<ScriptedDialog> picker;
    QVariantMap asked;
    SettingsModel model;
};

} // namespace

TEST_F(SettingsModelTest, StreamDefaultClearsTheLanguageAndCancelChangesNothing)
{
    AppSettings settings;
    settings.audioLanguageId = u"ger"_s;
    connect(false, settings);
    makeModel();

    // No answer is scripted yet, so the picker is dismissed. The inputs are still recorded, and
    // the language must stay "ger".
    runTask(model.chooseAsync(Setting::AudioLanguage));
    EXPECT_EQ(picker->openings, 1);
    EXPECT_EQ(asked.value(u"current"_s).toString(), u"ger"_s);
    EXPECT_EQ(asked.value(u"searchHint"_s).toString(), u"Search languages"_s);
    EXPECT_EQ(asked.value(u"noMatch"_s).toString(), u"No language matches that search."_s);
    EXPECT_EQ(session->settings().audioLanguageId, u"ger"_s);

    // An answer with an empty value is a real choice, unlike the invalid QVariant of a dismissal.
    // It has to clear the language, where the dismissal above left it alone.
    picker->answers = {Choice{QString()}.toAnswer()};
    runTask(model.chooseAsync(Setting::AudioLanguage));
    EXPECT_FALSE(session->settings().audioLanguageId);
    EXPECT_EQ(model.shownValue(Setting::AudioLanguage), u"Stream default"_s);

    // Pickers without a long list have no search.
    picker->answers = {Choice{u"light"_s}.toAnswer()};
    runTask(model.chooseAsync(Setting::Theme));
    // `asked` is replaced at each opening, so a hint left from the language picker can't show up
    // here.
    EXPECT_FALSE(asked.contains(u"searchHint"_s));
    EXPECT_EQ(session->settings().themeMode, AppThemeMode::light);
    EXPECT_EQ(model.themeMode(), Preferences::ThemeMode::Light);
    EXPECT_EQ(model.shownValue(Setting::Theme), u"Light"_s);
}

TEST_F(SettingsModelTest, SwitchingSubtitlesOffKeepsTheChosenLanguage)
{
    // Starts from "automatic" rather than "preferred", so the test can show that switching off and
    // on again doesn't bring the earlier mode back.
    AppSettings settings;
    settings.subtitleMode = SubtitleMode::automatic;
    settings.subtitleLanguageId = u"fre"_s;
    connect(false, settings);
    makeModel();
    EXPECT_TRUE(model.subtitlesOn());

    runTask(model.setSubtitlesOnAsync(false));
    EXPECT_EQ(session->settings().subtitleMode, SubtitleMode::off);
    EXPECT_EQ(session->settings().subtitleLanguageId, u"fre"_s);
    EXPECT_FALSE(model.subtitlesOn());

    // Switching on sets "preferred" whatever the mode was before; the language survives because
    // switching off changed the mode alone.
    runTask(model.setSubtitlesOnAsync(true));
    EXPECT_EQ(session->settings().subtitleMode, SubtitleMode::preferred);
    EXPECT_EQ(model.subtitleMode(), Preferences::SubtitleMode::Preferred);
}

TEST_F(SettingsModelTest, TheSubscriptionIsAPanelsOnlyAndTheParentalLineCountsLocks)
{
    // A PIN has to be set for the parental line to count locks; without one it invites the user to
    // create one, as the last check shows.
    connect(false, withPin(u"2468"_s, false));
    makeModel();
    EXPECT_TRUE(model.hasSubscription());
    EXPECT_EQ(model.statusText(), u"Active"_s);
    EXPECT_FALSE(model.connectionsText().isEmpty());
    EXPECT_EQ(model.playlistName(), u"Playlist a"_s);
    EXPECT_EQ(model.playlistAddress(), ServerUrl::describe(panel->baseUrl()));

    EXPECT_EQ(model.parentalSubtitle(), u"0 locked"_s);
    session->userData().setCategoryLocked(MediaKind::live, u"1"_s, true);
    // Polled, because the model may learn of the new lock only after the event loop has run.
    EXPECT_TRUE(spinUntil([&] { return model.parentalSubtitle() == u"1 locked"_s; }));
    // Default settings carry no PIN, so the text returns to the invitation although the category
    // was not unlocked.
    runTask(session->updateSettings(AppSettings{}));
    EXPECT_EQ(model.parentalSubtitle(), u"Lock categories behind a PIN"_s);
}

TEST_F(SettingsModelTest, AnM3uPlaylistHasNoSubscription)
{
    connect(true);
    makeModel();
    // An M3U session does have an account here, so the missing subscription below can't be put
    // down to a missing account.
    ASSERT_TRUE(session->account());
    EXPECT_FALSE(model.hasSubscription());
    EXPECT_EQ(model.statusText(), QString());
}

namespace {

// The Settings tab as drawn, tall enough that every row is on screen.
class SettingsQmlTest : public ShellTest
{
protected:
    // Returns once the list is visible, so tests can look up rows at once. Needs connect() first,
    // because show() hands over the session.
    void showSettings(QSize size = {1000, 2600})
    {
        show("SettingsScreen {}", size);
        ASSERT_TRUE(waitFor(u"settingsList"_s));
    }
    // The picker is a popup, not an item: it is found among the screen's objects.
    bool pickerShown() const
    {
        QObject* dialog = root->findChild<QObject*>(u"pickerDialog"_s);
        // A dialog that isn't found counts as not shown, which lets callers poll this without a
        // null check.
        return dialog && dialog->property("visible").toBool();
    }
    // Gives an empty string for a tile that isn't there, so polling fails by timeout instead of
    // through a null pointer.
    QString valueOf(const QString& tile) const
    {
        QQuickItem* item = find(tile);
        return item ? item->property("value").toString() : QString();
    }
};

} // namespace

TEST_F(SettingsQmlTest, ThePickerSearchesChoosesAndCancels)
{
    connect();
    showSettings();
    EXPECT_EQ(valueOf(u"audioLanguageTile"_s), u"Stream default"_s);
    EXPECT_EQ(valueOf(u"interfaceLanguageTile"_s), u"Match system"_s);

    click(u"audioLanguageTile"_s);
    ASSERT_TRUE(waitFor(u"pickerSearch"_s));
    // Key events go to the item with focus, so typing before the search field has it would lose
    // letters.
    ASSERT_TRUE(spinUntil([&] { return find(u"pickerSearch"_s)->hasActiveFocus(); }));
    type(u"deu"_s);
    // Waiting for a single row means the filter has been applied before the option is clicked;
    // earlier, the row could still move under the pointer.
    ASSERT_TRUE(spinUntil([&] { return find(u"pickerList"_s)->property("count").toInt() == 1; }));
    ASSERT_TRUE(waitFor(u"option_ger"_s));
    click(u"option_ger"_s);
    ASSERT_TRUE(spinUntil([&] { return session->settings().audioLanguageId == u"ger"_s; }));
    EXPECT_TRUE(spinUntil([&] { return valueOf(u"audioLanguageTile"_s) == u"German"_s; }));
    EXPECT_TRUE(spinUntil([&] { return !pickerShown(); }));

    // No match shows the text; Escape leaves the language as it was.
    click(u"audioLanguageTile"_s);
    // shows() comes first because find() may return null while the popup is opening; the && keeps
    // that null from being used.
    ASSERT_TRUE(spinUntil([&] { return shows(u"pickerSearch"_s) && find(u"pickerSearch"_s)->hasActiveFocus(); }));
    EXPECT_TRUE(find(u"option_ger"_s)->property("selected").toBool());
    type(u"zzq"_s);
    ASSERT_TRUE(waitFor(u"pickerNoMatch"_s));
    EXPECT_EQ(textOf(u"pickerNoMatch"_s), u"No language matches that search."_s);
    // The search matched nothing, so Escape is a plain cancel and the earlier choice "ger" has to
    // stay.
    key(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !pickerShown(); }));
    EXPECT_EQ(session->settings().audioLanguageId, u"ger"_s);
}

TEST_F(SettingsQmlTest, TheSubtitleLanguageRowFollowsTheSwitch)
{
    connect();
    showSettings();
    // Default settings have subtitles off, so the language row starts hidden and appears only
    // after the click.
    EXPECT_FALSE(shows(u"subtitleLanguageTile"_s));
    click(u"subtitlesSwitch"_s);
    ASSERT_TRUE(spinUntil([&] { return session->settings().subtitleMode == SubtitleMode::preferred; }));
    EXPECT_TRUE(waitFor(u"subtitleLanguageTile"_s));
    EXPECT_TRUE(find(u"subtitlesSwitch"_s)->property("on").toBool());
    click(u"subtitlesSwitch"_s);
    EXPECT_TRUE(spinUntil([&] { return !shows(u"subtitleLanguageTile"_s); }));
}

TEST_F(SettingsQmlTest, APanelShowsItsSubscriptionAndClearingTheCacheSaysSo)
{
    connect();
    showSettings();
    EXPECT_TRUE(shows(u"subscriptionSection"_s));
    EXPECT_EQ(find(u"statusTile"_s)->property("value").toString(), u"Active"_s);
    EXPECT_EQ(find(u"versionTile"_s)->property("value").toString(), u"1.2.0 (3)"_s);
    EXPECT_EQ(find(u"playlistTile"_s)->property("text").toString(), u"Playlist a"_s);
    // The message is read straight after the click without waiting, so it has to be posted by the
    // time click() returns.
    click(u"clearCacheTile"_s);
    // The window's one snack bar shows it.
    EXPECT_EQ(ShortMessages::of(find(u"settingsScreen"_s))->last(),
              u"Cached listings cleared. Pull to refresh any section."_s);
}

TEST_F(SettingsQmlTest, AnM3uPlaylistShowsNoSubscriptionSection)
{
    connect(true);
    showSettings();
    EXPECT_FALSE(shows(u"subscriptionSection"_s));
    // Some other row must be visible, otherwise a screen that failed to fill would pass the check
    // above.
    EXPECT_TRUE(shows(u"decodingTile"_s));
}

TEST_F(SettingsQmlTest, ParentalControlsOpenAfterThePinOnlyWhenOneIsSet)
{
    connect(false, withPin(u"2468"_s, false));
    // A stand-in page for the parental screen, so the test sees it being opened.
    show("Item { id: host; property Session session\n"
         " Component { id: page; Item {} }\n"
         " Component.onCompleted: Navigator.registerPage(Navigator.Parental, page)\n"
         " SettingsScreen { anchors.fill: parent; session: host.session } }",
         {1000, 2600});
    // The navigator is looked up from the root item; its depth counts opened pages, so 0 below
    // means that nothing was opened.
    Navigator* navigator = Navigator::of(root);
    ASSERT_TRUE(navigator);
    ASSERT_TRUE(waitFor(u"parentalTile"_s));
    EXPECT_EQ(find(u"parentalTile"_s)->property("help").toString(), u"0 locked"_s);

    click(u"parentalTile"_s);
    ASSERT_TRUE(waitFor(u"pinField"_s));
    ASSERT_TRUE(spinUntil([&] { return find(u"pinField"_s)->hasActiveFocus(); }));
    // Cancelling the PIN prompt must leave the page closed. The field has to be gone before the
    // next click, or the wait that follows could find the old prompt.
    key(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !shows(u"pinField"_s); }));
    EXPECT_EQ(navigator->depth(), 0);

    click(u"parentalTile"_s);
    ASSERT_TRUE(spinUntil([&] { return shows(u"pinField"_s) && find(u"pinField"_s)->hasActiveFocus(); }));
    type(u"2468"_s);
    key(Qt::Key_Return);
    // The page opens after the PIN is accepted, which also unlocks the session's parental lock.
    EXPECT_TRUE(spinUntil([&] { return navigator->depth() == 1; }));
    EXPECT_TRUE(session->isParentalUnlocked());

    // Closing the page ends the task that opened it (its answer arrives through the event loop).
    navigator->closeAll();
    // Runs the queued events while the view and session still exist, so the waiting task ends here
    // and not during teardown.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
