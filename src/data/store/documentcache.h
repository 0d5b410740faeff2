#pragma once

#include "core/json/json.h"
#include "core/json/jsondocument.h"
#include "data/models/clock.h"
#include "data/store/localstore.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <boost/json/array.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// Small lists (categories, guides) kept as store documents together with the time they were fetched,
// so a caller can tell how old they are. Every key is scoped to one playlist.
class DocumentCache
{
public:
    // A list as read back. The items are views into `document`, which lives as long as any copy.
    struct Cached
    {
        std::shared_ptr<const JsonDocument> document;
        std::vector<Json> items;
        QDateTime fetchedAt;

        std::chrono::milliseconds age(const QDateTime& now = Clock::now()) const;
        bool isFresherThan(std::chrono::seconds limit, const QDateTime& now = Clock::now()) const;
    };

    explicit DocumentCache(LocalStore store);

    // "p_" + profile id + "_" + name.
    static QString key(const QString& profileId, const QString& name);

    // Absent when there is no such document, it is not an object, or its fetch time is unreadable.
    QCoro::Task<std::optional<Cached>> readList(QString key) const;
    // Stamps the list with the current time. A failed write is logged and otherwise ignored.
    QCoro::Task<void> writeList(QString key, boost::json::array items) const;
    // Deletes every document and cache file of the playlist except the viewers' user data.
    QCoro::Task<void> invalidateProfile(QString profileId) const;

private:
    LocalStore m_store;
};
