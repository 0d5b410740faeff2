#pragma once

#include <QStringList>

// The tool's subcommands. Each takes the arguments after its name and answers the exit code: 0 on
// success, 1 on a failure (printed as an error object).
namespace Commands {

int parseM3u(const QStringList& arguments);
int parseListing(const QStringList& arguments);
int parseXmltv(const QStringList& arguments);
int serverUrl(const QStringList& arguments);
int titleTags(const QStringList& arguments);
int connect(const QStringList& arguments);

} // namespace Commands
