/*
 * Loads whole listings of channels, movies or series from the disk cache, downloading them first
 * where needed. load joins callers to a load already running; loadOnce chooses between the compact
 * copy, the raw file and a new download; parse streams the chosen file into records, and after a
 * raw parse compact writes the copy for later loads. The maps in the shared context keep
 * concurrent requests from repeating work, and entries must be registered before the work starts.
 * A stale copy still answers its request while a background download replaces the raw file for a
 * later load.
 */
#include "data/repo/cataloglistings.h"
#include "core/zone.h"

#include "core/json/streamjsonobjects.h"
#include "core/log.h"
#include "data/models/channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QElapsedTimer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// A few updates a second read well and cost few redraws: where the window is drawn in software, a
// redraw for every few thousand records took a third of the machine from the load it showed.
constexpr qint64 progressEveryMs = 100;

// Short values that repeat all over a listing (category ids, file types) are kept once and shared by
// every record that carries them: a string each would be a sizeable part of a big listing's memory.
class RepeatedTexts
{
public:
    // Swaps the text for an equal one seen earlier. QString shares its buffer on assignment, so
    // the duplicate's buffer is let go. Once the set is full, new values stay unshared while known
    // ones are still matched.
    void share(std::optional<QString>& text)
    {
        if (!text || text->size() > maxLength)
            return;
        if (const auto seen = m_seen.constFind(*text); seen != m_seen.cend())
            *text = *seen;
        else if (m_seen.size() < maxDistinct)
            m_seen.insert(*text);
    }

private:
    // The two limits bound the set itself: at most 8192 texts of up to 32 UTF-16 units, however
    // long the listing is.
    static constexpr qsizetype maxLength = 32;
    static constexpr qsizetype maxDistinct = 8192;
    QSet<QString> m_seen;
};

// parse picks the overload by record type, so a new record type needs one as well.
void shareRepeated(Channel& channel, RepeatedTexts& texts)
{
    texts.share(channel.categoryId);
}

void shareRepeated(Movie& movie, RepeatedTexts& texts)
{
    texts.share(movie.categoryId);
    texts.share(movie.containerExtension);
}

void shareRepeated(Series& series, RepeatedTexts& texts)
{
    texts.share(series.categoryId);
}

// Downloads into the key's temp file and commits it only on success. After a failure the temp file
// is discarded and the download's own failure is returned, whatever the discard gave.
QCoro::Task<Result<void>> runDownload(std::shared_ptr<CatalogContext> context, QString key, MediaKind kind)
{
    context->publish(CatalogLoadProgress::download(0, std::nullopt));
    auto fetch = context->client->downloadList(kind, context->store.cacheTempFile(key),
                                               [context](qint64 received, std::optional<qint64> total) {
                                                   context->publish(CatalogLoadProgress::download(received, total));
                                               });
    const Result<void> downloaded = co_await std::move(fetch);
    if (!downloaded.isOk()) {
        auto discard = context->store.discardCacheTemp(key);
        co_await std::move(discard);
        co_return downloaded;
    }
    auto commit = context->store.commitCache(key);
    const Result<void> committed = co_await std::move(commit);
    co_return committed;
}

// A request for a listing whose download is running waits for that download instead of starting
// another one.
QCoro::Task<Result<void>> download(std::shared_ptr<CatalogContext> context, QString key, MediaKind kind)
{
    if (const std::shared_ptr<CatalogDownload> running = context->downloads.value(key)) {
        CatalogDownload::Awaiter joined(running);
        const Result<void> shared = co_await joined;
        co_return shared;
    }
    const auto running = std::make_shared<CatalogDownload>();
    // Registered before runDownload is called, because that runs up to its first suspension at
    // once and a request arriving meanwhile must find this entry.
    context->downloads.insert(key, running);
    auto task = runDownload(context, key, kind);
    const Result<void> result = co_await std::move(task);
    // dispose() forgets running downloads; a later download of the key may have taken the slot.
    if (context->downloads.value(key) == running)
        context->downloads.remove(key);
    // Finished only after the map entry is gone, so code woken here that asks for the listing
    // again does not join a download that has ended.
    running->finish(result);
    co_return result;
}

QCoro::Task<void> refresh(std::shared_ptr<CatalogContext> context, QString key, MediaKind kind)
{
    if (context->disposed)
        co_return;
    auto task = download(context, key, kind);
    const Result<void> result = co_await std::move(task);
    // The context may have been disposed while the download ran; then neither outcome is logged.
    if (context->disposed)
        co_return;
    if (result.isOk())
        log().debug(u"catalog"_s, u"refreshed \""_s + key + u'"');
    else
        log().warn(u"catalog"_s,
                   u"background refresh of \""_s + key + u"\" failed: "_s + failureKindName(result.failure().kind()));
}

