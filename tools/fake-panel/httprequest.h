#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One parsed HTTP request: the raw path for matching and logging, its decoded segments (a password
// holding "/" stays one segment), the decoded query in order, headers with lower-case names.
struct HttpRequest
{
    std::string method;
    std::string target;
    std::string path;
    std::vector<std::string> segments;
    std::vector<std::pair<std::string, std::string>> query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool http10 = false;

    std::string header(std::string_view name) const;
    std::optional<std::string> param(std::string_view name) const;
    bool wantsClose() const;

    // Parses the head (request line and headers, without the blank line); false when malformed.
    static bool parseHead(std::string_view head, HttpRequest& out);
    static std::string percentDecode(std::string_view text, bool plusIsSpace);
};
