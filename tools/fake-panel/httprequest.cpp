/*
 * Turns the text of a request head into an HttpRequest and answers lookups on it. parseHead()
 * fills the request line parts, segments, query and headers, and leaves the body to its caller.
 * Splitting comes before decoding, so an encoded "/", "&" or "=" stays inside its value. Header
 * names are lowered both when stored and when looked up, which makes header() ignore case.
 */
#include "httprequest.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string HttpRequest::percentDecode(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Needs two characters after the percent sign: "%2F" gives "/", while "%zz" or a final
        // "%2" is kept as written.
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += (plusIsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

std::string HttpRequest::header(std::string_view name) const
{
    const std::string wanted = lower(name);
    for (const auto& [key, value] : headers)
        if (key == wanted)
            return value;
    // A missing header and an empty one look the same here; param() does tell them apart.
    return {};
}

std::optional<std::string> HttpRequest::param(std::string_view name) const
{
    for (const auto& [key, value] : query)
        if (key == name)
            return value;
    return std::nullopt;
}

bool HttpRequest::wantsClose() const
{
    const std::string connection = lower(header("connection"));
    // HTTP/1.0 closes unless asked to keep the connection, later versions keep it unless asked to
    // close.
    if (http10)
        return connection.find("keep-alive") == std::string::npos;
    return connection.find("close") != std::string::npos;
}

// Segments, query and headers are appended, so out must be a fresh object; after false it may be
// partly filled.
bool HttpRequest::parseHead(std::string_view head, HttpRequest& out)
{
    const auto lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    const auto lastSpace = requestLine.rfind(' ');
    // Two separate spaces are required. The target is all that lies between the first and the
    // last, so it may hold spaces itself.
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace)
        return false;
    out.method = std::string(requestLine.substr(0, firstSpace));
    out.target = std::string(requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1));
    const std::string_view version = requestLine.substr(lastSpace + 1);
    if (version.substr(0, 5) != "HTTP/")
        return false;
    out.http10 = version == "HTTP/1.0";

    std::string_view target = out.target;
    if (const auto scheme = target.find("://"); scheme != std::string_view::npos && target.front() != '/') {
        const auto slash = target.find('/', scheme + 3);
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    const auto question = target.find('?');
    out.path = std::string(target.substr(0, question));
    if (out.path.empty() || out.path.front() != '/')
        return false;
    std::size_t start = 1;
    // With <= a trailing slash yields a last, empty segment: "/a/" gives "a" and "", and "/" gives
    // a single empty one.
    while (start <= out.path.size()) {
        const auto slash = out.path.find('/', start);
        const auto end = slash == std::string::npos ? out.path.size() : slash;
        out.segments.push_back(percentDecode(std::string_view(out.path).substr(start, end - start), false));
        start = end + 1;
    }
    if (question != std::string_view::npos) {
        std::string_view query = target.substr(question + 1);
        while (!query.empty()) {
            const auto amp = query.find('&');
            const std::string_view pair = query.substr(0, amp);
            // Doubled "&" adds no entry. A name without "=" gets an empty value, and only the
            // first "=" splits, so "a=b=c" gives "b=c".
            if (!pair.empty()) {
                const auto eq = pair.find('=');
                out.query.emplace_back(
                    percentDecode(pair.substr(0, eq), true),
                    eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1), true));
            }
            if (amp == std::string_view::npos)
                break;
            query.remove_prefix(amp + 1);
        }
    }

    std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
    while (!rest.empty()) {
        const auto end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        const auto colon = line.find(':');
        // Only the first colon splits, so a value such as "localhost:8080" stays whole; a line
        // without a colon is ignored.
        if (colon != std::string_view::npos)
            out.headers.emplace_back(lower(trim(line.substr(0, colon))),
                                     std::string(trim(line.substr(colon + 1))));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 2);
    }
    return true;
}
