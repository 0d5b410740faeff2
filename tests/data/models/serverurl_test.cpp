/*
 * Checks how a typed server address becomes a normalised base URL with optional credentials, and
 * how that URL is shown to people. A table pairs inputs with expected results, and one test body
 * runs per row: it parses the input, compares the parts, then describes the parsed URL. Rows
 * without a base URL stand for input that must be refused. A separate test hands URLs with a query
 * and fragment straight to the describing function.
 */
#include "data/models/serverurl.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Rows for refused input stop after the base URL and leave the rest to the defaults. In the other
// rows {} as username or password means absent, which is not the same as an empty text.
struct ParseCase
{
    // Becomes part of the generated test name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    QString input;
    std::optional<QString> baseUrl; // absent: the input is refused
    std::optional<QString> username = std::nullopt;
    std::optional<QString> password = std::nullopt;
    // True in the rows that have both a username and a non-empty password; a username alone or
    // with an empty password is not enough.
    bool hasCredentials = false;
    QString described = {};
};

// gtest finds this through the namespace of ParseCase, so the two must stay together. Failures
// then print the row's name.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ServerUrlParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ServerUrlParse, normalises)
{
    const ParseCase& c = GetParam();
    const std::optional<ParsedServer> parsed = ServerUrl::parse(c.input);
    // Whether there is a result is settled first, and fatally, so the lines below never look into
    // an absent value.
    ASSERT_EQ(parsed.has_value(), c.baseUrl.has_value());
    if (!parsed)
        return;
    // The fully encoded form is compared, so escapes such as %2F must appear literally in the
    // expected text.
    EXPECT_EQ(parsed->baseUrl.toString(QUrl::FullyEncoded), *c.baseUrl);
    // Optionals are compared, so an absent password and an empty one count as different results.
    EXPECT_EQ(parsed->username, c.username);
    EXPECT_EQ(parsed->password, c.password);
    EXPECT_EQ(parsed->hasCredentials(), c.hasCredentials);
    EXPECT_EQ(ServerUrl::describe(parsed->baseUrl), c.described);
}

// The base URL spells out its port even when it was not typed, while the description leaves out
// the scheme's own: https without a port becomes ":443" and is shown without it, but https on port
// 80 is shown with ":80". A last segment ending in ".php" is dropped in either case of letters,
// and the path before it stays, so "/panel/player_api.php" leaves "/panel". A foreign scheme, a
// missing host, a port above 65535 and "://" found only in the query are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerUrlParse,
    ::testing::Values(
        ParseCase{"bareHostWithSpaces",
                  u"  tv.example.com  "_s,
                  u"http://tv.example.com:80"_s,
                  {},
                  {},
                  false,
                  u"tv.example.com"_s},
        ParseCase{"hostAndPort",
                  u"tv.example.com:8080"_s,
                  u"http://tv.example.com:8080"_s,
                  {},
                  {},
                  false,
                  u"tv.example.com:8080"_s},
        ParseCase{"httpsDefaultPort",
                  u"https://tv.example.com"_s,
                  u"https://tv.example.com:443"_s,
                  {},
                  {},
                  false,
                  u"tv.example.com"_s},
        ParseCase{"httpsOnPort80",
                  u"https://tv.example.com:80"_s,
                  u"https://tv.example.com:80"_s,
                  {},
                  {},
                  false,
                  u"tv.example.com:80"_s},
        ParseCase{"capitalScheme",
                  u"HTTP://TV.Example.com"_s,
                  u"http://tv.example.com:80"_s,
                  {},
                  {},
                  false,
                  u"tv.example.com"_s},
        ParseCase{"ftpRefused", u"ftp://tv.example.com"_s, std::nullopt},
        ParseCase{"schemeOnly", u"http://"_s, std::nullopt}, ParseCase{"empty", u"   "_s, std::nullopt},
        ParseCase{"apiLinkUnderSubPath",
                  u"http://tv.example.com:8000/panel/player_api.php?username=ann&password=s%40fe"_s,
                  u"http://tv.example.com:8000/panel"_s, u"ann"_s, u"s@fe"_s, true,
                  u"tv.example.com:8000/panel"_s},
        ParseCase{
            "playlistLinkDropsOtherParameters",
            u"http://tv.example.com:8080/get.php?username=ann&password=pw&type=m3u_plus&output=ts#top"_s,
            u"http://tv.example.com:8080"_s, u"ann"_s, u"pw"_s, true, u"tv.example.com:8080"_s},
        ParseCase{"scriptInCapitals",
                  u"tv.example.com/GET.PHP"_s,
                  u"http://tv.example.com:80"_s,
                  {},
                  {},
                  false,
                  u"tv.example.com"_s},
        ParseCase{"phpWithoutDotStays",
                  u"tv.example.com/php"_s,
                  u"http://tv.example.com:80/php"_s,
                  {},
                  {},
                  false,
                  u"tv.example.com/php"_s},
        ParseCase{"emptySegmentsDropped",
                  u"tv.example.com/a//b/"_s,
                  u"http://tv.example.com:80/a/b"_s,
                  {},
                  {},
                  false,
                  u"tv.example.com/a/b"_s},
        ParseCase{"encodedSlashStaysInsideItsSegment",
                  u"tv.example.com/a%2Fb/c"_s,
                  u"http://tv.example.com:80/a%2Fb/c"_s,
                  {},
                  {},
                  false,
                  u"tv.example.com/a%2Fb/c"_s},
        ParseCase{"schemeMarkerOnlyInQuery", u"tv.example.com/get.php?next=http://other"_s, std::nullopt},
        ParseCase{"userInfoDropped",
                  u"http://ann:pw@tv.example.com"_s,
                  u"http://tv.example.com:80"_s,
                  {},
                  {},
                  false,
                  u"tv.example.com"_s},
        ParseCase{"onlyUsername", u"tv.example.com/get.php?username=ann"_s, u"http://tv.example.com:80"_s,
                  u"ann"_s, std::nullopt, false, u"tv.example.com"_s},
        ParseCase{"emptyPassword", u"tv.example.com/get.php?username=ann&password="_s,
                  u"http://tv.example.com:80"_s, u"ann"_s, u""_s, false, u"tv.example.com"_s},
        ParseCase{"badPort", u"tv.example.com:99999"_s, std::nullopt},
        ParseCase{"ipv6Host",
                  u"http://[::1]:8080/x"_s,
                  u"http://[::1]:8080/x"_s,
                  {},
                  {},
                  false,
                  u"[::1]:8080/x"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerUrlDescribe, neverShowsQueryOrFragment)
{
    // The port stays because 8443 is not the https default; the password in the query must not
    // reach the text.
    EXPECT_EQ(ServerUrl::describe(QUrl(u"https://h.example:8443/p/q?password=x#frag"_s)),
              u"h.example:8443/p/q"_s);
    // Port 443 is left out for https alone, so on http it has to be shown.
    EXPECT_EQ(ServerUrl::describe(QUrl(u"http://h.example:443"_s)), u"h.example:443"_s);
}

} // namespace
