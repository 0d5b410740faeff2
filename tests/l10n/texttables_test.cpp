/*
 * Checks the built-in text tables against the list of interface keys. English comes first: its
 * keys must match the list exactly, its placeholders must match a fixed map, and sample texts and
 * failure messages must read as expected. Each other language is then compared with English for
 * keys, placeholders and texts left untranslated, with a separate JSON file listing the texts that
 * may be identical. A new key therefore needs an entry in the key list, the tables and, if it has
 * placeholders, the map.
 */
#include "core/failures.h"
#include "l10n/applocale.h"
#include "l10n/apptext.h"
#include "l10n/textcatalog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every key of the interface, by group.
const QStringList allKeys = {
#include "textkeys.inc"
};

// Names keep their braces and may hold only letters: "{mb}" is found, "{a1}" is not. As a set, the
// result ignores order and repetition, so a translation may move a placeholder or use it twice.
QSet<QString> placeholdersOf(const QString& text)
{
    static const QRegularExpression placeholder(u"\\{[A-Za-z]+\\}"_s);
    QSet<QString> names;
    for (const auto& match : placeholder.globalMatch(text))
        names.insert(match.captured());
    return names;
}

QHash<QString, QString> english()
{
    return TextCatalog::table(u"en"_s);
}

} // namespace

TEST(EnglishTable, holdsExactlyTheKeysOfTheInterface)
{
    // The count is checked on the list and again on the set; a key listed twice would pass the
    // first and fail the second. Both numbers change when a key is added or removed.
    ASSERT_EQ(allKeys.size(), 313);
    const QSet<QString> expected(allKeys.begin(), allKeys.end());
    ASSERT_EQ(expected.size(), 313);
    const auto table = english();
    const auto tableKeys = table.keys();
    const QSet<QString> actual(tableKeys.begin(), tableKeys.end());
    // Subtracting in both directions, rather than comparing the sets, makes a failure print just
    // the keys at fault.
    EXPECT_EQ(actual - expected, QSet<QString>()) << "keys that should not be there";
    EXPECT_EQ(expected - actual, QSet<QString>()) << "keys that are missing";
    for (auto it = table.begin(); it != table.end(); ++it)
        EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
}

TEST(EnglishTable, placeholdersAreExactlyTheOnesScreensFillIn)
{
    // Only keys with placeholders are listed. For any other key value() returns an empty set, so a
    // placeholder added to an unlisted text fails the test.
    const QHash<QString, QSet<QString>> expected = {
        {u"common.downloading"_s, {u"{mb}"_s}},
        {u"common.reading"_s, {u"{count}"_s}},
        {u"common.noResults"_s, {u"{query}"_s}},
        {u"login.expiresInDays"_s, {u"{days}"_s}},
        {u"login.connections"_s, {u"{count}"_s}},
        {u"profiles.removeBody"_s, {u"{name}"_s}},
        {u"live.onAirFor"_s, {u"{time}"_s}},
        {u"vod.resumeFrom"_s, {u"{time}"_s}},
        {u"vod.seasons"_s, {u"{count}"_s}},
        {u"vod.episodes"_s, {u"{count}"_s}},
        {u"vod.season"_s, {u"{number}"_s}},
        {u"vod.playEpisode"_s, {u"{label}"_s}},
        {u"player.reconnecting"_s, {u"{n}"_s}},
        {u"player.track"_s, {u"{id}"_s}},
        {u"player.hardware"_s, {u"{name}"_s}},
        {u"player.softwareWarning"_s, {u"{resolution}"_s}},
        {u"player.lowerQuality"_s, {u"{quality}"_s}},
        {u"parental.lockedCount"_s, {u"{count}"_s}},
        {u"settings.expired"_s, {u"{date}"_s}},
        {u"settings.expiresTodayOn"_s, {u"{date}"_s}},
        {u"settings.expiresInDaysOn"_s, {u"{date}"_s, u"{days}"_s}},
        {u"settings.connectionsAllowed"_s, {u"{max}"_s}},
        {u"settings.connectionsInUse"_s, {u"{active}"_s, u"{max}"_s}},
        {u"failure.server.body"_s, {u"{status}"_s}},
        {u"failure.connectingTo"_s, {u"{name}"_s}},
    };
    const auto table = english();
    for (auto it = table.begin(); it != table.end(); ++it)
        EXPECT_EQ(placeholdersOf(it.value()), expected.value(it.key())) << it.key().toStdString();
}

