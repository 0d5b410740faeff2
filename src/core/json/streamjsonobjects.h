#pragma once

#include "core/result.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <simdjson.h>

class QIODevice;

// Reads a gzip file of one large JSON document (a listing: an array of entries or an object keyed by
// ids) lazily, chunk by chunk, and hands each top-level element that decodes to an object to
// `consumer`. The object lives only during the call. The consumer answers false to stop reading at
// once. Elements that are not valid JSON or not objects are skipped; an unfinished last element is
// dropped without an error. Yields to the event loop between chunks. `progress`, when given, hears
// after each chunk how many bytes of the file have been read and how big it is.
//
// Errors: the format error (see isNotJsonListing) when no top-level "[" or "{" was seen; malformed
// UTF-8 or gzip data as Failures::badResponse; a read error as Failures::storage. Memory stays within
// the largest element plus one chunk.
using StreamProgress = std::function<void(qint64 fileBytesRead, qint64 fileBytes)>;
inline constexpr qsizetype streamChunkBytes = 128 * 1024;
QCoro::Task<Result<void>> streamJsonObjects(QString gzipFilePath,
                                            std::function<bool(simdjson::dom::object)> consumer,
                                            qsizetype chunkBytes = streamChunkBytes, StreamProgress progress = {});

// The same reading from an open device of gzip data, all on the calling thread: no pool thread and no
// event loop, for callers that want the objects at once and can wait (the fuzzer drives it per input).
// A device that cannot be read fails as damaged data unless it is a file.
Result<void> readJsonObjects(QIODevice& gzipped, std::function<bool(simdjson::dom::object)> consumer,
                             qsizetype chunkBytes = streamChunkBytes);

namespace StreamJson {

// The cause of the format error.
QString formatErrorText();

// Whether a failure of streamJsonObjects means the file holds no JSON array or object at all (the
// file is useless and can go), as opposed to a damaged or unreadable one.
bool isNotJsonListing(const Failure& failure);

} // namespace StreamJson
