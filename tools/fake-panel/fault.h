#pragma once

#include <boost/json/fwd.hpp>
#include <optional>
#include <string>

// One misbehaviour rule: which requests it hits (API action and/or path pattern, how many times) and
// what it does to them (status, HTML page, delay, dropped or stalled or truncated or slow bodies,
// cut or frozen live streams). The rule's JSON keys are listed in tools/fake-panel/README.md.
struct Fault
{
    std::string name;
    std::string action;
    std::string path;
    int skip = 0;
    int times = -1;

    std::optional<int> status;
    bool html = false;
    std::optional<std::string> body;
    std::string contentType;
    long delayMs = 0;
    bool drop = false;
    bool reset = false;
    std::optional<long long> stallAfterBytes;
    std::optional<long long> truncateAfterBytes;
    std::optional<long long> contentLength;
    std::optional<long long> dripBytesPerSecond;
    std::optional<double> dropAfterSeconds;
    std::optional<double> stallAfterSeconds;

    // True when the rule answers on its own, without the real handler.
    bool replacesAnswer() const { return drop || status.has_value() || html || body.has_value(); }
    bool touchesBody() const
    {
        return stallAfterBytes || truncateAfterBytes || contentLength || dripBytesPerSecond ||
               dropAfterSeconds || stallAfterSeconds;
    }
    bool matches(const std::string& requestAction, bool isApi, const std::string& requestPath) const;
    std::string label() const;

    static std::optional<Fault> fromJson(const boost::json::value& value, std::string& error);
    boost::json::object toJson() const;
    // "*" matches any run of characters, "/" included.
    static bool globMatch(std::string_view pattern, std::string_view text);
};
