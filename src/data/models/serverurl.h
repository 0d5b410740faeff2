#pragma once

#include "data/models/parsedserver.h"

// Reads the many shapes of a typed panel address (bare host, host:port, full link, a pasted API or
// playlist link with credentials) into one base address, and shows a base address briefly.
namespace ServerUrl {

// Absent when the text is not an http or https address with a host.
std::optional<ParsedServer> parse(const QString& text);
// Host, ":" port unless it is the scheme's default, then the path. No scheme, query or fragment.
QString describe(const QUrl& url);

} // namespace ServerUrl
