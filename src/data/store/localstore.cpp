/*
 * Stores named JSON values as gzip files in one folder. Names are turned into stems and then into
 * paths, so each operation on a name meets the same file. Writers fill a temporary file, sync it
 * and then replace the target, and write and writeCompact first take a turn for their path. Errors
 * are thrown inside the operations and turned into a Result, or logged, at their edge.
 */
#include "data/store/localstore.h"

#include "core/errortext.h"
#include "core/gzip.h"
#include "core/log.h"
#include "data/store/legacydata.h"
#include "data/store/storefiles.h"
#include "data/store/writeturns.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <boost/json/serialize.hpp>
#include <boost/json/serializer.hpp>
#include <chrono>
#include <simdjson.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

// Shared by all copies of a handle, so that writes started through different copies still queue
// behind each other.
struct LocalStore::State
{
    QString directory;
    std::shared_ptr<WriteTurns> turns = std::make_shared<WriteTurns>();
};

namespace {

const QString documentSuffix = u".json"_s;
const QString cacheSuffix = u".jsonz"_s;
const QString writingSuffix = u".writing"_s;
// How many list items writeCompact encodes between two turns of the event loop.
constexpr int itemsPerSlice = 2000;
// How much encoded text writeCompact gathers before it hands it to the compressor.
constexpr qsizetype batchBytes = 64 * 1024;

// Handed to Result::guard as the function that makes a Failure from an error text and its stack.
Failure storageFailure(const QString& error, const StackTrace& stack)
{
    return Failures::storage(error, stack);
}

void logError(const QString& tag, const QString& error)
{
    log().error(tag, error, StackTrace::current(2));
}

// Deletes the leftovers of writes a crash interrupted. Errors are ignored: a stale file is only
// clutter, and the next write of its name replaces it anyway.
void sweepTempFiles(const QString& directory)
{
    // Covers both kinds of leftover, such as "a.json.writing" and "a.jsonz.writing". Hidden files
    // are listed because a stem may begin with a dot.
    const QFileInfoList files = QDir(directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (file.fileName().endsWith(writingSuffix))
            QFile::remove(file.filePath());
    }
}

// A source that ends at once, which makes writeCompact write "[]".
LocalStore::ItemSource noItems()
{
    return [] { return std::optional<boost::json::value>(); };
}

} // namespace

LocalStore::LocalStore(std::shared_ptr<State> state) : m_state(std::move(state)) {}

QString LocalStore::defaultDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(u"data"_s);
}

QString LocalStore::legacyDirectoryFor(const QString& directory)
{
    // Cleaning drops a trailing slash, which would otherwise leave the last segment empty. For
    // example, "/share/New/data/" gives the parents "/share/New" and "/share", and so
    // "/share/Ondril/data".
    const QString clean = QDir::cleanPath(directory);
    const QString appData = QFileInfo(clean).path();
    const QString appDataParent = QFileInfo(appData).path();
    return QDir(QDir(appDataParent).filePath(u"Ondril"_s)).filePath(QFileInfo(clean).fileName());
}

QString LocalStore::stemOf(const QString& name)
{
    // Replaces one UTF-16 unit at a time, so the length stays the same: "Kids & Co" becomes
    // "Kids___Co". Slashes are replaced too, so a name cannot add a path segment. Cleaning a stem
    // again changes nothing.
    QString stem = name;
    for (QChar& c : stem) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                          u == u'.' || u == u'_' || u == u'-';
        if (!kept)
            c = u'_';
    }
    return stem;
}

QCoro::Task<Result<LocalStore>> LocalStore::open(std::optional<QString> directory,
                                                 std::optional<QString> legacyDirectory)
{
    return Result<LocalStore>::guard(
        [directory, legacyDirectory]() -> QCoro::Task<LocalStore> {
            QString folder = directory.value_or(defaultDirectory());
            // An empty path must stop here, because QDir would take it for the current directory.
            if (folder.isEmpty())
                throw std::runtime_error("The platform gave no folder for application data");
            folder = QDir(folder).absolutePath();
            // `legacyDirectory` counts only together with `directory`; without one, the old folder
            // is worked out from the default path, which is already absolute here.
            const std::optional<QString> legacy =
                directory ? legacyDirectory : std::optional<QString>(legacyDirectoryFor(folder));
            // Adoption comes before mkpath because it may rename the old folder into this place.
            // The sweep comes after both, so it also clears leftovers that the old folder brought
            // along.
            if (legacy)
                LegacyData::adopt(folder, *legacy);
            if (!QDir().mkpath(folder))
                StoreFiles::fail(u"Could not create the folder"_s, folder, u"mkpath failed"_s);
            sweepTempFiles(folder);
            auto state = std::make_shared<State>();
            state->directory = folder;
            co_return LocalStore(std::move(state));
        },
        u"LocalStore.open"_s, storageFailure);
}

QString LocalStore::directory() const
{
    return m_state->directory;
}

