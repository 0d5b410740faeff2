/*
 * Wraps lists in a store document of the form {"_fetchedAt", "items"} and reads them back with
 * their age. writeList and readList must agree on these two names. The cache holds no lists
 * itself: its one member is a store handle, and invalidateProfile finds a playlist's files by the
 * prefix that key() builds.
 */
#include "data/store/documentcache.h"

#include "core/log.h"
#include "data/models/jsontext.h"

#include <boost/json/object.hpp>

using namespace Qt::StringLiterals;

namespace {

const QString userDataSuffix = u"_userdata"_s;

} // namespace

std::chrono::milliseconds DocumentCache::Cached::age(const QDateTime& now) const
{
    return std::chrono::milliseconds(fetchedAt.msecsTo(now));
}

bool DocumentCache::Cached::isFresherThan(std::chrono::seconds limit, const QDateTime& now) const
{
    // The limit itself is already too old: with 60 s, an age of 59,999 ms is fresh and 60,000 ms
    // is not.
    return age(now) < limit;
}

DocumentCache::DocumentCache(LocalStore store) : m_store(std::move(store)) {}

QString DocumentCache::key(const QString& profileId, const QString& name)
{
    return u"p_"_s + profileId + u'_' + name;
}

QCoro::Task<std::optional<DocumentCache::Cached>> DocumentCache::readList(QString key) const
{
    // The copied handle lives in the coroutine, so the wait does not depend on this object staying
    // alive.
    const LocalStore store = m_store;
    auto read = store.read(key);
    std::optional<JsonDocument> document = co_await std::move(read);
    if (!document || !document->root().is_object())
        co_return std::nullopt;
    // The document moves to its final place before any view is taken, because the items refer to
    // its contents.
    auto shared = std::make_shared<const JsonDocument>(std::move(*document));
    const Json json = Json::of(shared->root());
    std::optional<QDateTime> fetchedAt = json.dateTime("_fetchedAt");
    if (!fetchedAt)
        co_return std::nullopt;
    Cached cached{shared, json.objects("items"), fetchedAt->toUTC()};
    co_return cached;
}

QCoro::Task<void> DocumentCache::writeList(QString key, boost::json::array items) const
{
    const LocalStore store = m_store;
    boost::json::object document;
    document["_fetchedAt"] = jsonUtc(Clock::now());
    document["items"] = std::move(items);
    auto write = store.write(key, std::move(document));
    const Result<void> written = co_await std::move(write);
    if (!written.isOk())
        log().warn(u"cache"_s, u"could not persist \""_s + key + u"\": "_s + written.failure().message());
}

QCoro::Task<void> DocumentCache::invalidateProfile(QString profileId) const
{
    // Files carry cleaned stems, so the prefix is cleaned the same way. An empty name leaves the
    // closing underscore: "p_4_" does not match the files of profile 42, which begin with "p_42_".
    const QString prefix = LocalStore::stemOf(key(profileId, QString()));
    auto remove = m_store.deleteWhere([prefix](const QString& stem) {
        return stem.startsWith(prefix) && !stem.endsWith(userDataSuffix);
    });
    co_await std::move(remove);
}
