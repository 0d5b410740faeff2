/*
 * Implements two commands that run the program's text parsers on command-line arguments and print
 * the outcome as JSON, without opening a file. One splits a server address into its parts, the
 * other shows what is recognised in each given title. Both check the argument count first.
 */
#include "commands.h"
#include "output.h"

#include "core/log.h"
#include "data/models/channelnaming.h"
#include "data/models/serverurl.h"
#include "data/models/titletags.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

using namespace Qt::StringLiterals;

namespace {

// The switch has no default label, so compilers can warn when a new enumerator lacks a name. The
// final return covers values outside the enumeration.
QString qualityName(ChannelQuality quality)
{
    switch (quality) {
    case ChannelQuality::unknown: return u"unknown"_s;
    case ChannelQuality::sd: return u"sd"_s;
    case ChannelQuality::hd: return u"hd"_s;
    case ChannelQuality::fullHd: return u"fullHd"_s;
    case ChannelQuality::ultraHd: return u"ultraHd"_s;
    }
    return u"unknown"_s;
}

} // namespace

int Commands::serverUrl(const QStringList& arguments)
{
    if (arguments.size() != 1)
        return Output::usage(u"server-url takes one text"_s);
    // An empty result means the text could not be parsed. It becomes a badResponse failure
    // carrying both a readable message and a message key.
    const std::optional<ParsedServer> parsed = ServerUrl::parse(arguments.first());
    if (!parsed)
        return Output::error(Failure(FailureKind::badResponse, u"That server address could not be understood."_s,
                                     u"login.serverUnreadable"_s));
    boost::json::object answer;
    answer["baseUrl"] = Output::text(parsed->baseUrl.toString());
    answer["username"] = Output::text(parsed->username);
    // Output like this ends up in support requests: the password is only said to be there.
    answer["password"] = parsed->password ? Output::text(QString::fromUtf16(Logger::mask)) : nullptr;
    answer["hasCredentials"] = parsed->hasCredentials();
    answer["describe"] = Output::text(ServerUrl::describe(parsed->baseUrl));
    Output::print(answer);
    return 0;
}

// Answers with one array entry per title, in argument order, even when only one title is given.
int Commands::titleTags(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return Output::usage(u"title-tags takes at least one title"_s);
    boost::json::array answer;
    for (const QString& title : arguments) {
        const TitleTags tags = TitleTags::of(title);
        boost::json::object entry;
        entry["title"] = Output::text(title);
        entry["prefix"] = Output::text(tags.prefix);
        // Both branches are wrapped in a JSON value because a number and nullptr share no common
        // type for the conditional operator.
        entry["year"] = tags.year ? boost::json::value(*tags.year) : boost::json::value(nullptr);
        entry["fourK"] = tags.fourK;
        // Quality comes from ChannelNaming and is worked out on the full title, independently of
        // the TitleTags result. Nothing here reconciles it with fourK.
        entry["quality"] = Output::text(qualityName(ChannelNaming::qualityOf(title)));
        answer.push_back(std::move(entry));
    }
    Output::print(answer);
    return 0;
}
