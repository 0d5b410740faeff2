#pragma once

#include "core/json/trydecodejson.h"
#include "core/result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <boost/json/value.hpp>
#include <functional>
#include <memory>
#include <optional>

class WriteTurns;

// The only code that touches the program's files: one flat folder of small gzip JSON documents
// (read and written whole) and large gzip cache files (streamed in, then renamed into place). Every
// write goes to a ".writing" file first, so a crash never leaves half a file under its final name.
// A cheap handle: copies share one folder and one set of write turns. Event-loop thread only.
class LocalStore
{
public:
    // Gives the next item of a list to write, or nullopt after the last one.
    using ItemSource = std::function<std::optional<boost::json::value>()>;

    // Prepares the folder (adopting the previous app's folder when the new one is empty), removes
    // leftover ".writing" files and returns the store. Without `directory` the folder is the
    // platform's per-user application-data folder plus "data", with the legacy folder next to it;
    // with one (tests, tools) the legacy folder is only adopted when given.
    static QCoro::Task<Result<LocalStore>> open(std::optional<QString> directory = {},
                                                std::optional<QString> legacyDirectory = {});
    // The platform folder of the store: the per-user application data location plus "data".
    static QString defaultDirectory();
    // Where the program kept `directory` under its previous name: "Ondril" beside the
    // application-data folder, same last segment.
    static QString legacyDirectoryFor(const QString& directory);
    // A name's file stem: every character outside A-Z a-z 0-9 . _ - becomes "_".
    static QString stemOf(const QString& name);

    QString directory() const;

    // The document's JSON value; absent when there is none, it is empty, or it cannot be read. A
    // document that cannot be decoded is deleted with a warning.
    QCoro::Task<std::optional<JsonDocument>> read(QString name) const;
    QCoro::Task<Result<void>> write(QString name, boost::json::value value) const;
    // Deletes a document (the store's "delete"); failures are logged and swallowed.
    QCoro::Task<void> remove(QString name) const;
    // Deletes every document and cache file whose stem passes the test; ".writing" files are left.
    QCoro::Task<void> deleteWhere(std::function<bool(const QString& stem)> test) const;

    // S.jsonz and S.jsonz.writing; neither is created here.
    QString cacheFile(const QString& name) const;
    QString cacheTempFile(const QString& name) const;
    QCoro::Task<Result<void>> commitCache(QString name) const;
    QCoro::Task<void> discardCacheTemp(QString name) const;
    std::optional<QDateTime> cacheWrittenAt(const QString& name) const;
    // Streams a gzip JSON array of the items into the cache file without building it in memory,
    // yielding to the event loop every few thousand items. The source is called until it gives
    // nullopt; it must stay valid until the task ends.
    QCoro::Task<Result<void>> writeCompact(QString name, ItemSource items) const;

private:
    struct State;
    explicit LocalStore(std::shared_ptr<State> state);
    QString documentFile(const QString& name) const;

    std::shared_ptr<State> m_state;
};
