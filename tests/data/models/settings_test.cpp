/*
 * Checks how the application settings, the parental lock and the language table behave when read,
 * written, copied and looked up. Most reading tests take JSON text through a document into a
 * record, and the writing tests compare the serialized text whole. Bad or missing values are
 * expected to fall back to defaults and not to fail the read. The PIN tests recompute the stored
 * hash on their own, so they do not depend on the code they check.
 */
#include "core/json/json.h"
#include "core/json/jsondocument.h"
#include "data/models/appsettings.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <boost/json.hpp>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Reads the settings from a JSON text the way the session does: Json::of the document.
AppSettings settingsFrom(std::string_view text)
{
    const auto document = JsonDocument::parse(text);
    // Text that does not parse is reported, and an empty Json then stands in so that the function
    // can still return settings.
    EXPECT_TRUE(document) << text;
    return AppSettings::fromJson(document ? Json::of(document->root()) : Json());
}

// Boost.JSON objects keep their insertion order, which lets the tests compare whole texts.
std::string serialized(const boost::json::object& object)
{
    return boost::json::serialize(object);
}

TEST(AppSettings, defaultsAreAFirstStart)
{
    // An empty object, a root of the wrong kind, a null, and fields of the wrong type (a number as
    // theme, a text as parental block) must all read as the defaults.
    for (std::string_view text : {"{}", "[]", "null", R"({"theme_mode": 3, "parental": "x"})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(settingsFrom(text), AppSettings());
    }
    // The values are also pinned one by one, since the comparison above would hold whatever the
    // defaults were.
    const AppSettings defaults;
    EXPECT_EQ(defaults.subtitleMode, SubtitleMode::off);
    EXPECT_EQ(defaults.subtitleSize, SubtitleSize::medium);
    EXPECT_EQ(defaults.subtitleBackground, SubtitleBackground::translucent);
    EXPECT_TRUE(defaults.subtitleShadow);
    EXPECT_EQ(defaults.themeMode, AppThemeMode::dark);
    EXPECT_EQ(defaults.decodeMode, DecodeMode::automatic);
    EXPECT_EQ(defaults.refreshPolicy, RefreshPolicy::daily);
    EXPECT_FALSE(defaults.parental.pin);
}

TEST(AppSettings, enumerationNamesMatchExactly)
{
    const AppSettings s = settingsFrom(R"({"theme_mode": "light", "subtitle_size": "LARGE",
        "subtitle_mode": "auto", "decode_mode": "auto", "refresh_policy": " weekly ",
        "subtitle_background": "solid"})");
    EXPECT_EQ(s.themeMode, AppThemeMode::light);
    // "LARGE" is not "large", so this field keeps its default while the fields around it are still
    // read.
    EXPECT_EQ(s.subtitleSize, SubtitleSize::medium);
    EXPECT_EQ(s.subtitleMode, SubtitleMode::automatic);
    EXPECT_EQ(s.decodeMode, DecodeMode::automatic);
    // The readers trim texts before the names are compared.
    EXPECT_EQ(s.refreshPolicy, RefreshPolicy::weekly);
    EXPECT_EQ(s.subtitleBackground, SubtitleBackground::solid);
}