QString LocalStore::documentFile(const QString& name) const
{
    // The same name may have a document and a cache file side by side, since only the suffix
    // differs.
    return QDir(m_state->directory).filePath(stemOf(name) + documentSuffix);
}

QString LocalStore::cacheFile(const QString& name) const
{
    return QDir(m_state->directory).filePath(stemOf(name) + cacheSuffix);
}

QString LocalStore::cacheTempFile(const QString& name) const
{
    return cacheFile(name) + writingSuffix;
}

QCoro::Task<std::optional<JsonDocument>> LocalStore::read(QString name) const
{
    const LocalStore self = *this;
    std::optional<JsonDocument> document;
    // Set only for content that cannot be decoded. Errors in opening or reading return from the
    // catch block instead, so a file that is merely unreadable for now is not deleted.
    bool corrupt = false;
    try {
        QFile file(self.documentFile(name));
        if (!file.exists())
            co_return std::nullopt;
        if (!file.open(QIODevice::ReadOnly))
            StoreFiles::fail(u"Could not open"_s, file.fileName(), file.errorString());
        QByteArray bytes = file.readAll();
        // Checked before the empty test, because a failed readAll can also give no bytes and would
        // pass for an empty document.
        if (file.error() != QFileDevice::NoError)
            StoreFiles::fail(u"Could not read"_s, file.fileName(), file.errorString());
        // Closed early, since a corrupt document is removed below and some platforms do not delete
        // an open file.
        file.close();
        if (bytes.isEmpty())
            co_return std::nullopt;
        // Plain JSON is accepted as well; only bytes that look like gzip are unpacked, and a
        // failure there marks the document as corrupt.
        if (Gzip::looksCompressed(bytes)) {
            std::optional<QByteArray> plain = Gzip::decompress(bytes);
            corrupt = !plain;
            bytes = plain.value_or(QByteArray());
        }
        if (!corrupt) {
            // Malformed UTF-8 is replaced rather than refused, as a text decoder would.
            if (!simdjson::validate_utf8(bytes.constData(), size_t(bytes.size())))
                bytes = QString::fromUtf8(bytes).toUtf8();
            document = tryDecodeJson(bytes);
            corrupt = !document;
        }
    } catch (...) {
        logError(u"store.read:"_s + name, describeException(std::current_exception()));
        co_return std::nullopt;
    }
    if (corrupt) {
        log().warn(u"store"_s, u"discarding corrupt document \""_s + name + u'"');
        co_await self.remove(name);
    }
    co_return document;
}

QCoro::Task<Result<void>> LocalStore::write(QString name, boost::json::value value) const
{
    return Result<void>::guard(
        [self = *this, name, value = std::move(value)]() -> QCoro::Task<void> {
            const QString target = self.documentFile(name);
            const QString temp = target + writingSuffix;
            // Writes of one name take turns, so their bytes never meet in the one temporary file
            // and the later value is the one left in place.
            const WriteTurns::Turn turn = co_await self.m_state->turns->take(target);
            // Compressed before the temporary file is touched, so a failure here leaves nothing to
            // clean up. `turn` is a named local in order to last until the rename is done.
            const QByteArray bytes = Gzip::compress(boost::json::serialize(value));
            if (bytes.isEmpty())
                StoreFiles::fail(u"Could not compress"_s, target, u"zlib failed"_s);
            try {
                StoreFiles::writeSynced(temp, bytes);
                StoreFiles::replace(temp, target);
            } catch (...) {
                // Removes the partial file and passes the error on to guard; the target still has
                // its previous content unless the replace itself went through.
                QFile::remove(temp);
                throw;
            }
        },
        u"store.write:"_s + name, storageFailure);
}

QCoro::Task<void> LocalStore::remove(QString name) const
{
    QFile file(documentFile(name));
    // A document that does not exist counts as removed and is not logged.
    if (file.exists() && !file.remove())
        logError(u"store.delete:"_s + name, u"Could not delete "_s +
                                                QDir::toNativeSeparators(file.fileName()) + u": "_s +
                                                file.errorString());
    co_return;
}

QCoro::Task<void> LocalStore::deleteWhere(std::function<bool(const QString& stem)> test) const
{
    try {
        const QFileInfoList files =
            QDir(m_state->directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo& info : files) {
            const QString fileName = info.fileName();
            QString stem;
            // The order of the two tests does not matter, as "a.jsonz" does not end in ".json".
            // Names ending in ".writing" match neither and are skipped. The test sees the cleaned
            // stem, not the name that was first given.
            if (fileName.endsWith(cacheSuffix))
                stem = fileName.chopped(cacheSuffix.size());
            else if (fileName.endsWith(documentSuffix))
                stem = fileName.chopped(documentSuffix.size());
            else
                continue;
            if (!test(stem))
                continue;
            QFile file(info.filePath());
            if (!file.remove())
                StoreFiles::fail(u"Could not delete"_s, info.filePath(), file.errorString());
        }
    } catch (...) {
        logError(u"store.deleteWhere"_s, describeException(std::current_exception()));
    }
    co_return;
}

