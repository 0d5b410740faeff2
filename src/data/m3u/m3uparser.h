#pragma once

#include "data/m3u/m3uplaylist.h"

#include <QByteArrayView>
#include <QStringView>

// Reads extended M3U text into channels and groups. Pure and total: lines it cannot use are counted
// or skipped, never reported as errors. Scans the UTF-8 bytes once; only what becomes a record is
// decoded (malformed sequences become replacement characters) and copied.
namespace M3uParser {

M3uPlaylist parse(QByteArrayView utf8);
M3uPlaylist parse(QStringView text);
// Whether the first non-blank line is the "#EXTM3U" header (any case, after a byte-order mark).
bool looksLikeM3u(QByteArrayView utf8);
bool looksLikeM3u(QStringView text);

} // namespace M3uParser
