#pragma once

#include <string>
#include <vector>

// M3U playlists of the panel's live channels: the get.php answer (m3u_plus or plain m3u) and plain
// playlist files with chosen quirks (BOM, CRLF, commas in quoted attributes, #EXTGRP, entries without
// an address, invalid UTF-8, and more; the list is in Scenario::knownQuirks).
class M3uWriter
{
public:
    struct Channel
    {
        std::string id;
        std::string name;
        std::string epgId;
        std::string logo;
        std::string group;
    };

    // streamBase is the panel's address with its sub-path; the streams are under /live/user/password/.
    // guideUrls, when given, go into the header's x-tvg-url, comma-separated.
    static std::string getPhp(const std::vector<Channel>& channels, const std::string& streamBase,
                              const std::string& username, const std::string& password, bool plus,
                              const std::string& extension, const std::vector<std::string>& guideUrls = {});
    static std::string playlist(const std::vector<Channel>& channels, const std::string& streamBase,
                                const std::string& username, const std::string& password,
                                const std::vector<std::string>& quirks);
    static std::string segment(const std::string& text);
};
