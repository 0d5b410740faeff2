#pragma once

#include <QByteArrayView>
#include <QString>

class QFile;

// The file steps every store write is made of: write a temporary file, push it to the disk, rename
// it over the target. Each throws std::runtime_error with the system's reason.
namespace StoreFiles {

// Replaces `path` with exactly `bytes`, flushed to the disk before the caller renames it.
void writeSynced(const QString& path, QByteArrayView bytes);
// Pushes an open file's data to the disk (fsync, or _commit on Windows).
void syncToDisk(QFile& file);
// Pushes a closed file's data to the disk.
void syncToDisk(const QString& path);
// Renames `from` over `to` in one step, replacing an existing `to`; then syncs the folder so the
// new name survives a power cut (best effort).
void replace(const QString& from, const QString& to);
[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason);

} // namespace StoreFiles
