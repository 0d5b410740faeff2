/*
 * The view overload does the parsing; the other two only hand it their bytes.
 */
#include "core/json/trydecodejson.h"

#include "core/json/textscan.h"

std::optional<JsonDocument> tryDecodeJson(QByteArrayView utf8)
{
    std::string_view text(utf8.data(), size_t(utf8.size()));
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    text = TextScan::trimmed(text);
    if (text.empty())
        return std::nullopt;
    if (auto document = JsonDocument::parse(text))
        return document;
    const size_t bracket = text.find_first_of("[{");
    // A bracket at 0 would only parse the same failed text again; for "note {}" it is at 5, so
    // "{}" is tried.
    if (bracket == std::string_view::npos || bracket == 0)
        return std::nullopt;
    return JsonDocument::parse(text.substr(bracket));
}

std::optional<JsonDocument> tryDecodeJson(const QByteArray& utf8)
{
    return tryDecodeJson(QByteArrayView(utf8));
}

std::optional<JsonDocument> tryDecodeJson(const QString& text)
{
    return tryDecodeJson(QByteArrayView(text.toUtf8()));
}
