#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Picture and stream addresses as panels send them: "null", "N/A", bare paths and other schemes mean none.
// Gives the trimmed text when it is an http or https address with a host.
std::optional<QString> cleanUrl(const std::optional<QString>& text);
std::optional<QUrl> cleanUri(const std::optional<QString>& text);
