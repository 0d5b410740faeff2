#include "core/json/jsonelementsplitter.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ONDRIL_SPLITTER_SSE2 1
#endif

namespace {

// The first byte in [p, end) equal to one of Cs, or end. Most of a listing is string bodies, so the
// scan is what makes splitting cheap: 16 bytes per step where SSE2 is there.
template <char... Cs> const char* findAny(const char* p, const char* end)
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

// Bit i of each mask describes byte i of a 64-byte block.
struct BlockMasks
{
    uint64_t quote = 0;
    uint64_t backslash = 0;
    uint64_t open = 0;  // "{" or "["
    uint64_t close = 0; // "}" or "]"
};

BlockMasks classify(const char* block)
{
    BlockMasks m;
#ifdef ONDRIL_SPLITTER_SSE2
    // "[" and "{" differ only in bit 0x20, as do "]" and "}".
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), caseBit = _mm_set1_epi8(0x20),
                  open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}');
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
        const __m128i folded = _mm_or_si128(v, caseBit);
        const int shift = 16 * k;
        m.quote |= uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)))) << shift;
        m.backslash |= uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, backslash)))) << shift;
        m.open |= uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(folded, open)))) << shift;
        m.close |= uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(folded, close)))) << shift;
    }
#else
    for (int i = 0; i < 64; ++i) {
        const char c = block[i];
        const uint64_t bit = uint64_t(1) << i;
        if (c == '"')
            m.quote |= bit;
        else if (c == '\\')
            m.backslash |= bit;
        else if (c == '{' || c == '[')
            m.open |= bit;
        else if (c == '}' || c == ']')
            m.close |= bit;
    }
#endif
    return m;
}

// Bit i: the bytes up to and including i hold an odd number of set bits.
uint64_t prefixXor(uint64_t x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// The bytes escaped by a backslash (bit i: byte i follows an odd run of backslashes), given whether
// the first byte is escaped by the block before. This is the branch-free run parity trick that SIMD
// JSON parsers use: subtracting each run from the odd bits tells odd runs from even ones.
uint64_t escapedBytes(uint64_t backslash, bool firstEscaped)
{
    const uint64_t carry = firstEscaped ? 1 : 0;
    if (backslash == 0)
        return carry;
    constexpr uint64_t oddBits = 0xAAAAAAAAAAAAAAAAULL;
    const uint64_t potential = backslash & ~carry;
    const uint64_t codes = (((potential << 1) | oddBits) - potential) ^ oddBits;
    return codes ^ (backslash | carry);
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

        if (m_inElement) {
            const char* after = scanElement(p, end);
            if (!after)
                break;
            p = after;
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
            continue;
        }

        // A string outside elements (a key, or a scalar text between elements): its brackets, commas
        // and colons are not structure.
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

const char* JsonElementSplitter::scanElement(const char* p, const char* end)
{
    // 64 bytes at a time: which quotes are real (not escaped), hence which bytes lie in strings, hence
    // which brackets count. Valid JSON has backslashes only inside strings; a block where one stands
    // outside goes through the byte-wise rules instead, so the result is always theirs.
    char tail[64];
    while (p < end) {
        const auto n = int(std::min<std::ptrdiff_t>(64, end - p));
        const char* block = p;
        if (n < 64) {
            std::memcpy(tail, p, size_t(n));
            std::memset(tail + n, ' ', size_t(64 - n)); // white space changes no state
            block = tail;
        }
        const BlockMasks m = classify(block);
        const uint64_t escaped = escapedBytes(m.backslash, m_escaped);
        const uint64_t inString = prefixXor(m.quote & ~escaped) ^ (m_inString ? ~uint64_t(0) : 0);
        if ((m.backslash & ~inString) != 0) {
            if (const char* after = scanElementBytewise(p, p + n))
                return after;
            p += n;
            continue;
        }
        uint64_t brackets = (m.open | m.close) & ~inString;
        while (brackets != 0) {
            const int i = std::countr_zero(brackets);
            if ((m.open >> i) & 1) {
                ++m_depth;
            } else if (--m_depth == 0) {
                m_inString = false;
                m_escaped = false;
                return p + i + 1;
            }
            brackets &= brackets - 1;
        }
        m_inString = (inString >> (n - 1)) & 1;
        m_escaped = n < 64 ? (escaped >> n) & 1 : (m.backslash & ~escaped & (uint64_t(1) << 63)) != 0;
        p += n;
    }
    return nullptr;
}

const char* JsonElementSplitter::scanElementBytewise(const char* p, const char* end)
{
    for (; p < end; ++p) {
        const char c = *p;
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inString = false;
        } else if (c == '"') {
            m_inString = true;
        } else if (c == '{' || c == '[') {
            ++m_depth;
        } else if ((c == '}' || c == ']') && --m_depth == 0) {
            return p + 1;
        }
    }
    return nullptr;
}
