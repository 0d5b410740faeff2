#include "data/models/viewer.h"

#include "core/json/json.h"
#include "data/models/jsontext.h"

QString Viewer::storageIdFor(const QString& playlistId) const
{
    return isDefault() ? playlistId : playlistId + u'_' + id;
}

Viewer Viewer::copyWith(const QString& newName, bool newRestricted) const
{
    return {id, newName, colour, newRestricted};
}

std::optional<Viewer> Viewer::fromJson(const Json& json)
{
    const int colour = int(json.integer("colour").value_or(0));
    const bool restricted = json.boolean("restricted", false);
    auto id = json.str("id");
    if (!id) {
        // The default viewer is written with the empty id; read it back with the name and flag it was
        // given, or a renamed default viewer would lose its name at the next start.
        if (const auto raw = json["id"]; raw && raw->is_string())
            return Viewer{QString(), json.text("name"), colour, restricted};
        return std::nullopt;
    }
    auto name = json.str("name");
    if (!name)
        return std::nullopt;
    return Viewer{std::move(*id), std::move(*name), colour, restricted};
}

boost::json::object Viewer::toJson() const
{
    boost::json::object object;
    object["id"] = jsonText(id);
    object["name"] = jsonText(name);
    object["colour"] = colour;
    object["restricted"] = restricted;
    return object;
}
