#include "core/json/jsonelementsplitter.h"

#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ONDRIL_SPLITTER_SSE2 1
#endif

namespace {

// The first byte in [p, end) equal to one of Cs, or end. Most of a listing is string bodies, so the
// scan is what makes splitting cheap: 16 bytes per step where SSE2 is there.
template <char... Cs>
const char* findAny(const char* p, const char* end)
{
#ifdef ONDRIL_SPLITTER_SSE2
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(Cs)))), ...);
        const auto mask = unsigned(_mm_movemask_epi8(hits));
        if (mask != 0)
            return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (((*p == Cs) || ...))
            return p;
    return end;
}

} // namespace

std::vector<std::string> JsonElementSplitter::addChunk(std::string_view chunk)
{
    std::vector<std::string> out;
    addChunk(chunk, [&out](std::string_view element) {
        out.emplace_back(element);
        return true;
    });
    return out;
}

bool JsonElementSplitter::addChunk(std::string_view chunk,
                                   const std::function<bool(std::string_view element)>& onElement)
{
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    // Where the current element's bytes begin in this chunk; they are copied to the buffer only when
    // the element runs past the chunk's end.
    const char* elementStart = p;

    while (p < end) {
        if (!m_started) {
            p = findAny<'[', '{'>(p, end);
            if (p == end)
                break;
            m_started = true;
            if (*p == '{')
                m_topLevelObject = m_awaitingKey = true;
            ++p;
            continue;
        }

        // Inside a string, in an element or not (a key, or a scalar text between elements): its
        // brackets, commas and colons are not structure.
        if (m_inString) {
            if (m_escaped) {
                m_escaped = false;
                ++p;
                continue;
            }
            p = findAny<'"', '\\'>(p, end);
            if (p == end)
                break;
            if (*p == '\\')
                m_escaped = true;
            else
                m_inString = false;
            ++p;
            continue;
        }

        if (m_inElement) {
            p = findAny<'"', '{', '[', '}', ']'>(p, end);
            if (p == end)
                break;
            const char c = *p++;
            if (c == '"') {
                m_inString = true;
            } else if (c == '{' || c == '[') {
                ++m_depth;
            } else if (--m_depth == 0) {
                m_inElement = false;
                if (m_topLevelObject)
                    m_awaitingKey = true;
                bool goOn;
                if (m_buffer.empty()) {
                    goOn = onElement(std::string_view(elementStart, size_t(p - elementStart)));
                } else {
                    m_buffer.append(elementStart, size_t(p - elementStart));
                    goOn = onElement(m_buffer);
                    m_buffer.clear();
                }
                if (!goOn)
                    return false;
            }
            continue;
        }

        if (!m_topLevelObject || !m_awaitingKey) {
            // In the position of an element.
            p = m_topLevelObject ? findAny<'{', '[', '"', ','>(p, end) : findAny<'{', '[', '"'>(p, end);
            if (p == end)
                break;
            const char c = *p;
            if (c == '"') {
                m_inString = true;
                ++p;
            } else if (c == ',') {
                m_awaitingKey = true;
                ++p;
            } else {
                m_inElement = true;
                m_depth = 1;
                elementStart = p++;
            }
            continue;
        }

        // Between members of a top-level object: a colon ends the key part.
        p = findAny<'"', ':'>(p, end);
        if (p == end)
            break;
        if (*p == '"')
            m_inString = true;
        else
            m_awaitingKey = false;
        ++p;
    }

    if (m_inElement)
        m_buffer.append(elementStart, size_t(end - elementStart));
    return true;
}
