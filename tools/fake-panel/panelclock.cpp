/*
 * Reads the clocks and the time zone. Durations come from the steady clock and dates from the
 * system clock, so a change of the wall clock does not disturb elapsed times.
 */
#include "panelclock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace panelclock {

namespace {
// Set as the program loads, not when a Panel is made.
const auto started = std::chrono::steady_clock::now();
}

std::int64_t sinceStartMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
        .count();
}

std::int64_t epochSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t epochMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string localDateTime(std::int64_t epochSeconds)
{
    const std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm parts{};
    // The _r form writes into our own struct, so threads do not share a buffer.
    localtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::int64_t localMidnight(std::int64_t epochSeconds)
{
    const std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm parts{};
    localtime_r(&t, &parts);
    parts.tm_hour = 0;
    parts.tm_min = 0;
    parts.tm_sec = 0;
    // Lets mktime work out summer time for midnight itself; on a changeover day the flag of the
    // given instant could be an hour off.
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts));
}

std::string zoneName()
{
    // A leading colon is allowed in TZ: ":Europe/London" gives "Europe/London".
    if (const char* tz = std::getenv("TZ"); tz && *tz)
        return *tz == ':' ? tz + 1 : tz;
    std::ifstream file("/etc/timezone");
    std::string name;
    if (file && std::getline(file, name) && !name.empty())
        return name;
    char target[256];
    // readlink adds no terminating zero, so the text is cut by n.
    const ssize_t n = readlink("/etc/localtime", target, sizeof target - 1);
    if (n > 0) {
        const std::string link(target, static_cast<std::size_t>(n));
        const auto at = link.find("zoneinfo/");
        if (at != std::string::npos)
            return link.substr(at + 9);
    }
    return "UTC";
}

} // namespace panelclock
