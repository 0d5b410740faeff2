/*
 * Turns snapshots into JSON objects and back, and forms the keys they are stored under. A snapshot
 * is normally keyed by its kind and id; a key of its own replaces that one, and a key passed to
 * toJson() overrides both.
 */
#include "data/models/mediasnapshot.h"

#include "core/json/json.h"
#include "data/models/jsontext.h"

QString MediaSnapshot::keyFor(MediaKind kind, const QString& id)
{
    return mediaKindName(kind) + u':' + id;
}

MediaSnapshot MediaSnapshot::withStorageKey(const QString& storageKey) const
{
    MediaSnapshot copy = *this;
    copy.key = storageKey;
    return copy;
}

std::optional<MediaSnapshot> MediaSnapshot::fromJson(const Json& json)
{
    auto id = json.str("id");
    auto title = json.str("title");
    if (!id || !title)
        return std::nullopt;
    // The values follow the declaration order of the fields. Several neighbours share one type, so
    // a swapped pair would still compile.
    return MediaSnapshot{std::move(*id),     mediaKindFromName(json.text("kind")).value_or(MediaKind::movie),
                         std::move(*title),  json.str("subtitle"),
                         json.str("poster"), json.str("stream_id"),
                         json.str("ext"),    json.str("key")};
}

boost::json::object MediaSnapshot::toJson(const std::optional<QString>& storageKey) const
{
    boost::json::object object;
    // The key in effect is written even when it was derived from kind and id, so the record names
    // its own key.
    object["key"] = jsonText(storageKey ? *storageKey : lookupKey());
    object["id"] = jsonText(id);
    object["kind"] = jsonText(mediaKindName(kind));
    object["title"] = jsonText(title);
    object["subtitle"] = jsonText(subtitle);
    object["poster"] = jsonText(poster);
    object["stream_id"] = jsonText(streamId);
    object["ext"] = jsonText(ext);
    return object;
}
