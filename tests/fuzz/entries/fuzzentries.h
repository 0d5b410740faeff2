#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The fuzzed entry points, one per reader. libFuzzer executables (clang) and the replay test (the
// usual compiler) call the same functions, so a kept input fails the normal test run the way it
// failed under the fuzzer. Each entry feeds the bytes to its reader and checks what must hold for any
// input (results agree across chunkings, compact forms read back to the same record, ...).
namespace FuzzEntries {

using Bytes = std::span<const std::uint8_t>;

struct Target
{
    std::string_view name;
    void (*run)(Bytes input);
};

std::span<const Target> targets();
const Target* find(std::string_view name);

// A broken check ends in the handler; the default prints the reason and aborts (what libFuzzer
// reports as a crash). The replay test installs one that throws, to name the input and go on.
using FailureHandler = void (*)(const std::string& reason);
void setFailureHandler(FailureHandler handler);
[[noreturn]] void fail(const std::string& reason);

void m3u(Bytes input);
void jsonSplitter(Bytes input);
void jsonStream(Bytes input);
void jsonRecords(Bytes input);
void serverUrl(Bytes input);
void titleTags(Bytes input);
void gzip(Bytes input);
void xmltv(Bytes input);

} // namespace FuzzEntries

#define FUZZ_CHECK(condition, reason)                                                                     \
    do {                                                                                                  \
        if (!(condition))                                                                                 \
            ::FuzzEntries::fail(std::string(__FILE__ ":") + std::to_string(__LINE__) + ": " + (reason)); \
    } while (false)
