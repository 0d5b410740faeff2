/*
 * Builds one guide from the XMLTV sources of a playlist and keeps it until newer data makes it
 * stale. current hands out the kept guide or has load build it, with one load at a time and later
 * callers waiting for it. For each source load prefers the cache, starting a background refresh
 * when that is too old, and otherwise calls fetchSource, which downloads, filters and caches the
 * channels. A successful refresh drops the merged guide, and the next current puts it together
 * again. All coroutines work on a shared state that they keep alive themselves.
 */
#include "data/m3u/m3uguide.h"

#include "core/failures.h"
#include "core/json/json.h"
#include "core/json/streamjsonobjects.h"
#include "core/log.h"
#include "core/zone.h"
#include "data/models/clock.h"
#include "data/net/httptransfer.h"
#include "data/net/networkfailure.h"
#include "data/repo/catalogcontext.h"
#include "data/store/documentcache.h"
#include "data/xmltv/xmltvfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// What is kept of a guide: the past week (catch-up reaches that far) and the next fortnight.
constexpr qint64 keepPastMs = 8LL * 24 * 3600 * 1000;
// Both limits have a day to spare over the week and the fortnight: 8 and 15 days, in milliseconds.
constexpr qint64 keepFutureMs = 15LL * 24 * 3600 * 1000;

// For log lines: leaves out the user info and the query, where an address usually carries its
// login.
QString describe(const QUrl& source)
{
    return source.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

qsizetype programmeCount(const std::vector<XmltvGuideChannel>& channels)
{
    qsizetype count = 0;
    for (const XmltvGuideChannel& channel : channels)
        count += channel.programmes.size();
    return count;
}

} // namespace

M3uGuide::M3uGuide(QString language) : m_state(std::make_shared<State>())
{
    m_state->language = std::move(language);
}

QList<QUrl> M3uGuide::sourcesFor(const Profile& profile, const QStringList& headerUrls)
{
    // Order matters, as load merges the sources in this order: the profile's own guide comes
    // first, then those of the playlist header.
    QList<QUrl> sources;
    auto add = [&sources, &profile](const QUrl& written) {
        // An empty address has to go before resolving, since resolving it would yield the
        // playlist's own address.
        if (!written.isValid() || written.isEmpty())
            return;
        // A relative address is taken from the playlist's place: "guide.xml" beside "lists/tv.m3u"
        // becomes "lists/guide.xml". Duplicates are looked for after this step, so two spellings
        // of one address count once.
        const QUrl url = profile.baseUrl.resolved(written);
        const QString scheme = url.scheme().toLower();
        if ((scheme == u"http"_s || scheme == u"https"_s || scheme == u"file"_s) && !sources.contains(url))
            sources.append(url);
    };
    if (profile.epgUrl)
        add(*profile.epgUrl);
    for (const QString& text : headerUrls)
        add(QUrl(text));
    return sources;
}

// The first 16 hex digits of the hash make a short name that fits a file name. The same address
// gives the same name in every run, which is how a cache written earlier is found again.
QString M3uGuide::cacheName(const QUrl& source)
{
    const QByteArray digest = QCryptographicHash::hash(source.toEncoded(), QCryptographicHash::Sha1).toHex();
    return u"xmltv_"_s + QString::fromLatin1(digest.left(16));
}

QCoro::Task<std::shared_ptr<const XmltvGuide>> M3uGuide::current(Fetch fetch)
{
    const std::shared_ptr<State> state = m_state;
    // Copies: co_return of a member would move it out.
    if (std::shared_ptr<const XmltvGuide> guide = state->guide)
        co_return guide;
    if (!state->loading) {
        // Set before the first suspension, so that a caller arriving during the load finds it and
        // waits instead of loading again.
        state->loading = std::make_shared<CatalogDownload>();
        auto loading = load(state, std::move(fetch));
        co_await std::move(loading);
        // Taken out of the state before finish wakes the waiters, so they no longer see a load in
        // progress; by then load has set the guide.
        const std::shared_ptr<CatalogDownload> done = std::move(state->loading);
        done->finish(Ok());
        std::shared_ptr<const XmltvGuide> guide = state->guide;
        co_return guide;
    }
    const std::shared_ptr<CatalogDownload> running = state->loading;
    co_await CatalogDownload::Awaiter(running);
    // A refresh may have dropped the guide before this waiter resumes; it then gets an empty guide
    // rather than a null pointer.
    std::shared_ptr<const XmltvGuide> guide = state->guide ? state->guide : std::make_shared<const XmltvGuide>();
    co_return guide;
}

