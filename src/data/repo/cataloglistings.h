#pragma once

#include "core/json/json.h"
#include "core/result.h"
#include "data/models/mediakind.h"
#include "data/repo/catalogcontext.h"
#include "data/repo/recordlist.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

// A listing held once and shared by every screen that shows it.
template <typename T>
using SharedList = std::shared_ptr<const RecordList<T>>;

// The three big listings: downloaded as gzip files, parsed as a stream, rewritten as a compact
// cache of the fields the program uses, served from cache at once and refreshed in the background
// when older than the refresh interval. Parses go chunk by chunk on the event loop.
namespace CatalogListings {

template <typename T>
using Reader = std::optional<T> (*)(const Json&);

// "live_all", "vod_all", "series_all": the cache name of a kind's listing.
QString nameOf(MediaKind kind);

// Defined for Channel, Movie and Series.
template <typename T>
QCoro::Task<Result<SharedList<T>>> load(std::shared_ptr<CatalogContext> context, MediaKind kind, Reader<T> reader,
                                        bool forceRefresh);

} // namespace CatalogListings
