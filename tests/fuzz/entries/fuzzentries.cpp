/*
 * Maps target names to entry functions and gives all checks one way to fail: FUZZ_CHECK builds the
 * reason and calls fail, where an installed handler goes first and may leave by throwing.
 */
#include "fuzzentries.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace FuzzEntries {

namespace {

FailureHandler handler = nullptr;

constexpr std::array<Target, 8> all = {{
    {"m3u", m3u},
    {"json_splitter", jsonSplitter},
    {"json_stream", jsonStream},
    {"json_records", jsonRecords},
    {"server_url", serverUrl},
    {"title_tags", titleTags},
    {"gzip", gzip},
    {"xmltv", xmltv},
}};

} // namespace

std::span<const Target> targets()
{
    return all;
}

const Target* find(std::string_view name)
{
    for (const Target& target : all) {
        if (target.name == name)
            return &target;
    }
    return nullptr;
}

void setFailureHandler(FailureHandler newHandler)
{
    handler = newHandler;
}

void fail(const std::string& reason)
{
    if (handler)
        handler(reason);
    // Reached without a handler or when the handler returns; abort keeps the noreturn promise.
    std::fprintf(stderr, "fuzz check failed: %s\n", reason.c_str());
    std::abort();
}

} // namespace FuzzEntries