// Goes through the sources one after the other and gathers their channels in one list, from which
// the guide for the playlist's channels is made. A source that fails is left out, fetchSource
// having logged it, so the result may be partial or even empty but is always set.
QCoro::Task<void> M3uGuide::load(std::shared_ptr<State> state, Fetch fetch)
{
    std::vector<XmltvGuideChannel> merged;
    for (const QUrl& source : fetch.sources) {
        const QString name = cacheName(source);
        std::optional<QDateTime> writtenAt;
        // Without storage there is no cache time, so each source is downloaded.
        if (state->storage)
            writtenAt = state->storage->store.cacheWrittenAt(DocumentCache::key(state->storage->profileId, name));
        // Still empty when the cache is absent or unreadable; the source is then downloaded as if
        // it had never been cached.
        std::optional<std::vector<XmltvGuideChannel>> cached;
        if (writtenAt) {
            auto reading = readCache(state, name);
            cached = co_await std::move(reading);
        }
        if (cached) {
            const std::optional<std::chrono::seconds> interval = state->storage->refreshInterval
                                                                     ? state->storage->refreshInterval()
                                                                     : std::nullopt;
            // An old cache is used at once and renewed behind it: with an interval of 6 hours, one
            // written 7 hours ago still serves this load. Without an interval a cache is not
            // renewed here.
            if (interval && writtenAt->msecsTo(Clock::now()) >= std::chrono::milliseconds(*interval).count())
            {
                // A copy, because the loop still needs fetch for the sources that follow. The
                // progress callback is cleared, since it belongs to the caller in the foreground,
                // who does not wait for this download.
                Fetch background = fetch;
                background.progress = {};
                runDetached(refreshInBackground(state, std::move(background), source));
            }
            std::move(cached->begin(), cached->end(), std::back_inserter(merged));
            continue;
        }
        auto fetching = fetchSource(state, fetch, source);
        Result<std::vector<XmltvGuideChannel>> read = co_await std::move(fetching);
        if (read.isOk()) {
            std::vector<XmltvGuideChannel> channels = std::move(read).value();
            std::move(channels.begin(), channels.end(), std::back_inserter(merged));
        }
    }
    auto guide = std::make_shared<const XmltvGuide>(merged, fetch.channels);
    log().info(u"m3u"_s, u"guide: %1 of %2 channels matched"_s.arg(guide->matchedChannels()).arg(fetch.channels.size()));
    state->guide = std::move(guide);
}

QCoro::Task<void> M3uGuide::refreshInBackground(std::shared_ptr<State> state, Fetch fetch, QUrl source)
{
    const QString name = cacheName(source);
    // One background refresh per source at a time; a second request leaves the work to the first.
    if (state->refreshing.contains(name))
        co_return;
    state->refreshing.insert(name);
    auto fetching = fetchSource(state, std::move(fetch), source);
    const Result<std::vector<XmltvGuideChannel>> read = co_await std::move(fetching);
    state->refreshing.remove(name);
    // The next request rebuilds the merged guide from the caches, the new one among them.
    if (read.isOk() && !state->loading)
        state->guide.reset();
}

// Downloads the source whatever the age of its cache and waits for the result. The merged guide is
// dropped only on success, so a failed attempt leaves the present one in use.
QCoro::Task<Result<std::vector<XmltvGuideChannel>>> M3uGuide::refresh(Fetch fetch, QUrl source)
{
    auto fetching = fetchSource(m_state, std::move(fetch), std::move(source));
    Result<std::vector<XmltvGuideChannel>> read = co_await std::move(fetching);
    if (read.isOk())
        m_state->guide.reset();
    co_return read;
}

// Needs storage to be attached: load calls it only after finding a cache time, which it looks up
// only with storage.
QCoro::Task<std::optional<std::vector<XmltvGuideChannel>>> M3uGuide::readCache(std::shared_ptr<State> state,
                                                                             QString name)
{
    const QString key = DocumentCache::key(state->storage->profileId, name);
    std::vector<XmltvGuideChannel> channels;
    auto streaming = streamJsonObjects(state->storage->store.cacheFile(key), [&channels](simdjson::dom::object object) {
        // An entry that fromJson cannot read is skipped, and the rest of the cache stays usable.
        if (std::optional<XmltvGuideChannel> channel = XmltvGuideChannel::fromJson(Json::ofObject(object)))
            channels.push_back(std::move(*channel));
        return true;
    });
    const Result<void> read = co_await std::move(streaming);
    if (!read.isOk()) {
        log().warn(u"m3u"_s, u"unreadable guide cache \""_s + key + u"\": "_s + read.failure().message());
        co_return std::nullopt;
    }
    co_return channels;
}

