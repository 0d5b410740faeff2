#pragma once

#include <QString>
#include <boost/json/object.hpp>
#include <optional>

class Json;

// One person using the device. Viewers are shared by every playlist; each viewer's data is kept
// per playlist under storageIdFor. The default viewer has the empty id and cannot be removed.
struct Viewer
{
    static constexpr int colourCount = 8;

    QString id;
    QString name;
    int colour = 0;
    bool restricted = false;

    static Viewer defaultViewer() { return {}; }

    bool isDefault() const { return id.isEmpty(); }
    // Which of the avatar colours this viewer shows.
    int colourIndex() const { return ((colour % colourCount) + colourCount) % colourCount; }
    // The default viewer keeps the plain playlist id, so a device that never had a second viewer
    // keeps its data.
    QString storageIdFor(const QString& playlistId) const;
    Viewer copyWith(const QString& newName, bool newRestricted) const;

    // Absent without an id or a name, except for the default viewer's entry (the empty id).
    static std::optional<Viewer> fromJson(const Json& json);
    boost::json::object toJson() const;

    bool operator==(const Viewer&) const = default;
};
