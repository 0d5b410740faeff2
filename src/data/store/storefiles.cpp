/*
 * Writes files so that they survive a crash: bytes go to a file and are flushed to the disk, and a
 * rename then puts that file in its final place. A caller runs writeSynced, or syncToDisk on a
 * file written elsewhere, before replace, since a rename ahead of the flush could leave the target
 * name on incomplete data. Failures become exceptions through fail.
 */
#include "data/store/storefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace StoreFiles {

namespace {

std::filesystem::path toPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

void syncFolder([[maybe_unused]] const QString& folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

} // namespace

void fail(const QString& what, const QString& path, const QString& reason)
{
    throw std::runtime_error((what + u' ' + QDir::toNativeSeparators(path) + u": "_s + reason).toStdString());
}

void syncToDisk(QFile& file)
{
    // Empties QFile's own buffer into the system first, because the sync below covers only what
    // the system has already received.
    if (!file.flush())
        fail(u"Could not write"_s, file.fileName(), file.errorString());
#ifdef Q_OS_WIN
    const int rc = ::_commit(file.handle());
#else
    const int rc = ::fsync(file.handle());
#endif
    if (rc != 0)
        fail(u"Could not flush to disk"_s, file.fileName(), QString::fromLocal8Bit(std::strerror(errno)));
}

void syncToDisk(const QString& path)
{
    QFile file(path);
    // ExistingOnly makes a missing path an error instead of creating an empty file, and _commit on
    // Windows needs a handle with write access.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        fail(u"Could not open"_s, path, file.errorString());
    syncToDisk(file);
}

void writeSynced(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(u"Could not create"_s, path, file.errorString());
    if (file.write(bytes.data(), bytes.size()) != bytes.size())
        fail(u"Could not write"_s, path, file.errorString());
    syncToDisk(file);
    file.close();
}

void replace(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(toPath(from), toPath(to), error);
    if (error)
        fail(u"Could not move into place"_s, to, QString::fromStdString(error.message()));
    // The rename changes the folder's entry, not the file's data, so the folder needs its own
    // sync.
    syncFolder(QFileInfo(to).path());
}

} // namespace StoreFiles
