#pragma once

#include "catalog.h"

#include <string>

class JsonWriter;

// The JSON of the listing actions (categories, live streams, films, series) for a generated
// catalogue, element shapes as real panels send them.
class ListingWriter
{
public:
    ListingWriter(const Catalog& catalog, bool asciiOnly);

    std::string categories(Catalog::Kind kind) const;
    std::string liveStreams(const std::string& categoryId) const;
    std::string vodStreams(const std::string& categoryId) const;
    std::string series(const std::string& categoryId) const;

    // The rating pair as listings and details write it.
    static void writeRating(JsonWriter& out, int form, double rating);
    // "Drama / Family" in the item's language.
    static std::string genreOf(int language, int genre);

private:
    const Catalog& m_catalog;
    bool m_asciiOnly;
};