TEST(EnglishTable, readsAsTheScreensQuoteIt)
{
    const AppLocale en = AppLocale::english();
    struct Row
    {
        QString key;
        TextValues values;
        QString expected;
    };
    // The expected texts are the filled-in ones: "3" for days and "1 May 2025" for date give "1
    // May 2025 (in 3 days)". The last row passes no values and must come back as it stands in the
    // table.
    const Row rows[] = {
        {u"failure.server.body"_s, {{u"status"_s, u"503"_s}}, u"The server reported an error (503)."_s},
        {u"common.noResults"_s, {{u"query"_s, u"news"_s}}, u"No results for \"news\"."_s},
        {u"common.downloading"_s, {{u"mb"_s, u"12.5"_s}}, u"Downloading… 12.5 MB"_s},
        {u"profiles.removeBody"_s,
         {{u"name"_s, u"Living room"_s}},
         u"\"Living room\" and its saved favourites, resume positions and cached listings will be deleted "
         u"from this device.\n\nYour subscription with the provider is not affected."_s},
        {u"settings.expiresInDaysOn"_s,
         {{u"date"_s, u"1 May 2025"_s}, {u"days"_s, u"3"_s}},
         u"1 May 2025 (in 3 days)"_s},
        {u"player.warning.audioOnly"_s,
         {},
         u"Playing audio only — the video track could not be decoded on this device."_s},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AppText::lookup(en, row.key, row.values), row.expected) << row.key.toStdString();
}

TEST(EnglishTable, failuresSayOnScreenWhatTheyWriteToTheLog)
{
    const AppText text(AppLocale::english());
    // Each failure here must have a message key. One worded by the provider has none and does not
    // belong in this list.
    const Failure failures[] = {
        Failures::network(),     Failures::timeout(),      Failures::auth(),    Failures::server(503),
        Failures::badResponse(), Failures::notAPlaylist(), Failures::storage(), Failures::unknown(),
    };
    for (const Failure& failure : failures) {
        // Stops before the key is dereferenced, here and in the failure output.
        ASSERT_TRUE(failure.messageKey());
        EXPECT_TRUE(english().contains(*failure.messageKey())) << failure.messageKey()->toStdString();
        // The text from the table, with its values filled in, must equal the message the failure
        // itself carries, so changing one wording means changing the other.
        EXPECT_EQ(text.failureBody(failure), failure.message()) << failure.messageKey()->toStdString();
        EXPECT_TRUE(english().contains(failureTitleKey(failure.kind())));
    }
}

// Translations arrive as further files; each one that has texts must carry the same keys, each with
// the same placeholders, and the same name of the application.
namespace {

// Keys a language may write exactly as English does: names, codes, units and words the language
// really spells the same way ("Audio", "Status"). Anything else identical is an untranslated text.
QHash<QString, QSet<QString>> sameAsEnglish()
{
    QFile file(QStringLiteral(L10N_SAME_AS_ENGLISH));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QSet<QString>> allowed;
    const QJsonObject languages = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = languages.begin(); it != languages.end(); ++it) {
        // The first key of a language creates its set. A language with an empty array gets no
        // entry, which reads the same as allowing nothing.
        for (const QJsonValue key : it.value().toArray())
            allowed[it.key()].insert(key.toString());
    }
    return allowed;
}

} // namespace

TEST(Translations, everyLanguageHoldsEveryKeyWithTheEnglishPlaceholders)
{
    const auto en = english();
    const auto allowed = sameAsEnglish();
    // Without this, an unreadable list would show up as a long run of false reports about
    // untranslated texts.
    ASSERT_FALSE(allowed.isEmpty());
    // Dropping the five characters of ".json" turns "de.json" into "de". The loop below visits
    // only offered languages and would not notice a stray file, so the folder is checked
    // separately.
    for (const QString& file : QDir(TextCatalog::builtInFolder()).entryList({u"*.json"_s}, QDir::Files))
        EXPECT_TRUE(AppLocale::byCode(file.chopped(5))) << "a table for a language that is not offered: " << file.toStdString();
    for (const AppLocale& language : AppLocale::all()) {
        // English is the reference; compared with itself, every text would count as untranslated.
        if (language.code == u"en"_s)
            continue;
        SCOPED_TRACE(language.code.toStdString());
        const auto table = TextCatalog::table(language.code);
        const auto keys = table.keys();
        const QSet<QString> actual(keys.begin(), keys.end());
        const QSet<QString> expected(allKeys.begin(), allKeys.end());
        EXPECT_EQ(actual - expected, QSet<QString>()) << "keys English does not have";
        // A language whose table comes back empty fails here with the full list of keys. The
        // checks do not stop the loop, so one run reports on all languages.
        EXPECT_EQ(expected - actual, QSet<QString>()) << "keys that are missing";
        for (auto it = table.begin(); it != table.end(); ++it) {
            const QString& key = it.key();
            EXPECT_FALSE(it.value().trimmed().isEmpty()) << key.toStdString();
            // For a key English does not have, en.value() is empty and so is its placeholder set.
            EXPECT_EQ(placeholdersOf(it.value()), placeholdersOf(en.value(key))) << key.toStdString();
            // Only an exact match counts as untranslated; a text that differs in a single
            // character passes. The exemption holds per language, so a key allowed for one is
            // still reported for another.
            if (it.value() == en.value(key))
                EXPECT_TRUE(allowed.value(language.code).contains(key))
                    << key.toStdString() << " is still in English: " << it.value().toStdString();
        }
        // A missing key gives an empty string here and fails as well.
        EXPECT_EQ(table.value(u"app.name"_s), u"Talvero Ondril"_s);
    }
}
