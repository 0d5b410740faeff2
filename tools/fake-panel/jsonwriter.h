#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes JSON text the way PHP's json_encode does by default ("/" as "\/", non-ASCII as \uXXXX), so
// answers look like a real panel's and listings of 300k entries need no document tree.
class JsonWriter
{
public:
    explicit JsonWriter(std::size_t reserve = 0, bool asciiOnly = true);

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);

    JsonWriter& str(std::string_view text);
    JsonWriter& num(std::int64_t value);
    JsonWriter& dec(double value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    // A value that is already JSON text.
    JsonWriter& raw(std::string_view json);

    JsonWriter& str(std::string_view name, std::string_view text) { return key(name).str(text); }
    JsonWriter& num(std::string_view name, std::int64_t value) { return key(name).num(value); }
    JsonWriter& dec(std::string_view name, double value) { return key(name).dec(value); }
    JsonWriter& null(std::string_view name) { return key(name).null(); }
    JsonWriter& boolean(std::string_view name, bool value) { return key(name).boolean(value); }
    JsonWriter& raw(std::string_view name, std::string_view json) { return key(name).raw(json); }

    const std::string& text() const { return m_out; }
    std::string take() { return std::move(m_out); }

    // Appends the quoted, escaped form of the text.
    static void quote(std::string& out, std::string_view text, bool asciiOnly = true);

private:
    void beforeValue();

    std::string m_out;
    std::vector<bool> m_hasItems;
    bool m_afterKey = false;
    bool m_asciiOnly;
};
