#pragma once

#include "core/json/json.h"
#include "data/models/mediakind.h"

#include <QString>
#include <boost/json/object.hpp>
#include <optional>

// A category of one listing; its id is unique only within its kind, which the caller knows.
struct Category
{
    QString categoryId;
    QString categoryName;
    MediaKind kind = MediaKind::live;
    std::optional<QString> parentId;

    // Nothing without `category_id` or `category_name`.
    static std::optional<Category> fromJson(const Json& json, MediaKind kind);
    // The kind is not written: the cache it sits in says it.
    boost::json::object toJson() const;

    bool operator==(const Category&) const = default;
};
