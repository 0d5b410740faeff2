#pragma once

#include "core/json/json.h"
#include "core/json/jsondocument.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <string>

// A parsed JSON text kept alive together with the view the records read.
struct JsonFixture
{
    explicit JsonFixture(const std::string& text) : document(JsonDocument::parse(text))
    {
        EXPECT_TRUE(document.has_value()) << "not JSON: " << text;
    }
    explicit JsonFixture(const boost::json::object& object) : JsonFixture(boost::json::serialize(object)) {}

    Json json() const { return document ? Json::of(document->root()) : Json(); }

    std::optional<JsonDocument> document;
};

// Keys of a compact form in the order they were written.
inline std::vector<std::string> keysOf(const boost::json::object& object)
{
    std::vector<std::string> keys;
    for (const auto& member : object)
        keys.emplace_back(member.key());
    return keys;
}

// Writes a record, parses the text and reads it back with `read`.
template <class Record, class Read>
auto throughCompactForm(const Record& record, Read read)
{
    JsonFixture fixture(record.toJson());
    return read(fixture.json());
}
