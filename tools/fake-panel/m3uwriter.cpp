/*
 * Builds M3U text from a list of channels. One path gives the regular get.php answer, appended
 * directly to a string; the other gathers lines first, bending some entries by their position, and
 * joins them at the end, where line endings and the byte order mark are decided. Both share the
 * same attribute and stream address helpers.
 */
#include "m3uwriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Only the user name and password are percent-encoded; base, id and extension go in as given.
std::string streamUrl(const std::string& base, const std::string& username, const std::string& password,
                      const std::string& id, const std::string& extension)
{
    return base + "/live/" + M3uWriter::segment(username) + "/" + M3uWriter::segment(password) + "/" + id +
           "." + extension;
}

std::string attributes(const M3uWriter::Channel& c, bool withGroup)
{
    std::string out = "tvg-id=\"" + c.epgId + "\" tvg-name=\"" + c.name + "\" tvg-logo=\"" + c.logo + "\"";
    if (withGroup)
        out += " group-title=\"" + c.group + "\"";
    return out;
}

} // namespace

// Percent-encodes each byte outside the unreserved URL characters, so "a b/" becomes "a%20b%2F".
// The loop variable is unsigned because std::isalnum must not get a negative value and %02X has to
// print two digits.
std::string M3uWriter::segment(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::string M3uWriter::getPhp(const std::vector<Channel>& channels, const std::string& streamBase,
                              const std::string& username, const std::string& password, bool plus,
                              const std::string& extension, const std::vector<std::string>& guideUrls)
{
    std::string out = "#EXTM3U";
    // Puts the addresses into a single attribute: two of them give x-tvg-url="A, B", and an empty
    // list leaves the bare header.
    for (std::size_t i = 0; i < guideUrls.size(); ++i)
        out += (i == 0 ? " x-tvg-url=\"" : ", ") + guideUrls[i] + (i + 1 == guideUrls.size() ? "\"" : "");
    out += "\n";
    out.reserve(channels.size() * 260 + 16);
    for (const auto& c : channels) {
        out +=
            plus ? "#EXTINF:-1 " + attributes(c, true) + "," + c.name + "\n" : "#EXTINF:-1," + c.name + "\n";
        out += streamUrl(streamBase, username, password, c.id, extension) + "\n";
    }
    return out;
}

std::string M3uWriter::playlist(const std::vector<Channel>& channels, const std::string& streamBase,
                                const std::string& username, const std::string& password,
                                const std::vector<std::string>& quirks)
{
    // Quirks are looked up by exact name, and a name that is not tested here has no effect.
    const auto has = [&](const char* q) {
        return std::find(quirks.begin(), quirks.end(), q) != quirks.end();
    };
    std::vector<std::string> lines;
    if (!has("no_header"))
        lines.push_back(has("lowercase_header") ? "#extm3u x-tvg-url=\"\"" : "#EXTM3U x-tvg-url=\"\"");
    const std::size_t n = channels.size();
    for (std::size_t k = 0; k < n; ++k) {
        // A copy, so the quirks can alter the entry without touching the caller's list. Which
        // entries are hit depends on the zero-based index k, so the same input gives the same
        // file.
        Channel c = channels[k];
        if (has("comma_in_quotes") && k % 3 == 0) {
            c.group += ", More";
            c.logo += "?size=100,100";
        }
        // 0xFF and 0xFE never occur in UTF-8, and the closing 0xC3 starts a two-byte character
        // that is not finished.
        if (has("invalid_utf8") && k % 4 == 1)
            c.name += " \xFF\xFE caf\xC3";
        const bool extgrp = has("extgrp") && k % 2 == 0;
        const bool nameOnlyInTag = has("tvg_name_only") && k % 4 == 2;
        if (has("blank_lines") && k > 0)
            lines.emplace_back();
        lines.push_back("#EXTINF:-1 " + attributes(c, !extgrp) + "," +
                        (nameOnlyInTag ? std::string() : c.name));
        if (extgrp)
            lines.push_back("#EXTGRP:" + c.group);
        const bool lastEntry = k + 1 == n;
        // Hits entries 3, 8, 13 and so on, plus the last one, so the file then ends on an entry
        // with no address.
        if (has("no_url") && (k % 5 == 3 || lastEntry))
            continue;
        if (has("blank_lines"))
            lines.emplace_back();
        // Of entries 4, 10, 16, 22, every other one is rtmp (4, 16) and the rest udp. This test
        // comes first, so entry 40, which also fits the relative rule, gets the rtmp address.
        if (has("non_http") && k % 6 == 4)
            lines.push_back(k % 12 == 4 ? "rtmp://127.0.0.1:1935/live/" + c.id : "udp://@239.0.0.1:1234");
        else if (has("relative") && k % 7 == 5)
            lines.push_back("streams/" + c.id + ".m3u8");
        else
            lines.push_back(streamUrl(streamBase, username, password, c.id, "ts"));
    }
    const std::string newline = has("crlf") ? "\r\n" : "\n";
    std::string out = has("bom") ? "\xEF\xBB\xBF" : "";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || !has("no_final_newline"))
            out += newline;
    }
    return out;
}
