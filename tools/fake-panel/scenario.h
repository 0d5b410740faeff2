#pragma once

#include "account.h"
#include "fault.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything a run of the panel is told in its scenario file (JSON). Every key is optional; the
// defaults make a small, healthy panel with one account demo/demo. Keys: tools/fake-panel/README.md.
struct Scenario
{
    struct Sizes
    {
        int live = 120;
        int vod = 80;
        int series = 30;
        int liveCategories = 12;
        int vodCategories = 8;
        int seriesCategories = 6;
    };
    struct Media
    {
        int liveLoopSeconds = 8;
        int filmSeconds = 60;
        int episodeSeconds = 45;
        int width = 426;
        int height = 240;
    };
    struct Playlist
    {
        std::string path;
        std::string file;
        int channels = 20;
        std::vector<std::string> quirks;
    };
    struct StaticDir
    {
        std::string prefix;
        std::string dir;
    };
    // Requests whose path matches (a fault-style pattern) are refused with 403 unless every header
    // named is sent with exactly that value (names in any case).
    struct RequiredHeaders
    {
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;
    };

    std::uint64_t seed = 1;
    std::string subPath;
    std::vector<Account> accounts{Account{}};
    Sizes sizes;
    Media media;
    std::string recordedDir;
    bool recordedSignIn = false;
    bool gzip = false;
    bool chunked = false;
    bool https = false;
    bool unicodeEscaped = true;
    // Above 0, every picture's caption is one of this many per kind (by id), so a huge catalogue
    // needs few pictures made while each address stays its own and clients still fetch each one.
    int imageVariety = 0;
    std::string apiContentType = "application/json";
    std::string episodesForm = "mixed";
    std::vector<Playlist> playlists;
    std::vector<StaticDir> staticDirs;
    std::vector<Fault> faults;
    std::vector<RequiredHeaders> requiredHeaders;
    // The zone the panel's clock runs in (server_info, guide times, catch-up starts); the process's own when empty.
    std::string timezone;

    // Reads the scenario text; false with the reason in error.
    static bool parse(const std::string& text, Scenario& out, std::string& error);
    static const std::vector<std::string>& knownQuirks();
};