// Brings one source to a filtered list of channels: a remote file is downloaded to a temporary
// path, a local one is read where it lies. The result is then written to the cache if storage is
// attached. Failed downloads and reads leave through the helper below, so they are logged and
// cleaned up alike.
QCoro::Task<Result<std::vector<XmltvGuideChannel>>> M3uGuide::fetchSource(std::shared_ptr<State> state, Fetch fetch,
                                                                         QUrl source)
{
    const QString name = cacheName(source);
    QString downloadPath;
    if (state->storage) {
        // A name of its own per download: another client of the same playlist may be fetching the
        // same file (a background refresh outliving a reconnection).
        static int downloads = 0;
        downloadPath = state->storage->store.cacheTempFile(
            DocumentCache::key(state->storage->profileId, name + u"_download"_s + QString::number(++downloads)));
    } else {
        // Created on first use and kept in the state; QTemporaryDir deletes the folder when the
        // state goes.
        if (!state->scratch)
            state->scratch = std::make_unique<QTemporaryDir>();
        static int scratchDownloads = 0;
        downloadPath = QDir(state->scratch->path()).filePath(name + QString::number(++scratchDownloads) + u".xml"_s);
    }
    auto failed = [&](const Failure& failure) -> Result<std::vector<XmltvGuideChannel>> {
        log().warn(u"m3u"_s, u"guide "_s + describe(source) + u" failed: "_s + failure.message()
                                 + (failure.cause() ? u" ("_s + *failure.cause() + u")"_s : QString()));
        // Removes downloadPath, not readPath: for a local source these differ, and the user's own
        // file must stay.
        QFile::remove(downloadPath);
        return Err{failure};
    };

    QString readPath = downloadPath;
    if (source.isLocalFile()) {
        readPath = source.toLocalFile();
    } else {
        QDir().mkpath(QFileInfo(downloadPath).absolutePath());
        QFile file(downloadPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            co_return failed(Failures::storage(file.errorString()));
        QNetworkRequest request(source);
        for (auto it = fetch.headers.cbegin(); it != fetch.headers.cend(); ++it)
            request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
        qint64 received = 0;
        std::optional<qint64> announced;
        bool writeFailed = false;
        HttpTransferReceiver receiver;
        receiver.onHeaders = [&announced](int, std::optional<qint64> length) {
            announced = length;
            return true;
        };
        receiver.onChunk = [&](QByteArrayView chunk) {
            // A short write, as on a full disk, stops the transfer by returning false. The flag
            // records that the stop came from here.
            if (file.write(chunk.data(), chunk.size()) != chunk.size()) {
                writeFailed = true;
                return false;
            }
            received += chunk.size();
            if (fetch.progress)
                fetch.progress(received, announced);
            return true;
        };
        auto transfer = HttpTransfer::get(fetch.http, request, {.headers = std::chrono::seconds(30)}, std::move(receiver));
        const HttpTransferEnd end = co_await std::move(transfer);
        // Closing writes out what is still buffered, which must happen before the reader opens the
        // same file.
        file.close();
        // Asked before the transfer's own outcome, as otherwise a full disk would be reported as a
        // network failure.
        if (writeFailed)
            co_return failed(Failures::storage(file.errorString()));
        if (end.how != HttpTransferEnd::How::completed)
            co_return failed(NetworkFailure::of(end, u"m3u.guide"_s, Failures::network(end.errorText)));
        if (end.status == 404)
            co_return failed(Failures::notFound(u"That guide"_s));
        if (end.status >= 400)
            co_return failed(Failures::server(end.status));
    }

    const qint64 now = Clock::now().toMSecsSinceEpoch();
    // The reader passes what it parses to the collector's handler, and the collector keeps what
    // belongs to the playlist's channels and the time window. Both must outlive the read, so they
    // are locals of this frame.
    XmltvGuideCollector collector(fetch.channels, XmltvGuideCollector::Window{now - keepPastMs, now + keepFutureMs});
    XmltvReader reader(collector.handler(), state->language);
    auto reading = XmltvFile::readYielding(readPath, &reader);
    const Result<void> read = co_await std::move(reading);
    if (!read.isOk())
        co_return failed(read.failure());
    if (!source.isLocalFile())
        QFile::remove(downloadPath);
    std::vector<XmltvGuideChannel> channels = collector.take();
    log().info(u"m3u"_s, u"guide %1: %2 channels, %3 programmes read, %4 channels and %5 programmes kept"_s
                             .arg(describe(source))
                             .arg(reader.channels())
                             .arg(reader.programmes())
                             .arg(channels.size())
                             .arg(programmeCount(channels)));

    if (state->storage) {
        // A copy for the writer, because the channels themselves are still returned at the end.
        const auto shared = std::make_shared<std::vector<XmltvGuideChannel>>(channels);
        size_t next = 0;
        // The writer pulls one record per call and an empty optional ends the list: two channels
        // give the first, the second, then nothing. The counter lives in the callback, hence
        // mutable.
        auto writing = state->storage->store.writeCompact(
            DocumentCache::key(state->storage->profileId, name),
            [shared, next]() mutable -> std::optional<boost::json::value> {
                if (next >= shared->size())
                    return std::nullopt;
                return (*shared)[next++].toJson();
            });
        const Result<void> written = co_await std::move(writing);
        // A failed write costs only the cache: the channels just read are still returned.
        if (!written.isOk())
            log().warn(u"m3u"_s, u"could not keep the guide "_s + describe(source) + u": "_s + written.failure().message());
    }
    co_return Ok(std::move(channels));
}
