/*
 * Checks how program arguments become an action, a text to print and a list of addresses.
 * withoutToolkitOptions() first drops what belongs to Qt, then parse() judges the rest against a
 * working folder. Most tests go through run(), which fixes that folder, and the last one calls the
 * two steps in their real order.
 */
#include "desktop/commandline.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Action = CommandLine::Action;

namespace {

// The program path goes first, as in argv. The fixed working folder keeps the results for relative
// paths the same wherever the test is run.
CommandLine run(QStringList arguments)
{
    arguments.prepend(u"/usr/bin/ondril"_s);
    return CommandLine::parse(arguments, u"/home/viewer/Downloads"_s);
}

} // namespace

TEST(CommandLineTest, AnswersHelpVersionAndUnknownOptions)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        Action action;
        QString contains;
    };
    // In the second row the address comes before -h, so help must win whatever the order. The
    // version rows compare with the ONDRIL_VERSION macro and need no edit when the version
    // changes.
    const Case cases[] = {
        {"long help", {u"--help"_s}, Action::Help, u"Usage: ondril"_s},
        {"short help wins over an address", {u"http://a/b.m3u"_s, u"-h"_s}, Action::Help, u"--version"_s},
        {"version", {u"--version"_s}, Action::Version, u"Talvero Ondril "_s + QStringLiteral(ONDRIL_VERSION)},
        {"short version", {u"-v"_s}, Action::Version, QStringLiteral(ONDRIL_VERSION)},
        {"unknown option", {u"--fullscreen"_s}, Action::Error, u"fullscreen"_s},
    };
    for (const Case& c : cases) {
        const CommandLine line = run(c.arguments);
        EXPECT_EQ(line.action, c.action) << c.name;
        EXPECT_TRUE(line.text.contains(c.contains)) << c.name << ": " << line.text.toStdString();
    }
    // The help names what an address does, so a user knows a second start reuses the window.
    EXPECT_TRUE(run({u"--help"_s}).text.contains(u"A running Talvero Ondril"_s));
}

TEST(CommandLineTest, AddressesBecomeUrlsAndPathsBecomeAbsoluteFileUrls)
{
    struct Case
    {
        const char* name;
        QString argument;
        QString address;
    };
    // Relative paths are joined to the working folder and then cleaned: "../tv.m3u" climbs from
    // /home/viewer/Downloads to /home/viewer/tv.m3u. In "a:b.m3u" the "a" would pass as a scheme
    // by URL syntax, so the parser has to tell such a file name from a link.
    const Case cases[] = {
        {"http link kept", u"http://panel.example:8080/get.php?username=a&password=b&type=m3u_plus"_s,
         u"http://panel.example:8080/get.php?username=a&password=b&type=m3u_plus"_s},
        {"rtsp kept", u"rtsp://cam.example/live"_s, u"rtsp://cam.example/live"_s},
        {"file url kept (desktop entry %U)", u"file:///media/lists/tv.m3u"_s,
         u"file:///media/lists/tv.m3u"_s},
        {"relative path", u"lists/tv.m3u8"_s, u"file:///home/viewer/Downloads/lists/tv.m3u8"_s},
        {"dot-dot path cleaned", u"../tv.m3u"_s, u"file:///home/viewer/tv.m3u"_s},
        {"absolute path with a space", u"/srv/my lists/tv.m3u"_s, u"file:///srv/my lists/tv.m3u"_s},
        {"a colon in a file name is no scheme", u"a:b.m3u"_s, u"file:///home/viewer/Downloads/a:b.m3u"_s},
    };
    for (const Case& c : cases) {
        const CommandLine line = run({c.argument});
        EXPECT_EQ(line.action, Action::Run) << c.name;
        ASSERT_EQ(line.addresses.size(), 1) << c.name;
        // Both sides pass through QUrl, so a plain space and %20 compare as equal.
        EXPECT_EQ(QUrl(line.addresses.first()), QUrl(c.address))
            << c.name << ": " << line.addresses.first().toStdString();
    }
    EXPECT_TRUE(run({}).addresses.isEmpty());
    // Three arguments give two addresses, because the blank one is dropped.
    EXPECT_EQ(run({u"a.m3u"_s, u"  "_s, u"http://b/c.ts"_s}).addresses.size(), 2);
}

TEST(CommandLineTest, ToolkitOptionsAreLeftToQtBeforeJudging)
{
    // -platform and --style take a value, so the word after each must go too. -reverse takes none,
    // so the address behind it has to stay.
    const QStringList raw{u"ondril"_s, u"-platform"_s, u"offscreen"_s,      u"--style"_s,
                          u"Fusion"_s, u"-reverse"_s,  u"http://p/a.m3u"_s, u"--version"_s};
    EXPECT_EQ(CommandLine::withoutToolkitOptions(raw),
              (QStringList{u"ondril"_s, u"http://p/a.m3u"_s, u"--version"_s}));
    // The address in front of --version does not turn the action into Run.
    EXPECT_EQ(CommandLine::parse(CommandLine::withoutToolkitOptions(raw), u"/"_s).action, Action::Version);
    // Our own unknown options still count.
    EXPECT_EQ(
        CommandLine::parse(
            CommandLine::withoutToolkitOptions({u"ondril"_s, u"-platform"_s, u"xcb"_s, u"--kiosk"_s}), u"/"_s)
            .action,
        Action::Error);
}