QCoro::Task<Result<void>> LocalStore::commitCache(QString name) const
{
    const QString temp = cacheTempFile(name);
    // Nothing was downloaded under this name; the caller gets a failure, but nothing is logged.
    if (!QFileInfo::exists(temp))
        co_return Err{Failures::storage()};
    QString error;
    try {
        // The downloader closed the file; make sure its bytes are on the disk before the rename
        // makes them the cache.
        StoreFiles::syncToDisk(temp);
        StoreFiles::replace(temp, cacheFile(name));
    } catch (...) {
        error = describeException(std::current_exception());
    }
    // An empty text stands for success here, as the catch block is the only place that sets it.
    if (error.isEmpty())
        co_return Ok();
    const StackTrace stack = StackTrace::current();
    log().error(u"store.commitCache:"_s + name, error, stack);
    co_return Err{Failures::storage(error, stack)};
}

QCoro::Task<void> LocalStore::discardCacheTemp(QString name) const
{
    QFile file(cacheTempFile(name));
    if (file.exists() && !file.remove())
        logError(u"store.discardCacheTemp:"_s + name, u"Could not delete "_s +
                                                          QDir::toNativeSeparators(file.fileName()) +
                                                          u": "_s + file.errorString());
    co_return;
}

std::optional<QDateTime> LocalStore::cacheWrittenAt(const QString& name) const
{
    // Uses the file's modification time, so no separate record has to be kept in step with the
    // cache. Absent when there is no file or the platform gives no valid time.
    const QFileInfo info(cacheFile(name));
    if (!info.exists())
        return std::nullopt;
    const QDateTime time = info.lastModified();
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC();
}

QCoro::Task<Result<void>> LocalStore::writeCompact(QString name, ItemSource items) const
{
    const LocalStore self = *this;
    // Calling an empty std::function would throw, so a missing source becomes an empty list.
    if (!items)
        items = noItems();
    const QString target = self.cacheFile(name);
    const QString temp = self.cacheTempFile(name);
    // Held until the coroutine ends, and so also while a failed write is cleaned up below. The key
    // is the temporary path, which differs from the one write uses for a document of the same
    // name.
    const WriteTurns::Turn turn = co_await self.m_state->turns->take(temp);

    // Carries the failure out of the catch block, because C++ does not allow co_await in a handler
    // and the cleanup below needs it.
    QString error;
    try {
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            StoreFiles::fail(u"Could not create"_s, temp, file.errorString());
        // Declared after `file`, so it is destroyed before the file it writes to.
        GzipWriter gzip(&file);
        const auto flushBatch = [&](QByteArray& batch) {
            if (!gzip.write(batch))
                StoreFiles::fail(u"Could not write"_s, temp, gzip.errorString());
            batch.clear();
        };

        QByteArray batch;
        batch.reserve(batchBytes + 4096);
        batch.append('[');
        boost::json::serializer serializer;
        char buffer[4096];
        qint64 count = 0;
        // Takes one item at a time, so only the current value is in memory. The items 1 and 2 add
        // "1" and ",2" to the opening bracket, and the end makes it "[1,2]".
        while (std::optional<boost::json::value> item = items()) {
            if (count > 0)
                batch.append(',');
            // The serializer keeps a pointer to the item, which therefore has to live until done()
            // is true.
            serializer.reset(&*item);
            while (!serializer.done()) {
                // The piece may point into `buffer`, which the next read overwrites, so it is
                // appended at once.
                const std::string_view piece = serializer.read(buffer, sizeof buffer);
                batch.append(piece.data(), qsizetype(piece.size()));
            }
            // Tested after a whole item, so a batch may exceed 65,536 bytes by the rest of that
            // item.
            if (batch.size() >= batchBytes)
                flushBatch(batch);
            // Pauses after items 2000, 4000 and so on. Other code runs during the pause, which is
            // why the turn must still be held.
            if (++count % itemsPerSlice == 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        }
        batch.append(']');
        // This batch holds at least the closing bracket, even for an empty list.
        flushBatch(batch);
        // The order matters: finish completes the gzip stream, the sync puts it on the disk, and
        // the file is closed before it is renamed.
        if (!gzip.finish())
            StoreFiles::fail(u"Could not write"_s, temp, gzip.errorString());
        StoreFiles::syncToDisk(file);
        file.close();
        StoreFiles::replace(temp, target);
    } catch (...) {
        error = describeException(std::current_exception());
    }
    if (error.isEmpty())
        co_return Ok();
    const StackTrace stack = StackTrace::current();
    log().error(u"store.writeCompact:"_s + name, error, stack);
    // Runs after the file and the compressor have gone out of scope, so the temporary file is no
    // longer open when it is deleted.
    co_await self.discardCacheTemp(name);
    co_return Err{Failures::storage(error, stack)};
}
