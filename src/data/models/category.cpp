/*
 * Reads and writes one category record; the kind comes from the caller, and a missing parent is no
 * reason to refuse the record.
 */
#include "data/models/category.h"

#include "data/models/catalogfields.h"

std::optional<Category> Category::fromJson(const Json& json, MediaKind kind)
{
    auto id = json.str("category_id");
    auto name = json.str("category_name");
    // Both are checked before being moved from below.
    if (!id || !name)
        return std::nullopt;
    return Category{std::move(*id), std::move(*name), kind, json.str("parent_id")};
}

boost::json::object Category::toJson() const
{
    using namespace CatalogFields;
    boost::json::object json;
    json["category_id"] = text(categoryId);
    json["category_name"] = text(categoryName);
    json["parent_id"] = text(parentId);
    return json;
}
