/*
 * Merges two objects by writing one JSON text, first the base members that are not overridden,
 * then all of the overriding ones, and parsing it again.
 */
#include "data/models/jsonmerge.h"

#include <boost/json.hpp>
#include <simdjson.h>
#include <string>

namespace {

bool hasMember(simdjson::dom::object object, std::string_view key)
{
    for (auto field : object) {
        if (field.key == key)
            return true;
    }
    return false;
}

void appendMember(std::string& text, std::string_view key, simdjson::dom::element value)
{
    // A size above 1 means a member already follows the opening brace.
    if (text.size() > 1)
        text += ',';
    // The parser hands keys over unescaped, so quotes and backslashes in them must be escaped
    // again.
    text += boost::json::serialize(boost::json::value(boost::json::string(key)));
    text += ':';
    text += simdjson::minify(value);
}

} // namespace

JsonDocument jsonMerge(const Json& base, const Json& over)
{
    const simdjson::dom::object baseObject = base.raw();
    const simdjson::dom::object overObject = over.raw();
    std::string text = "{";
    for (auto field : baseObject) {
        // Skipping overridden members here keeps the same key from appearing twice in the text.
        if (!hasMember(overObject, field.key))
            appendMember(text, field.key, field.value);
    }
    for (auto field : overObject)
        appendMember(text, field.key, field.value);
    text += '}';
    if (auto merged = JsonDocument::parse(text))
        return std::move(*merged);
    return *JsonDocument::parse("{}");
}
