/*
 * Answers requests for a playlist's catalog from stored copies or the provider client. The big
 * listings are handed to CatalogListings, categories and guides share loadSmallList, and details
 * go straight to the client. The context is shared with running loads, so work that outlasts a
 * call holds that pointer or the client instead of this object. Progress travels the other way: a
 * callback in the context updates m_progress and signals it, until dispose cuts that link and
 * closes the client.
 */
#include "data/repo/catalogrepository.h"
#include "core/zone.h"

#include "core/log.h"
#include "data/repo/catalogcontext.h"

#include <QPointer>
#include <boost/json/array.hpp>

using namespace Qt::StringLiterals;

namespace {

const QString channelHeadName = u"live_head"_s;

// Categories and guides: a fresh stored copy, else the provider (storing its answer), else any
// stored copy. `fromItems` reads a stored copy; `toItems` makes one.
template <typename T>
struct SmallList
{
    QString key;
    std::chrono::seconds freshFor;
    std::function<T(const std::vector<Json>&)> fromItems;
    std::function<boost::json::array(const T&)> toItems;
};

template <typename T>
QCoro::Task<Result<T>> loadSmallList(std::shared_ptr<CatalogContext> context, SmallList<T> list,
                                     std::function<QCoro::Task<Result<T>>()> ask, bool forceRefresh)
{
    if (!forceRefresh) {
        auto read = context->documents.readList(list.key);
        const std::optional<DocumentCache::Cached> cached = co_await std::move(read);
        if (cached && cached->isFresherThan(list.freshFor))
            co_return Ok(list.fromItems(cached->items));
    }
    auto request = ask();
    const Result<T> answer = co_await std::move(request);
    if (answer.isOk()) {
        // The write is not awaited, so the caller gets the answer without waiting for storage. A
        // failed answer is never stored and leaves the old copy in place.
        runDetached(context->documents.writeList(list.key, list.toItems(answer.value())));
        co_return answer;
    }
    // Age is ignored this time and forceRefresh no longer matters: an outdated list is preferred
    // to an error. The provider's failure is returned only when no stored copy can be read.
    auto reread = context->documents.readList(list.key);
    const std::optional<DocumentCache::Cached> cached = co_await std::move(reread);
    if (cached)
        co_return Ok(list.fromItems(cached->items));
    co_return answer;
}

} // namespace

CatalogRepository::CatalogRepository(std::unique_ptr<PlaylistClient> client, Profile profile,
                                     std::optional<std::chrono::seconds> refreshInterval, LocalStore store,
                                     QObject* parent)
    : QObject(parent), m_profile(std::move(profile)),
      m_context(std::make_shared<CatalogContext>(std::move(client), m_profile.id, std::move(store), refreshInterval))
{
    // The context can outlive this object while loads run, so the callback goes through a
    // QPointer, which turns null once the object is destroyed.
    QPointer self = this;
    m_context->onProgress = [self](const std::optional<CatalogLoadProgress>& progress) {
        // Equal values are dropped, so progressChanged fires only on a real change.
        if (!self || self->m_progress == progress)
            return;
        self->m_progress = progress;
        Q_EMIT self->progressChanged();
    };
    // The context owns the client, so a strong pointer in a callback kept by the client would form
    // a cycle and neither would be freed. The interval is looked up at each call, so
    // setRefreshInterval also reaches the client.
    const std::weak_ptr<CatalogContext> context = m_context;
    m_context->client->attachStore(m_context->store, m_profile.id, [context]() -> std::optional<std::chrono::seconds> {
        const std::shared_ptr<CatalogContext> alive = context.lock();
        return alive ? alive->refreshInterval : std::nullopt;
    });
}

CatalogRepository::~CatalogRepository()
{
    dispose();
}

PlaylistClient& CatalogRepository::client() const
{
    return *m_context->client;
}

std::optional<std::chrono::seconds> CatalogRepository::refreshInterval() const
{
    return m_context->refreshInterval;
}

void CatalogRepository::setRefreshInterval(std::optional<std::chrono::seconds> interval)
{
    m_context->refreshInterval = interval;
}

QCoro::Task<Result<SharedList<Channel>>> CatalogRepository::channels(bool forceRefresh) const
{
    return CatalogListings::load<Channel>(m_context, MediaKind::live, &Channel::fromJson, forceRefresh);
}

QCoro::Task<Result<SharedList<Movie>>> CatalogRepository::movies(bool forceRefresh) const
{
    return CatalogListings::load<Movie>(m_context, MediaKind::movie, &Movie::fromJson, forceRefresh);
}

