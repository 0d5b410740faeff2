#pragma once

#include <QString>

// Ids the program makes for playlists and viewers: microseconds since the epoch in base 36
// (lower-case letters and digits), so they are safe inside file names.
namespace TimeId {

QString fromMicroseconds(qint64 microseconds);
// The current time; never the same id twice in one run, even within one microsecond.
QString next();

} // namespace TimeId
