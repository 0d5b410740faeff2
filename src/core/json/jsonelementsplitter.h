#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Cuts a streamed JSON document (a top-level array, or an object keyed by ids) into the texts of its
// top-level array and object elements, chunk by chunk, holding only the unfinished element. Works on
// UTF-8 bytes: every structural character is ASCII, and other characters pass through unchanged.
// Scalars between elements never reach the result; brackets and commas inside their texts are not
// taken for structure.
class JsonElementSplitter
{
public:
    // The element texts completed within this chunk, in document order, from the opening bracket to
    // the matching closing one, exactly as in the input.
    std::vector<std::string> addChunk(std::string_view chunk);
    // Hands each completed element to `onElement` instead; the view lives only during the call. When
    // it answers false the rest of the chunk is left unread and this returns false.
    bool addChunk(std::string_view chunk, const std::function<bool(std::string_view element)>& onElement);

    // Whether the top-level "[" or "{" has been seen.
    bool started() const { return m_started; }

private:
    // Inside an element: the position just past its closing bracket, or nullptr when it goes on past `end`.
    const char* scanElement(const char* p, const char* end);
    const char* scanElementBytewise(const char* p, const char* end);

    bool m_started = false;
    bool m_topLevelObject = false;
    bool m_awaitingKey = false;
    bool m_inElement = false;
    bool m_inString = false;
    bool m_escaped = false;
    int m_depth = 0;
    std::string m_buffer;
};