QCoro::Task<Result<SharedList<Series>>> CatalogRepository::series(bool forceRefresh) const
{
    return CatalogListings::load<Series>(m_context, MediaKind::series, &Series::fromListJson, forceRefresh);
}

QCoro::Task<Result<QList<Category>>> CatalogRepository::categories(MediaKind kind, bool forceRefresh) const
{
    SmallList<QList<Category>> list{
        m_context->key(u"cat_"_s + mediaKindName(kind)),
        categoriesFreshFor,
        [kind](const std::vector<Json>& items) {
            QList<Category> categories;
            for (const Json& item : items) {
                // Entries that give no category are skipped; they do not fail the whole list.
                if (std::optional<Category> category = Category::fromJson(item, kind))
                    categories.append(std::move(*category));
            }
            return categories;
        },
        [](const QList<Category>& categories) {
            boost::json::array items;
            for (const Category& category : categories)
                items.push_back(category.toJson());
            return items;
        }};
    // The request holds the client itself instead of this, so it can still run after the
    // repository is gone.
    const std::shared_ptr<PlaylistClient> client = m_context->client;
    return loadSmallList<QList<Category>>(
        m_context, std::move(list), [client, kind] { return client->categories(kind); }, forceRefresh);
}

QCoro::Task<Result<ChannelGuide>> CatalogRepository::guide(QString streamId, bool full, bool forceRefresh) const
{
    // The f or s part keeps full and short guides apart: stream 42 uses epg_f_42 or epg_s_42 in
    // its key, so a stored short guide does not answer a request for the full one. Copies count as
    // fresh for 30 minutes.
    SmallList<ChannelGuide> list{
        m_context->key(u"epg_"_s + (full ? u"f"_s : u"s"_s) + u'_' + streamId),
        guideFreshFor,
        [](const std::vector<Json>& items) {
            QList<Programme> programmes;
            for (const Json& item : items) {
                if (std::optional<Programme> programme = Programme::fromCache(item))
                    programmes.append(std::move(*programme));
            }
            return ChannelGuide::normalised(std::move(programmes));
        },
        [](const ChannelGuide& guide) {
            boost::json::array items;
            for (const Programme& programme : guide.programmes())
                items.push_back(programme.toJson());
            return items;
        }};
    const std::shared_ptr<PlaylistClient> client = m_context->client;
    return loadSmallList<ChannelGuide>(
        m_context, std::move(list),
        [client, full, streamId] { return full ? client->fullEpg(streamId) : client->shortEpg(streamId); },
        forceRefresh);
}

QCoro::Task<Result<MovieDetail>> CatalogRepository::movieDetail(QString streamId) const
{
    return m_context->client->movieInfo(std::move(streamId));
}

QCoro::Task<Result<SeriesDetail>> CatalogRepository::seriesDetail(QString seriesId) const
{
    return m_context->client->seriesInfo(std::move(seriesId));
}

QCoro::Task<QList<Channel>> CatalogRepository::channelHead() const
{
    // This method is itself a coroutine, so after the wait below only locals may be used. The copy
    // also keeps the document cache alive during the read.
    const std::shared_ptr<CatalogContext> context = m_context;
    auto read = context->documents.readList(context->key(channelHeadName));
    const std::optional<DocumentCache::Cached> cached = co_await std::move(read);
    QList<Channel> head;
    if (cached) {
        for (const Json& item : cached->items) {
            if (std::optional<Channel> channel = Channel::fromJson(item))
                head.append(std::move(*channel));
        }
    }
    co_return head;
}

void CatalogRepository::keepChannelHead(const QList<Channel>& head) const
{
    // The JSON is built before the detached write starts, so the caller's list need not outlive
    // this call.
    boost::json::array items;
    for (const Channel& channel : head)
        items.push_back(channel.toJson());
    runDetached(m_context->documents.writeList(m_context->key(channelHeadName), std::move(items)));
}

QCoro::Task<void> CatalogRepository::clearCache() const
{
    return m_context->documents.invalidateProfile(m_context->profileId);
}

void CatalogRepository::dispose()
{
    // The destructor calls this again after an explicit dispose, so a second call must do nothing.
    if (m_context->disposed)
        return;
    m_context->disposed = true;
    // Running downloads finish on their own and still answer whoever waits for them.
    m_context->downloads.clear();
    m_context->loads.clear();
    // Dropped before the client is closed, so nothing that closing sets off can publish progress.
    m_context->onProgress = nullptr;
    m_progress.reset();
    m_context->client->close();
}

bool CatalogRepository::isDisposed() const
{
    return m_context->disposed;
}

QVariant CatalogRepository::progressValue() const
{
    return m_progress ? QVariant::fromValue(*m_progress) : QVariant();
}
