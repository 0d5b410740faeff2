/*
 * Writes JSON by appending to one string, with no tree in between. beforeValue() places the
 * commas: each open object or array has a flag in m_hasItems, and m_afterKey lets a value follow
 * its key directly. The calls chain and must be nested correctly by the caller, since the writer
 * does not check them. quote() escapes both keys and strings, and with asciiOnly its output is
 * pure ASCII.
 */
#include "jsonwriter.h"

#include <charconv>
#include <cstdio>

JsonWriter::JsonWriter(std::size_t reserve, bool asciiOnly) : m_asciiOnly(asciiOnly)
{
    m_out.reserve(reserve);
}

void JsonWriter::beforeValue()
{
    // The key has already placed the comma and set the flag, so its value adds none: two pairs
    // come out as {"a":1,"b":2}.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // At the top level no container is open and nothing is separated.
    if (!m_hasItems.empty()) {
        if (m_hasItems.back())
            m_out += ',';
        m_hasItems.back() = true;
    }
}

JsonWriter& JsonWriter::beginObject()
{
    // The comma belongs to the enclosing container, so this comes before the push. The other way
    // round, an object inside an array would set its own flag and begin with a comma.
    beforeValue();
    m_out += '{';
    m_hasItems.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    m_out += '}';
    // Needs an open container; pop_back on an empty vector is undefined.
    m_hasItems.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    beforeValue();
    m_out += '[';
    m_hasItems.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    m_out += ']';
    m_hasItems.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    beforeValue();
    quote(m_out, name, m_asciiOnly);
    m_out += ':';
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::str(std::string_view text)
{
    beforeValue();
    quote(m_out, text, m_asciiOnly);
    return *this;
}

JsonWriter& JsonWriter::num(std::int64_t value)
{
    beforeValue();
    // The longest 64-bit value takes 20 characters with its sign.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    m_out.append(buffer, end);
    return *this;
}

JsonWriter& JsonWriter::dec(double value)
{
    beforeValue();
    char buffer[32];
    // Gives the shortest text that reads back as the same double, whatever the locale. The value
    // must be finite, as JSON has no form for nan or inf.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    m_out.append(buffer, end);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value)
{
    beforeValue();
    m_out += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null()
{
    beforeValue();
    m_out += "null";
    return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json)
{
    beforeValue();
    // Goes in unescaped and unchecked, so json must be one complete value.
    m_out += json;
    return *this;
}

namespace {

void appendUnit(std::string& out, unsigned unit)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
    out += buffer;
}

// Reads one UTF-8 sequence at text[i]; answers the code point (U+FFFD for a malformed one) and the
// number of bytes it took.
unsigned decodeUtf8(std::string_view text, std::size_t i, std::size_t& length)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    // Bytes 0x80 to 0xC1 and 0xF5 upwards cannot start a valid sequence and are refused.
    const int extra = lead >= 0xF0 && lead < 0xF5   ? 3
                      : lead >= 0xE0 && lead < 0xF0 ? 2
                      : lead >= 0xC2 && lead < 0xE0 ? 1
                                                    : -1;
    length = 1;
    if (extra < 0)
        return 0xFFFD;
    // The shift leaves the lead byte's payload bits, 0x1F, 0x0F or 0x07. For 0xC3 0xA9 that is 3,
    // then 3 << 6 | 0x29 = 0xE9.
    unsigned cp = lead & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        const std::size_t at = i + static_cast<std::size_t>(k);
        if (at >= text.size() || (byte(at) & 0xC0) != 0x80) {
            // Counts only the bytes before the bad one, which is then read afresh: 0xE2 followed
            // by "a" gives U+FFFD and then "a".
            length = static_cast<std::size_t>(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(at) & 0x3F);
    }
    length = static_cast<std::size_t>(extra) + 1;
    return cp;
}

} // namespace

void JsonWriter::quote(std::string& out, std::string_view text, bool asciiOnly)
{
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        // Runs of plain characters go in at once; listings are mostly those.
        std::size_t plain = i;
        while (plain < text.size()) {
            const unsigned char p = static_cast<unsigned char>(text[plain]);
            if (p < 0x20 || p >= 0x80 || p == '"' || p == '\\' || p == '/')
                break;
            ++plain;
        }
        if (plain > i) {
            out.append(text.substr(i, plain - i));
            i = plain;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '/':
                out += "\\/";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20)
                    appendUnit(out, c);
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        std::size_t length = 1;
        const unsigned cp = decodeUtf8(text, i, length);
        // A well-formed sequence is copied as it stands; a malformed one falls through and is
        // written as the escape for U+FFFD.
        if (!asciiOnly && cp != 0xFFFD) {
            out.append(text.substr(i, length));
        } else if (cp >= 0x10000) {
            // Above U+FFFF one escape is too short, so a surrogate pair is written: U+1F600 leaves
            // 0xF600, whose upper bits give d83d and lower ten bits de00.
            const unsigned v = cp - 0x10000;
            appendUnit(out, 0xD800 + (v >> 10));
            appendUnit(out, 0xDC00 + (v & 0x3FF));
        } else {
            appendUnit(out, cp);
        }
        i += length;
    }
    out += '"';
}
