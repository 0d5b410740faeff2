#pragma once

#include <cstdint>
#include <string>

// Time as the panel uses it: milliseconds since the panel started (request log, stream pacing) and
// wall-clock texts in the local time zone, the way real panels write dates.
namespace panelclock {

std::int64_t sinceStartMs();
std::int64_t epochSeconds();
std::int64_t epochMs();
// "YYYY-MM-DD HH:MM:SS" in local time.
std::string localDateTime(std::int64_t epochSeconds);
// Start of the local day holding the instant.
std::int64_t localMidnight(std::int64_t epochSeconds);
// The zone's name for server_info ("Europe/London"), "UTC" when it cannot be told.
std::string zoneName();

} // namespace panelclock
