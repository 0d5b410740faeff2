#pragma once

#include "data/m3u/m3uplaylist.h"

#include <QStringView>

// Reads extended M3U text into channels and groups. Pure and total: lines it cannot use are counted
// or skipped, never reported as errors. Scans the text once; only what becomes a record is copied.
namespace M3uParser {

M3uPlaylist parse(QStringView text);
// Whether the first non-blank line is the "#EXTM3U" header (any case, after a byte-order mark).
bool looksLikeM3u(QStringView text);

} // namespace M3uParser
