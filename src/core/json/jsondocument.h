#pragma once

#include <memory>
#include <optional>
#include <simdjson.h>
#include <string_view>

// Owns one parsed JSON document and keeps the elements read from it alive. Moving it keeps them
// valid too (the document itself stays where it is on the heap); they die with the last owner.
class JsonDocument
{
public:
    // Strict JSON (RFC 8259); absent when the text is not one complete value.
    static std::optional<JsonDocument> parse(std::string_view utf8);

    simdjson::dom::element root() const;

private:
    explicit JsonDocument(std::unique_ptr<simdjson::dom::document> document);

    std::unique_ptr<simdjson::dom::document> m_document;
};