TEST(AppSettings, subtitleShadowIsLenient)
{
    // "no" and 0 switch the shadow off and 1 switches it on. A text that says neither, like a
    // missing key, leaves the default, which is on.
    const struct
    {
        std::string_view text;
        bool shadow;
    } cases[] = {
        {R"({"subtitle_shadow": "no"})", false},
        {R"({"subtitle_shadow": 1})", true},
        {R"({"subtitle_shadow": 0})", false},
        {R"({"subtitle_shadow": "maybe"})", true},
        {R"({})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(settingsFrom(c.text).subtitleShadow, c.shadow);
    }
}

TEST(AppSettings, toJsonWritesEveryKeyInOrder)
{
    // Renaming, moving or leaving out a key breaks this comparison. Absent values are written as
    // null, and the automatic decode mode is written as "auto".
    EXPECT_EQ(
        serialized(AppSettings().toJson()),
        R"({"audio_language":null,"subtitle_language":null,"subtitle_mode":"off","subtitle_size":"medium",)"
        R"("subtitle_background":"translucent","subtitle_shadow":true,"locale":null,"theme_mode":"dark",)"
        R"("decode_mode":"auto","refresh_policy":"daily",)"
        R"("parental":{"pin":null,"lock_flagged":false,"lock_settings":false}})");
}

TEST(AppSettings, roundTripsEveryField)
{
    // Each value differs from its default, so a field lost in writing or reading would come back
    // as the default and show up as a difference. A new field needs an entry here too.
    const AppSettings settings = AppSettings().copyWith({
        .audioLanguageId = u"ger"_s,
        .subtitleLanguageId = u"xxx"_s,
        .subtitleMode = SubtitleMode::preferred,
        .subtitleSize = SubtitleSize::huge,
        .subtitleBackground = SubtitleBackground::none,
        .subtitleShadow = false,
        .localeCode = u"pt_BR"_s,
        .themeMode = AppThemeMode::system,
        .decodeMode = DecodeMode::quality,
        .refreshPolicy = RefreshPolicy::manual,
        .parental = ParentalControls{ParentalPin(u"c2FsdHNhbHQ="_s, u"h"_s), true, true},
    });
    EXPECT_EQ(settingsFrom(serialized(settings.toJson())), settings);
}

TEST(AppSettings, copyWithClearFlagsWin)
{
    const AppSettings full = AppSettings().copyWith(
        {.audioLanguageId = u"eng"_s, .subtitleLanguageId = u"fre"_s, .localeCode = u"de"_s});
    // An absent value in the changes means "leave as it is", so removing a value needs a flag of
    // its own. The flag beats a value given in the same call: audio language "hun" together with
    // its clear flag ends up absent.
    const AppSettings cleared = full.copyWith({.audioLanguageId = u"hun"_s,
                                               .localeCode = u"fr"_s,
                                               .clearAudioLanguage = true,
                                               .clearSubtitleLanguage = true,
                                               .clearLocale = true});
    EXPECT_FALSE(cleared.audioLanguageId);
    EXPECT_FALSE(cleared.subtitleLanguageId);
    EXPECT_FALSE(cleared.localeCode);
    // Fields not named stay as they were.
    EXPECT_EQ(full.copyWith({.themeMode = AppThemeMode::light}).audioLanguageId, u"eng"_s);
}

TEST(Language, tableAndLookups)
{
    const QList<Language>& all = Language::all();
    ASSERT_EQ(all.size(), 24);
    EXPECT_EQ(all.first().id, u"hun"_s);
    EXPECT_EQ(all.last().id, u"fin"_s);
    EXPECT_EQ(Language::byId(u"nor"_s)->twoLetterCode, u"no"_s);
    // Ids are matched with their case, and a two-letter code is not an id.
    EXPECT_FALSE(Language::byId(u"GER"_s));
    EXPECT_FALSE(Language::byId(u"de"_s));
    QStringList ids;
    for (const Language& language : all)
        ids << language.id;
    // Dropping duplicates must leave all 24 ids, so a lookup by id can have one result at most.
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 24);
}

TEST(AppSettings, enginePreferenceTexts)
{
    // The text starts with the three-letter id, followed by the other codes of that language,
    // separated by commas. "fr" is a code and not an id, so like an unknown or absent id it gives
    // an empty text.
    const struct
    {
        std::optional<QString> id;
        QString text;
    } cases[] = {
        {u"ger"_s, u"ger,de,deu"_s}, {u"fre"_s, u"fre,fr,fra"_s}, {u"eng"_s, u"eng,en"_s},
        {u"fr"_s, QString()},        {u"xyz"_s, QString()},       {std::nullopt, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.value_or(u"(none)"_s).toStdString());
        const AppSettings s = AppSettings().copyWith({.audioLanguageId = c.id, .subtitleLanguageId = c.id});
        EXPECT_EQ(s.alang(), c.text);
        EXPECT_EQ(s.slang(), c.text);
        // A language is found exactly when there is a text to hand over.
        EXPECT_EQ(s.audioLanguage().has_value(), !c.text.isEmpty());
    }
}

TEST(ParentalPin, wellFormedPins)
{
    // A PIN is four to eight ASCII digits. Spaces are not trimmed away, so " 1234" is refused.
    const struct
    {
        QString pin;
        bool ok;
    } cases[] = {
        {u"1234"_s, true},      {u"12345678"_s, true}, {u"123"_s, false},   {u"123456789"_s, false},
        {u"12a4"_s, false},     {u"12 34"_s, false},   {u" 1234"_s, false}, {QString(), false},
        {u"١٢٣٤"_s, false},     // Arabic-Indic digits are digits, but not ASCII ones
        {u"１２３４"_s, false}, // full-width digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pin.toStdString());
        EXPECT_EQ(ParentalPin::isWellFormed(c.pin), c.ok);
    }
}

TEST(ParentalPin, derivationIsIteratedSha256OverSaltText)
{
    // Independent computation: 64000 rounds of SHA-256, the first over "salt:pin".
    QByteArray digest = QCryptographicHash::hash("AAAAAAAAAAA=:1234", QCryptographicHash::Sha256);
    // Starts at 1 because the hash above was the first round, which leaves 63999 here. These
    // rounds hash the raw digest bytes and not their text form.
    for (int i = 1; i < 64000; ++i)
        digest = QCryptographicHash::hash(digest, QCryptographicHash::Sha256);
    const QString expected = QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding));
    // A SHA-256 digest has 32 bytes, which Base64 turns into 44 characters with padding.
    EXPECT_EQ(expected.size(), 44);
    EXPECT_EQ(ParentalPin::derive(u"AAAAAAAAAAA="_s, u"1234"_s), expected);
}

