#pragma once

#include <optional>
#include <string>

// The panel's command line: --port, --scenario, --cache, --log, --https, --seed, --verbose.
struct CommandLine
{
    std::string host = "127.0.0.1";
    int port = 0;
    std::string scenarioFile;
    std::string cacheDir;
    std::string logFile;
    bool https = false;
    std::optional<unsigned long long> seed;
    bool verbose = false;
    bool help = false;

    // False with the reason in error.
    static bool parse(int argc, char** argv, CommandLine& out, std::string& error);
    static const char* usage();
};
