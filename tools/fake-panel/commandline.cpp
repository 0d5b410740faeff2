/*
 * Reads the options in one pass from left to right and stores each value in the caller's
 * CommandLine straight away. A repeated option therefore overwrites the earlier one, and a parse
 * that returns false may leave some fields already changed. An argument that is not a known option
 * ends the pass with an error.
 */
#include "commandline.h"

#include <cstdlib>
#include <string_view>

const char* CommandLine::usage()
{
    return "usage: fake-panel [--port N] [--scenario FILE] [--cache DIR] [--log FILE] [--https] [--seed N]\n"
           "                  [--verbose]\n"
           "A stand-in for a provider's Xtream panel and M3U host on 127.0.0.1. Prints one JSON line with "
           "its\n"
           "address when ready; stops on SIGTERM or Ctrl-C. Scenario keys: tools/fake-panel/README.md.\n"
           "  --port N         port to listen on; 0 (the default) picks a free one\n"
           "  --scenario FILE  JSON scenario (accounts, sizes, faults, playlists, ...)\n"
           "  --cache DIR      where generated media and images are kept\n"
           "  --log FILE       also write the request log there, one JSON line per request\n"
           "  --https          serve https with a fresh self-signed certificate\n"
           "  --seed N         seed of the generated catalogue (overrides the scenario)\n"
           "  --verbose        print each request on stderr\n";
}

bool CommandLine::parse(int argc, char** argv, CommandLine& out, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Moves i on to the value, so the loop's own step then passes it. With --port 8080 at i =
        // 1, this returns argv[2] and the loop goes on at 3. The next argument is taken as the
        // value even when it starts with dashes.
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                error = std::string(arg) + " wants a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option later in the line still makes parse
            // return false.
            out.help = true;
        } else if (arg == "--port") {
            const char* v = value();
            if (!v)
                return false;
            char* end = nullptr;
            const long port = std::strtol(v, &end, 10);
            // A character left at end means trailing text, as in 80x. Numbers too large for long
            // are clamped by strtol and fail the range test.
            if (*end || port < 0 || port > 65535) {
                error = "--port wants a number from 0 to 65535";
                return false;
            }
            out.port = static_cast<int>(port);
        } else if (arg == "--host") {
            const char* v = value();
            if (!v)
                return false;
            out.host = v;
            if (out.host.rfind("127.", 0) != 0) {
                error = "the panel only listens on loopback addresses (127.x.x.x)";
                return false;
            }
        } else if (arg == "--scenario" || arg == "--cache" || arg == "--log") {
            const char* v = value();
            if (!v)
                return false;
            (arg == "--scenario" ? out.scenarioFile : arg == "--cache" ? out.cacheDir : out.logFile) = v;
        } else if (arg == "--seed") {
            const char* v = value();
            if (!v)
                return false;
            out.seed = std::strtoull(v, nullptr, 10);
        } else if (arg == "--https") {
            out.https = true;
        } else if (arg == "--verbose") {
            out.verbose = true;
        } else {
            error = "unknown option " + std::string(arg);
            return false;
        }
    }
    return true;
}