TEST(ParentalPin, createAndMatch)
{
    // The same digits twice: each call has to draw a fresh salt, so both salt and hash must differ
    // while both pins still match.
    const ParentalPin first = ParentalPin::create(u"2468"_s);
    const ParentalPin second = ParentalPin::create(u"2468"_s);
    // Eight bytes make three Base64 groups of four characters, the last one padded.
    EXPECT_EQ(first.salt().size(), 12);
    EXPECT_TRUE(first.salt().endsWith(u'='));
    EXPECT_EQ(first.hash().size(), 44);
    EXPECT_NE(first.salt(), second.salt());
    EXPECT_NE(first.hash(), second.hash());
    EXPECT_TRUE(first.matches(u"2468"_s));
    EXPECT_TRUE(second.matches(u"2468"_s));
    EXPECT_FALSE(first.matches(u"2469"_s));
    // Starts with the right PIN, but a longer text must not match.
    EXPECT_FALSE(first.matches(u"24680"_s));
    // Base64url of 8 bytes: never "+" or "/", always one "=" of padding, and no repeats.
    QSet<QString> salts;
    for (int i = 0; i < 200; ++i) {
        const QString salt = ParentalPin::newSalt();
        EXPECT_TRUE(QRegularExpression(u"^[A-Za-z0-9_-]{11}=$"_s).match(salt).hasMatch())
            << salt.toStdString();
        salts.insert(salt);
    }
    // A set drops duplicates, so its size shows that all salts were different. Among 200 random
    // values of 64 bits a chance repeat is practically impossible.
    EXPECT_EQ(salts.size(), 200);
}

TEST(ParentalPin, emptyTextNeverMatches)
{
    const QString salt = u"c2FsdHNhbHQ="_s;
    // The hash really belongs to the empty text, so comparing hashes alone would succeed. The
    // refusal has to come from the empty input itself.
    const ParentalPin madeFromEmpty(salt, ParentalPin::derive(salt, QString()));
    EXPECT_FALSE(madeFromEmpty.matches(QString()));
    // A stored hash of another length cannot match.
    EXPECT_FALSE(ParentalPin(salt, u"short"_s).matches(u"1234"_s));
}

TEST(ParentalControls, readsAndWrites)
{
    // A pin needs both salt and hash; with one of them missing, or with plain text in its place,
    // there is none. The flags read leniently: "yes" and 1 are true, and "maybe" falls back to
    // false.
    const struct
    {
        std::string_view text;
        bool hasPin;
        bool lockFlagged;
        bool lockSettings;
    } cases[] = {
        {R"({"pin": {"salt": "c2FsdHNhbHQ=", "hash": "h"}, "lock_flagged": "yes", "lock_settings": true})",
         true, true, true},
        {R"({"pin": {"salt": "c2FsdHNhbHQ="}, "lock_settings": 1})", false, false, true},
        {R"({"pin": {"hash": "h"}})", false, false, false},
        {R"({"pin": "1234"})", false, false, false},
        {R"({"pin": null, "lock_flagged": "maybe"})", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto document = JsonDocument::parse(c.text);
        ASSERT_TRUE(document);
        const ParentalControls controls = ParentalControls::fromJson(Json::of(document->root()));
        EXPECT_EQ(controls.pin.has_value(), c.hasPin);
        EXPECT_EQ(controls.lockFlagged, c.lockFlagged);
        EXPECT_EQ(controls.lockSettings, c.lockSettings);
    }
    const ParentalControls withPin{ParentalPin(u"s"_s, u"h"_s), false, true};
    EXPECT_EQ(serialized(withPin.toJson()),
              R"({"pin":{"salt":"s","hash":"h"},"lock_flagged":false,"lock_settings":true})");
}

TEST(ParentalControls, copyWithKeepsThePin)
{
    const ParentalControls controls{ParentalPin(u"s"_s, u"h"_s), false, false};
    const ParentalControls changed = controls.copyWith({.lockSettings = true});
    // Fields not named in the changes, the pin among them, are carried over; naming the pin
    // replaces it.
    EXPECT_EQ(changed.pin, controls.pin);
    EXPECT_TRUE(changed.lockSettings);
    EXPECT_FALSE(changed.lockFlagged);
    EXPECT_EQ(controls.copyWith({.pin = ParentalPin(u"t"_s, u"g"_s)}).pin->salt(), u"t"_s);
}

} // namespace