// Runs on its own; the caller has its answer already.
void refreshInBackground(const std::shared_ptr<CatalogContext>& context, const QString& key, MediaKind kind)
{
    runDetached(refresh(context, key, kind));
}

template <typename T>
QCoro::Task<void> compact(std::shared_ptr<CatalogContext> context, QString name, QString label, SharedList<T> records)
{
    // Converts one record per call, so this source never holds the JSON of the whole list. The
    // lambda shares ownership of the records and keeps its position in next: with 3 records, the
    // fourth call returns nullopt and ends the copy.
    LocalStore::ItemSource items = [records, next = std::size_t(0)]() mutable -> std::optional<boost::json::value> {
        if (next >= records->size())
            return std::nullopt;
        return boost::json::value((*records)[next++].toJson());
    };
    auto write = context->store.writeCompact(name, std::move(items));
    const Result<void> written = co_await std::move(write);
    if (written.isOk())
        log().info(u"catalog"_s, u"compacted \""_s + label + u"\" for faster launches"_s);
}

QCoro::Task<void> deleteCacheFile(LocalStore store, QString name)
{
    const QString stem = LocalStore::stemOf(name);
    // Matches the whole stem, so a name that merely begins with the same text is not selected.
    auto remove = store.deleteWhere([stem](const QString& candidate) { return candidate == stem; });
    co_await std::move(remove);
}

// Parses the cache file `name`. With `compactAs`, a parse that read the whole file writes the
// compact copy under that name afterwards (not awaited).
template <typename T>
QCoro::Task<Result<SharedList<T>>> parse(std::shared_ptr<CatalogContext> context, QString name, QString label,
                                         CatalogListings::Reader<T> reader, std::optional<QString> compactAs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    context->publish(CatalogLoadProgress::parsing(0));
    auto records = std::make_shared<RecordList<T>>();
    RepeatedTexts repeated;
    qint64 unusable = 0;
    bool stopped = false;
    QElapsedTimer sincePublished;
    // The timer is invalid until the first call, so the first update goes out at once and later
    // ones are at least 100 ms apart. This callback and the record callback below use locals by
    // reference, which holds because the coroutine awaits the stream before leaving their scope.
    const auto publishProgress = [&](qint64 readBytes, qint64 fileBytes) {
        if (sincePublished.isValid() && sincePublished.elapsed() < progressEveryMs)
            return;
        sincePublished.start();
        context->publish(CatalogLoadProgress::parsing(qint64(records->size()), readBytes, fileBytes));
    };
    auto stream = streamJsonObjects(context->store.cacheFile(name), [&](simdjson::dom::object object) {
        if (context->disposed) {
            // Marks the list as incomplete, so that it is neither returned nor compacted below.
            stopped = true;
            return false;
        }
        std::optional<T> record = reader(Json::ofObject(object));
        if (!record) {
            // A refused object is skipped without failing the listing: 1000 objects with 3 refused
            // give 997 items and "(3 unusable)" in the log.
            ++unusable;
            return true;
        }
        shareRepeated(*record, repeated);
        records->push_back(std::move(*record));
        return true;
    }, streamChunkBytes, publishProgress);
    const Result<void> streamed = co_await std::move(stream);

    if (!streamed.isOk()) {
        const Failure& failure = streamed.failure();
        const QString error = failure.cause().value_or(failure.message());
        log().error(u"catalog.parse:"_s + label, error);
        context->publish(std::nullopt);
        // A file that is not a listing at all is useless: without it the next request falls back to
        // the raw file or downloads again. One that could not be read may be fine later.
        if (failure.kind() != FailureKind::badResponse)
            co_return Err{Failures::storage(error)};
        auto remove = deleteCacheFile(context->store, name);
        co_await std::move(remove);
        co_return Err{Failures::badResponse(error)};
    }
    if (stopped)
        co_return Err{PlaylistClients::closedFailure()};

    context->publish(std::nullopt);
    QString summary = u"parsed \""_s + label + u"\": "_s + QString::number(records->size()) + u" items in "_s +
                      QString::number(elapsed.elapsed()) + u"ms"_s;
    if (unusable > 0)
        summary += u" ("_s + QString::number(unusable) + u" unusable)"_s;
    log().info(u"catalog"_s, summary);

    SharedList<T> list = records;
    // Detached, so the caller gets its list without waiting for the write; the copy keeps the
    // records alive by itself. Parses of a compact copy pass no name and do not rewrite it.
    if (compactAs)
        runDetached(compact<T>(context, *compactAs, label, list));
    co_return Ok(std::move(list));
}

} // namespace

QString CatalogListings::nameOf(MediaKind kind)
{
    // These names become part of the cache keys. Changing one would leave existing cache files
    // unfound and cause a new download.
    switch (kind) {
    case MediaKind::live: return u"live_all"_s;
    case MediaKind::movie: return u"vod_all"_s;
    case MediaKind::series: return u"series_all"_s;
    }
    return u"live_all"_s;
}

