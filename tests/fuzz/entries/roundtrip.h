#pragma once

#include "core/json/json.h"
#include "core/json/trydecodejson.h"

#include <boost/json.hpp>
#include <optional>

// Writes a record's compact form as text and reads it back through the same reader, as the caches do.
template <typename Read>
auto readBack(const boost::json::object& compact, Read read)
{
    const std::string text = boost::json::serialize(compact);
    const auto document = tryDecodeJson(QByteArrayView(text.data(), qsizetype(text.size())));
    using Value = decltype(read(Json()));
    if (!document)
        return Value{};
    return read(Json::of(document->root()));
}
