/*
 * Checks how a playlist profile is stored as JSON and read back, and what it reveals in text meant
 * for display or logs. The fixture's write() and read() pass through toJson and fromJson with one
 * shared PasswordVault, which seals the password on the way out and opens it on the way in. The
 * vault has to be prepared before either is used, which the fixture does ahead of each test body.
 * Further tests cover damaged or missing values, a vault without a key, and dates carried between
 * time zones.
 */
#include "core/json/json.h"
#include "core/json/jsondocument.h"
#include "data/models/profile.h"
#include "data/secrets/passwordvault.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <time.h>

using namespace Qt::StringLiterals;

namespace {

class ProfileTest : public TempDirTest
{
protected:
    // Runs before each test body, so read(), write() and direct calls to protect() find the vault
    // prepared.
    void SetUp() override { runTask(vault.prepare()); }

    // Text that is not JSON is reported as a failure, but the method still returns an empty
    // optional, so the caller's own checks decide whether to go on.
    std::optional<Profile> read(std::string_view text) const
    {
        const auto document = JsonDocument::parse(text);
        EXPECT_TRUE(document) << text;
        return document ? Profile::fromJson(Json::of(document->root()), vault) : std::nullopt;
    }

    // If the vault cannot seal the password there is no object; that is reported here and an empty
    // text is returned.
    std::string write(const Profile& profile) const
    {
        const auto object = profile.toJson(vault);
        EXPECT_TRUE(object);
        return object ? boost::json::serialize(*object) : std::string();
    }

    // Fills the optional fields too, so a field lost in a round trip shows. The password has
    // letters outside ASCII, and both times have odd milliseconds, .123 and .456, so that rounding
    // to seconds would be noticed. The kind is left at its default.
    static Profile sample()
    {
        Profile p;
        p.id = u"lq3k9z"_s;
        p.name = u"Living room"_s;
        p.baseUrl = QUrl(u"http://tv.example.com:8080"_s);
        p.username = u"ann"_s;
        p.password = u"pässwörd-42"_s;
        p.epgUrl = QUrl(u"http://guide.example.com/epg.xml"_s);
        p.format = StreamFormat::hls;
        p.userAgent = u"Agent/1"_s;
        p.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000123);
        p.lastUsedAt = QDateTime::fromMSecsSinceEpoch(1700003600456);
        return p;
    }

    // The initialiser can call path() because the TempDirTest base is constructed before this
    // member.
    PasswordVault vault{UserKey::Location{path(u"config/password.key"_s), false}};
};

TEST_F(ProfileTest, roundTripsEveryField)
{
    const Profile p = sample();
    EXPECT_EQ(read(write(p)), p);
}

