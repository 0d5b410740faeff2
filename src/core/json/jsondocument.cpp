#include "core/json/jsondocument.h"

namespace {

// Small documents (settings, answers of one record) share one parser so that its buffers are made
// once; a large one gets its own, so the shared parser never keeps megabytes alive.
constexpr size_t sharedParserLimit = 256 * 1024;

simdjson::dom::parser& sharedParser()
{
    static thread_local simdjson::dom::parser parser;
    return parser;
}

} // namespace

JsonDocument::JsonDocument(std::unique_ptr<simdjson::dom::document> document)
    : m_document(std::move(document))
{
}

std::optional<JsonDocument> JsonDocument::parse(std::string_view utf8)
{
    auto document = std::make_unique<simdjson::dom::document>();
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    simdjson::error_code error;
    if (utf8.size() <= sharedParserLimit) {
        error = sharedParser().parse_into_document(*document, bytes, utf8.size()).error();
    } else {
        simdjson::dom::parser parser;
        error = parser.parse_into_document(*document, bytes, utf8.size()).error();
    }
    if (error != simdjson::SUCCESS)
        return std::nullopt;
    return JsonDocument(std::move(document));
}

simdjson::dom::element JsonDocument::root() const
{
    return m_document->root();
}
