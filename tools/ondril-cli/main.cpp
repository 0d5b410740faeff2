/*
 * Picks a subcommand by the first argument and returns its exit code; a missing or unknown name
 * prints the usage instead.
 */
#include "commands.h"
#include "core/localzone.h"
#include "heap/hugepageheap.h"
#include "output.h"

#include <QCoreApplication>
#include <clocale>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

// ondril-cli: the core without a window, for support and for load benchmarks.
int main(int argc, char** argv)
{
    restartWithHugePageHeap(argv);
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    // Must follow the QCoreApplication constructor, which on Unix sets the locale from the
    // environment; set earlier, this would be undone, and C functions could again write 1.5 as
    // 1,5.
    std::setlocale(LC_NUMERIC, "C");
    // The first entry is the program's own name.
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return Output::usage(u"no command given"_s);
    const QString command = arguments.takeFirst();
    const std::map<QString, std::function<int(const QStringList&)>> commands{
        {u"parse-m3u"_s, Commands::parseM3u},   {u"parse-listing"_s, Commands::parseListing},
        {u"server-url"_s, Commands::serverUrl}, {u"title-tags"_s, Commands::titleTags},
        {u"connect"_s, Commands::connect},
        {u"parse-xmltv"_s, Commands::parseXmltv},
    };
    const auto found = commands.find(command);
    if (found == commands.end())
        return Output::usage(u"unknown command: "_s + command);
    return found->second(arguments);
}