TEST_F(ProfileTest, writesKeysInOrderAndNeverThePassword)
{
    Profile p = sample();
    // The optional fields are cleared to show that they are still written, as null, and keep their
    // place in the key order.
    p.epgUrl.reset();
    p.userAgent.reset();
    p.lastUsedAt.reset();
    const std::string text = write(p);
    const auto document = JsonDocument::parse(text);
    ASSERT_TRUE(document);
    // The views own no text, so the text and the document must stay alive as long as this vector
    // is used.
    std::vector<std::string_view> keys;
    for (auto field : document->root().get_object())
        keys.push_back(field.key);
    EXPECT_EQ(keys,
              (std::vector<std::string_view>{"id", "name", "kind", "baseUrl", "username", "password",
                                             "epgUrl", "format", "userAgent", "createdAt", "lastUsedAt"}));
    EXPECT_NE(text.find(R"("createdAt":"2023-11-14T22:13:20.123Z")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("epgUrl":null,"format":"hls","userAgent":null)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("lastUsedAt":null)"), std::string::npos) << text;
    // The password is searched for both as plain UTF-8 and with its second letter written as a
    // JSON escape, since a serialiser could produce either.
    EXPECT_EQ(text.find("pässwörd"), std::string::npos);
    EXPECT_EQ(text.find("p\\u00e4ssw"), std::string::npos);
    EXPECT_NE(text.find(R"("password":"enc1:)"), std::string::npos) << text;
}

// A profile needs an id that is not blank and a base address with a scheme. A number is accepted
// as id, and other missing or unknown values fall back to defaults instead of losing the profile.
TEST_F(ProfileTest, readingRules)
{
    const struct
    {
        const char* name;
        std::string_view text;
        bool read;
    } entries[] = {
        {"complete", R"({"id": "a", "baseUrl": "http://h:1"})", true},
        {"noId", R"({"baseUrl": "http://h:1"})", false},
        {"blankId", R"({"id": "  ", "baseUrl": "http://h:1"})", false},
        {"noBaseUrl", R"({"id": "a"})", false},
        {"hostWithoutScheme", R"({"id": "a", "baseUrl": "tv.example.com"})", false},
        {"numericId", R"({"id": 42, "baseUrl": "http://h:1"})", true},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(read(e.text).has_value(), e.read);
    }

    const auto p = read(R"({"id": "a", "baseUrl": "http://h", "kind": "M3U", "format": "mkv"})");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, u"Playlist"_s);
    // Kinds are matched by exact case: "M3U" is not known and gives xtream, while "m3u" in the
    // next test is. The unknown format falls back to automatic in the same way.
    EXPECT_EQ(p->kind, PlaylistKind::xtream);
    EXPECT_EQ(p->format, StreamFormat::automatic);
    // A missing guide address is an empty one and is written back as the empty text.
    ASSERT_TRUE(p->epgUrl);
    EXPECT_TRUE(p->epgUrl->isEmpty());
    EXPECT_NE(write(*p).find(R"("epgUrl":"")"), std::string::npos);
    // Without a stored creation time the present moment is used, so the check allows five seconds
    // of difference.
    EXPECT_LE(qAbs(p->createdAt.msecsTo(QDateTime::currentDateTime())), 5000);
    EXPECT_FALSE(p->lastUsedAt);
    EXPECT_FALSE(p->userAgent);
}

// The address of an m3u playlist is all it needs, so a username and password found in the file are
// dropped on reading.
TEST_F(ProfileTest, m3uProfilesCarryNoCredentials)
{
    const auto p = read(R"({"id": "a", "kind": "m3u", "baseUrl": "http://h/list.m3u", "username": "u",
                            "password": "p"})");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->kind, PlaylistKind::m3u);
    EXPECT_TRUE(p->username.isEmpty());
    EXPECT_TRUE(p->password.isEmpty());
}

// Text without a known prefix is taken as the password itself. A sealed value that cannot be
// opened here gives an empty password, but the profile is still read, so its other settings
// survive.
TEST_F(ProfileTest, passwordForms)
{
    const struct
    {
        const char* name;
        QString stored;
        QString read;
    } cases[] = {
        {"typedByHand", u"hunter2"_s, u"hunter2"_s},
        {"sealedHere", *vault.protect(u"s3cret"_s), u"s3cret"_s},
        {"sealedWithAnotherKey", u"enc1:"_s + QString::fromLatin1(QByteArray(60, 'x').toBase64()), QString()},
        {"damaged", u"enc1:!!"_s, QString()},
        {"otherPlatform", u"dpapi1:AQID"_s, QString()},
        {"missing", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boost::json::object object{{"id", "a"}, {"baseUrl", "http://h"}};
        // A null QString leaves the key out altogether, which is how the "missing" case differs
        // from an empty text.
        if (!c.stored.isNull())
            object["password"] = c.stored.toStdString();
        const auto p = read(boost::json::serialize(object));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->password, c.read);
    }
}

TEST_F(ProfileTest, withoutAKeyNothingIsWritten)
{
    // The key file's folder is a file, so no key can be kept.
    QFile blocker(path(u"blocked"_s));
    // Opening for writing creates the file, and its name then takes the place of the folder that
    // the key path needs.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PasswordVault keyless(UserKey::Location{path(u"blocked/password.key"_s), false});
    runTask(keyless.prepare());
    // Having no key must stop the whole write rather than let the password out in plain text. An
    // empty password needs no sealing, so the second profile can be written with the same vault.
    EXPECT_FALSE(sample().toJson(keyless));
    Profile noPassword = sample();
    noPassword.password.clear();
    EXPECT_TRUE(noPassword.toJson(keyless));
}

// Only the name, host and port are shown; path and query are left out because they can hold
// credentials. When the address has no port, the scheme supplies it: 443 for https and 80 for
// http.
TEST_F(ProfileTest, redactedForm)
{
    Profile p = sample();
    EXPECT_EQ(p.redacted(), u"Living room <tv.example.com:8080>"_s);
    p.baseUrl = QUrl(u"https://secure.example.com/path?username=ann&password=pw"_s);
    EXPECT_EQ(p.redacted(), u"Living room <secure.example.com:443>"_s);
    p.baseUrl = QUrl(u"http://plain.example.com"_s);
    EXPECT_EQ(p.redacted(), u"Living room <plain.example.com:80>"_s);
}

// For an xtream profile the secret is the password field, and the query of its address is ignored.
// For m3u the secrets come from the query: parameter names match in any case, values are
// percent-decoded (s%26cret%20x becomes "s&cret x"), and the empty token is skipped. An empty
// entry would be useless to search for in a log.
TEST_F(ProfileTest, secretsForTheLog)
{
    Profile xtream = sample();
    xtream.baseUrl = QUrl(u"http://tv.example.com/?password=not-a-secret-here"_s);
    EXPECT_EQ(xtream.secrets(), QStringList{xtream.password});
    Profile m3u = sample();
    m3u.kind = PlaylistKind::m3u;
    m3u.password.clear();
    m3u.baseUrl = QUrl(u"http://h/get.php?username=ann&Password=s%26cret%20x&type=m3u&token=&pwd=p2"_s);
    EXPECT_EQ(m3u.secrets(), (QStringList{u"s&cret x"_s, u"p2"_s}));
    m3u.baseUrl = QUrl(u"http://h/list.m3u"_s);
    EXPECT_TRUE(m3u.secrets().isEmpty());
}

// Fields not named in the argument keep their old values, so the username and both times must come
// through unchanged.
TEST_F(ProfileTest, copyWithChangesOnlyTheEditableFields)
{
    const Profile p = sample();
    const Profile changed = p.copyWith({.name = u"Kitchen"_s, .password = u"new"_s});
    EXPECT_EQ(changed.name, u"Kitchen"_s);
    EXPECT_EQ(changed.password, u"new"_s);
    EXPECT_EQ(changed.username, p.username);
    EXPECT_EQ(changed.lastUsedAt, p.lastUsedAt);
    EXPECT_EQ(changed.createdAt, p.createdAt);
}

// Sets TZ for the lifetime of the object and restores the old value after.
class ScopedTimeZone
{
public:
    // The old value is taken in the initialiser list, before the body overwrites it. TZ belongs to
    // the whole process, so these objects must be nested, never overlapping.
    explicit ScopedTimeZone(const QByteArray& zone)
        : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // Makes the C library read TZ again; the destructor needs the same call after restoring
        // it.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    // Tells an unset TZ from an empty one, since qgetenv gives an empty array for both and they
    // must be restored differently.
    bool m_had;
};

TEST_F(ProfileTest, datesKeepTheirInstantInEveryTimeZone)
{
    // Around daylight-saving changes in Europe, America and Australia, in half-hour and +14 zones.
    const qint64 instants[] = {1711846800500, 1711850400999, 1712440800001, 1700000000123};
    // The last entry is a POSIX rule instead of a zone name. Its offset counts westward, so 3:30
    // means three and a half hours behind UTC.
    const std::vector<QByteArray> zones{
        "UTC",          "Europe/Budapest",    "America/Los_Angeles", "Australia/Adelaide",
        "Asia/Kolkata", "Pacific/Kiritimati", "<-0330>3:30"};
    for (std::size_t z = 0; z < zones.size(); ++z) {
        // Written in one zone, read in the next, as when the computer moves between zones.
        const QByteArray& writeZone = zones[z];
        // The remainder wraps round, so the last of the seven zones is paired with the first: (6 +
        // 1) % 7 is 0.
        const QByteArray& readZone = zones[(z + 1) % zones.size()];
        SCOPED_TRACE((writeZone + " -> " + readZone).toStdString());
        for (qint64 ms : instants) {
            std::string text;
            {
                ScopedTimeZone tz(writeZone);
                Profile p = sample();
                p.createdAt = QDateTime::fromMSecsSinceEpoch(ms);
                // One day later, in milliseconds, so the two times of a profile can fall on
                // different sides of a clock change.
                p.lastUsedAt = QDateTime::fromMSecsSinceEpoch(ms + 86400000);
                text = write(p);
            }
            // On disk the times are UTC, whatever the zone.
            const QString utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
            EXPECT_NE(text.find(utc.toStdString()), std::string::npos) << text;
            // Declared outside the block so that the profile outlives the read zone and can be
            // checked after TZ is restored.
            std::optional<Profile> back;
            {
                ScopedTimeZone tz(readZone);
                back = read(text);
            }
            // Checked after the zone changed again: times read must not move with the zone.
            ASSERT_TRUE(back);
            EXPECT_EQ(back->createdAt.toMSecsSinceEpoch(), ms);
            ASSERT_TRUE(back->lastUsedAt);
            EXPECT_EQ(back->lastUsedAt->toMSecsSinceEpoch(), ms + 86400000);
        }
    }
}

} // namespace
