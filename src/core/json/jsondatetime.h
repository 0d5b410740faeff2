#pragma once

#include <QDateTime>
#include <optional>
#include <string_view>

// How loosely typed provider times become instants: epoch seconds or milliseconds, or ISO 8601 text
// (a time without a zone is UTC). Results are in local time.
namespace JsonDateTime {

// n <= 0 is absent; up to 10^11 counts as seconds, more as milliseconds; past 2100-01-01T00:00:00Z is absent.
std::optional<QDateTime> fromEpochSeconds(qint64 n);
// Trimmed text: empty or "0" absent, an integer literal as epoch, else ISO 8601 as described above.
std::optional<QDateTime> fromText(std::string_view utf8);
// Strict ISO 8601: date, optionally "T" and a time, a zone only after a time. No trimming or defaults.
std::optional<QDateTime> parseIso(std::string_view text);

} // namespace JsonDateTime
