#pragma once

#include "core/result.h"
#include "data/xmltv/xmltvreader.h"

#include <QCoroTask>
#include <QString>

// A guide file on disk into a reader, gzip-compressed or plain as its first bytes say (never its
// name). A file that cannot be opened is the storage failure; bad gzip data or a malformed guide
// the bad-response failure, with the reader's or inflater's explanation as the cause.
namespace XmltvFile {

// Reads straight through; for tools and benchmarks.
Result<void> read(const QString& path, XmltvReader& reader);
// Yields to the event loop between chunks, so the window keeps drawing while a big guide is read.
QCoro::Task<Result<void>> readYielding(QString path, XmltvReader* reader);

} // namespace XmltvFile