namespace {

template <typename T>
QCoro::Task<Result<SharedList<T>>> loadOnce(std::shared_ptr<CatalogContext> context, MediaKind kind,
                                            CatalogListings::Reader<T> reader, bool forceRefresh)
{
    const QString name = CatalogListings::nameOf(kind);
    const QString key = context->key(name);
    // For profile id 7 and movies the raw key is "p_7_vod_all" and the compact key
    // "p_7_vod_all_c".
    const QString compactKey = key + u"_c"_s;
    const QString compactLabel = name + u" (compact)"_s;
    const std::optional<QDateTime> rawAt = context->store.cacheWrittenAt(key);
    const std::optional<QDateTime> compactAt = context->store.cacheWrittenAt(compactKey);
    // A compact copy older than the raw file was made from an earlier download.
    const bool compactUsable = compactAt && (!rawAt || *compactAt >= *rawAt);

    // Say the raw file is from 10:00 and the compact copy from 10:01: the compact copy is served.
    // If a refresh commits a new raw file at 12:00, the next load finds the copy older, parses the
    // raw file and writes the copy again.
    if (!forceRefresh && compactUsable) {
        if (context->isStale(*compactAt))
            refreshInBackground(context, key, kind);
        auto fromCompact = parse<T>(context, compactKey, compactLabel, reader, std::nullopt);
        const Result<SharedList<T>> served = co_await std::move(fromCompact);
        co_return served;
    }

    if (forceRefresh || !rawAt) {
        auto fetch = download(context, key, kind);
        const Result<void> downloaded = co_await std::move(fetch);
        if (!downloaded.isOk()) {
            // Only a forced refresh can get here with a usable compact copy; an unforced load
            // would have been answered from it above.
            if (compactUsable) {
                log().warn(u"catalog"_s, u"serving cached \""_s + name + u"\" after a failed download"_s);
                auto fromCompact = parse<T>(context, compactKey, compactLabel, reader, std::nullopt);
                const Result<SharedList<T>> served = co_await std::move(fromCompact);
                co_return served;
            }
            // With neither copy on disk there is nothing to fall back on, so the caller gets the
            // download's failure.
            if (!rawAt)
                co_return Err{downloaded.failure()};
            log().warn(u"catalog"_s, u"serving stale \""_s + name + u"\" after a failed download"_s);
        }
    } else if (context->isStale(*rawAt)) {
        refreshInBackground(context, key, kind);
    }

    // Reached with a fresh download, with an older raw file after a failed one, or with a raw file
    // that has no usable compact copy. Passing compactKey makes this parse write that copy.
    auto fromRaw = parse<T>(context, key, name, reader, compactKey);
    const Result<SharedList<T>> served = co_await std::move(fromRaw);
    co_return served;
}

} // namespace

// Requests for a listing while it loads join that load: one parse, one compaction, one list in memory.
template <typename T>
QCoro::Task<Result<SharedList<T>>> CatalogListings::load(std::shared_ptr<CatalogContext> context, MediaKind kind,
                                                         Reader<T> reader, bool forceRefresh)
{
    using Pending = PendingResult<Result<SharedList<T>>>;
    // A forced refresh has its own slot, such as "vod_all (refresh)", so it does not join an
    // ordinary load that may be serving the cache. The profile id is not needed, as a context
    // belongs to one profile.
    const QString slot = nameOf(kind) + (forceRefresh ? u" (refresh)"_s : QString());
    if (const std::shared_ptr<void> running = context->loads.value(slot)) {
        // The map stores the entry without its type, so this cast is right only if each kind is
        // loaded with one record type throughout.
        typename Pending::Awaiter joined(std::static_pointer_cast<Pending>(running));
        const Result<SharedList<T>> shared = co_await joined;
        co_return shared;
    }
    const auto running = std::make_shared<Pending>();
    context->loads.insert(slot, running);
    auto task = loadOnce<T>(context, kind, reader, forceRefresh);
    Result<SharedList<T>> result = co_await std::move(task);
    // Removes the entry only if it is still this load's own, since the slot may have been cleared
    // and taken again during the wait.
    if (context->loads.value(slot) == running)
        context->loads.remove(slot);
    running->finish(result);
    co_return result;
}

// The template body is visible only in this source file, so other files can link to these three
// versions only. A new record type needs its own line here.
template QCoro::Task<Result<SharedList<Channel>>> CatalogListings::load<Channel>(std::shared_ptr<CatalogContext>,
                                                                                 MediaKind, Reader<Channel>, bool);
template QCoro::Task<Result<SharedList<Movie>>> CatalogListings::load<Movie>(std::shared_ptr<CatalogContext>,
                                                                             MediaKind, Reader<Movie>, bool);
template QCoro::Task<Result<SharedList<Series>>> CatalogListings::load<Series>(std::shared_ptr<CatalogContext>,
                                                                               MediaKind, Reader<Series>, bool);
