#pragma once

#include "core/json/jsondocument.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

// Reads a provider answer or a stored document leniently: one byte-order mark and surrounding white
// space are dropped, and when the whole text is not JSON, the text from its first "[" or "{" is tried
// (servers print warnings before the JSON). Absent when neither reads.
std::optional<JsonDocument> tryDecodeJson(QByteArrayView utf8);
// Picks the bytes overload for a QByteArray, which could otherwise also convert to QString.
std::optional<JsonDocument> tryDecodeJson(const QByteArray& utf8);
std::optional<JsonDocument> tryDecodeJson(const QString& text);
