/*
 * Turns the raw argument list into an action, a text to print and a list of address URLs.
 * `withoutToolkitOptions` only filters a list, so it can run before `parse`, which would refuse
 * Qt's own options as unknown. `parse` settles errors first, then help, then version, and only a
 * plain run gets its addresses, each made a URL by `addressOf`.
 */
#include "desktop/commandline.h"

#include <QCommandLineParser>
#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QString usage(const QString& program)
{
    return u"Usage: %1 [options] [address or playlist file ...]\n"
           u"Talvero Ondril, a player for Xtream Codes and M3U television subscriptions.\n\n"
           u"Options:\n"
           u"  -h, --help     Shows this help and exits.\n"
           u"  -v, --version  Shows the version and exits.\n\n"
           u"Arguments:\n"
           u"  address        An M3U playlist (a link or a local .m3u/.m3u8 file) opens the playlist\n"
           u"                 form filled in with it; any other stream address plays at once.\n"
           u"                 A running Talvero Ondril is asked to open it instead of starting a\n"
           u"                 second window.\n"_s.arg(program);
}

} // namespace

QStringList CommandLine::withoutToolkitOptions(const QStringList& arguments)
{
    // These take the next argument as their value, so both are dropped: "ondril -platform xcb
    // a.m3u" leaves "ondril a.m3u".
    static const QStringList withValue{
        u"platform"_s,     u"platformpluginpath"_s, u"platformtheme"_s, u"plugin"_s, u"qwindowgeometry"_s,
        u"qwindowtitle"_s, u"qwindowicon"_s,        u"display"_s,       u"name"_s,   u"style"_s,
        u"session"_s,      u"geometry"_s,           u"title"_s};
    static const QStringList alone{u"reverse"_s, u"nograb"_s, u"dograb"_s, u"sync"_s, u"widgetcount"_s};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The program's name stays whatever it looks like, since `parse` expects it first.
        if (i == 0 || !argument.startsWith(u'-')) {
            kept.append(argument);
            continue;
        }
        // One dash or two name the same option, so "--style=x" and "-style=x" are both dropped.
        const QString name = QStringView(argument).mid(argument.startsWith(u"--"_s) ? 2 : 1).toString();
        if (withValue.contains(name)) {
            // Skips the value as well; when the option comes last, the index just runs past the
            // end and the loop stops.
            ++i;
            continue;
        }
        if (alone.contains(name) || name.startsWith(u"qmljsdebugger="_s) || name.startsWith(u"style="_s))
            continue;
        kept.append(argument);
    }
    return kept;
}

QString CommandLine::addressOf(const QString& argument, const QString& workingFolder)
{
    const QUrl url(argument, QUrl::StrictMode);
    // Two letters at least, so a Windows drive ("C:\...") reads as a path.
    if (url.isValid() && url.scheme().size() > 1)
        return url.toString();
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument))).toString();
}

CommandLine CommandLine::parse(const QStringList& arguments, const QString& workingFolder)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    const QCommandLineOption version(QStringList{u"v"_s, u"version"_s});
    parser.addOption(help);
    parser.addOption(version);
    const QString program = arguments.isEmpty() ? u"ondril"_s : QDir(arguments.first()).dirName();
    CommandLine line;
    // `parse` reports a bad option through its result, where `process` would print and exit by
    // itself, so the caller decides what to do with the text.
    if (!parser.parse(arguments)) {
        line.action = Action::Error;
        line.text = parser.errorText() + u"\n\n"_s + usage(program);
        return line;
    }
    if (parser.isSet(help)) {
        line.action = Action::Help;
        line.text = usage(program);
        return line;
    }
    if (parser.isSet(version)) {
        line.action = Action::Version;
        line.text = u"Talvero Ondril %1\n"_s.arg(QStringLiteral(ONDRIL_VERSION));
        return line;
    }
    for (const QString& argument : parser.positionalArguments())
        if (!argument.trimmed().isEmpty())
            line.addresses.append(addressOf(argument.trimmed(), workingFolder));
    return line;
}
