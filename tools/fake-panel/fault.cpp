/*
 * Holds the rules of one scripted fault: fromJson builds it from a JSON object, matches tells
 * whether a request falls under it, and label and toJson describe it to people and clients.
 * Nothing here carries the fault out or counts down skip and times; they are only stored and
 * reported.
 */
#include "fault.h"

#include <algorithm>
#include <boost/json.hpp>
#include <cstdio>

namespace json = boost::json;

bool Fault::globMatch(std::string_view pattern, std::string_view text)
{
    // star is the place of the latest * in the pattern, and resume the text position where the
    // part after it was last tried. No recursion is needed, since only the latest * ever has to
    // take in more text.
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        // Tested before the plain comparison, so a * in the text cannot use up the pattern's * as
        // an ordinary character.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // Lets the * take one more character and tries again. For *.ts on a.t.ts, the try at
            // position 1 fails on the second dot, position 2 fails at once, and position 3 matches
            // to the end.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

namespace {

std::string seconds(double value)
{
    char text[32];
    // %g drops needless zeros: 2.5 gives "2.5 s" and 3 gives "3 s".
    std::snprintf(text, sizeof text, "%g s", value);
    return text;
}

} // namespace

bool Fault::matches(const std::string& requestAction, bool isApi, const std::string& requestPath) const
{
    // A set action limits the fault to API requests, with * standing for any action. Action and
    // path must both agree, and a fault with neither matches every request.
    if (!action.empty()) {
        if (!isApi)
            return false;
        if (action != "*" && action != requestAction)
            return false;
    }
    return path.empty() || globMatch(path, requestPath);
}

std::string Fault::label() const
{
    if (!name.empty())
        return name;
    std::string text;
    // The first effect found names the fault, so the order decides when several are set. A status
    // of 503 with a delay becomes "delay, status 503".
    if (drop)
        text = "drop";
    else if (status)
        text = "status " + std::to_string(*status);
    else if (html)
        text = "html";
    else if (body)
        text = "body";
    else if (stallAfterBytes)
        text = "stall after " + std::to_string(*stallAfterBytes) + " bytes";
    else if (truncateAfterBytes)
        text = "truncate after " + std::to_string(*truncateAfterBytes) + " bytes";
    else if (contentLength)
        text = "content length " + std::to_string(*contentLength);
    else if (dripBytesPerSecond)
        text = "drip " + std::to_string(*dripBytesPerSecond) + " B/s";
    else if (dropAfterSeconds)
        text = "drop after " + seconds(*dropAfterSeconds);
    else if (stallAfterSeconds)
        text = "stall after " + seconds(*stallAfterSeconds);
    else if (delayMs > 0)
        text = "delay";
    // A delay on its own is already named by the last branch above and must not be put in front
    // twice.
    if (delayMs > 0 && text != "delay")
        text = "delay, " + text;
    return text;
}

namespace {

bool readInt(const json::value& v, long long& out)
{
    if (v.is_int64()) {
        out = v.as_int64();
        return true;
    }
    if (v.is_uint64()) {
        out = static_cast<long long>(v.as_uint64());
        return true;
    }
    // Fractions are cut off towards zero, so 2.9 is read as 2.
    if (v.is_double()) {
        out = static_cast<long long>(v.as_double());
        return true;
    }
    return false;
}

bool readNumber(const json::value& v, double& out)
{
    // Doubles are taken first to keep their fraction; readInt would cut it off.
    if (v.is_double()) {
        out = v.as_double();
        return true;
    }
    long long i;
    if (readInt(v, i)) {
        out = static_cast<double>(i);
        return true;
    }
    return false;
}

} // namespace

std::optional<Fault> Fault::fromJson(const json::value& value, std::string& error)
{
    if (!value.is_object()) {
        error = "a fault must be an object";
        return std::nullopt;
    }
    Fault f;
    // A body may be any JSON value: text is kept as it is, anything else is stored in serialised
    // form. A drip rate below 1 is raised to 1.
    for (const auto& member : value.as_object()) {
        const std::string key(member.key());
        const json::value& v = member.value();
        long long i = 0;
        double d = 0;
        // The caller must pass error in empty, because these helpers and the check after each key
        // treat any text in it as a failure.
        auto needInt = [&]() {
            if (!readInt(v, i))
                error = "fault key " + key + " wants a number";
            return error.empty();
        };
        auto needBool = [&]() {
            if (!v.is_bool())
                error = "fault key " + key + " wants true or false";
            // The error test comes first because as_bool throws when the value is not a bool.
            return error.empty() && v.as_bool();
        };
        auto needText = [&]() -> std::string {
            if (!v.is_string()) {
                error = "fault key " + key + " wants a text";
                return {};
            }
            return std::string(v.as_string());
        };
        if (key == "name")
            f.name = needText();
        else if (key == "action")
            f.action = needText();
        else if (key == "path")
            f.path = needText();
        else if (key == "skip" && needInt())
            f.skip = static_cast<int>(i);
        else if (key == "times" && needInt())
            f.times = static_cast<int>(i);
        else if (key == "status" && needInt())
            f.status = static_cast<int>(i);
        else if (key == "html")
            f.html = needBool();
        else if (key == "body")
            f.body = v.is_string() ? std::string(v.as_string()) : json::serialize(v);
        else if (key == "content_type")
            f.contentType = needText();
        else if (key == "delay_ms" && needInt())
            f.delayMs = static_cast<long>(i);
        else if (key == "drop")
            f.drop = needBool();
        else if (key == "reset")
            f.reset = needBool();
        else if (key == "stall_after_bytes" && needInt())
            f.stallAfterBytes = i;
        else if (key == "truncate_after_bytes" && needInt())
            f.truncateAfterBytes = i;
        else if (key == "content_length" && needInt())
            f.contentLength = i;
        else if (key == "drip_bytes_per_s" && needInt())
            f.dripBytesPerSecond = std::max(1LL, i);
        else if (key == "drop_after_s") {
            if (readNumber(v, d))
                f.dropAfterSeconds = d;
            else
                error = "fault key drop_after_s wants a number";
        } else if (key == "stall_after_s") {
            if (readNumber(v, d))
                f.stallAfterSeconds = d;
            else
                error = "fault key stall_after_s wants a number";
        } else if (error.empty()) {
            // A number key with a bad value also falls through to this last branch, where the test
            // for an empty error keeps the more exact message.
            error = "unknown fault key " + key;
        }
        if (!error.empty())
            return std::nullopt;
    }
    // Done after the loop so that key order does not matter: reset wins even over "drop": false.
    if (f.reset)
        f.drop = true;
    return f;
}

json::object Fault::toJson() const
{
    json::object o;
    // An unnamed fault is listed under its derived label, and posting that output back would make
    // the label its fixed name.
    o["name"] = label();
    if (!action.empty())
        o["action"] = action;
    if (!path.empty())
        o["path"] = path;
    o["skip"] = skip;
    o["times"] = times;
    if (status)
        o["status"] = *status;
    if (html)
        o["html"] = true;
    if (body)
        o["body"] = *body;
    if (delayMs)
        o["delay_ms"] = delayMs;
    if (drop)
        o["drop"] = true;
    if (reset)
        o["reset"] = true;
    // Tested for presence, not value, so a limit of 0 bytes is still listed, whereas a delay of 0
    // is left out.
    if (stallAfterBytes)
        o["stall_after_bytes"] = *stallAfterBytes;
    if (truncateAfterBytes)
        o["truncate_after_bytes"] = *truncateAfterBytes;
    if (contentLength)
        o["content_length"] = *contentLength;
    if (dripBytesPerSecond)
        o["drip_bytes_per_s"] = *dripBytesPerSecond;
    if (dropAfterSeconds)
        o["drop_after_s"] = *dropAfterSeconds;
    if (stallAfterSeconds)
        o["stall_after_s"] = *stallAfterSeconds;
    return o;
}
