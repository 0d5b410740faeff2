#pragma once

#include "data/models/mediakind.h"

#include <QString>
#include <boost/json/object.hpp>
#include <optional>

class Json;

// What the dashboard needs to show and reopen an item without the catalog: a small copy of a
// channel, film or series, stored in the viewer's data under its key.
struct MediaSnapshot
{
    QString id;
    MediaKind kind = MediaKind::movie;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> poster;
    std::optional<QString> streamId;
    std::optional<QString> ext;
    // The key it is stored under, when that is not keyFor(kind, id) (the player uses the
    // playable item's id).
    std::optional<QString> key;

    // kind name + ":" + id, for example "live:1234"; also the lock key of a category.
    static QString keyFor(MediaKind kind, const QString& id);

    QString lookupKey() const { return key ? *key : keyFor(kind, id); }
    MediaSnapshot withStorageKey(const QString& storageKey) const;

    // Absent without an id or a title; an unknown kind reads as a film.
    static std::optional<MediaSnapshot> fromJson(const Json& json);
    // "key" is the given storage key, else `key`, else keyFor(kind, id).
    boost::json::object toJson(const std::optional<QString>& storageKey = std::nullopt) const;

    bool operator==(const MediaSnapshot&) const = default;
};
