#pragma once

#include "core/failure.h"

// The one place where the standard failures are made, with their English messages and text keys.
namespace Failures {

Failure network(std::optional<QString> cause = std::nullopt, std::optional<StackTrace> stack = std::nullopt);
Failure timeout(std::optional<QString> cause = std::nullopt, std::optional<StackTrace> stack = std::nullopt);
Failure auth(std::optional<QString> message = std::nullopt);
Failure server(int status);
// `what` is a phrase such as "That playlist".
Failure notFound(const QString& what);
Failure badResponse(std::optional<QString> cause = std::nullopt, std::optional<StackTrace> stack = std::nullopt);
Failure notAPlaylist();
Failure storage(std::optional<QString> cause = std::nullopt, std::optional<StackTrace> stack = std::nullopt);
Failure playback(QString message, std::optional<QString> cause, QString key);
Failure unknown(std::optional<QString> cause = std::nullopt, std::optional<StackTrace> stack = std::nullopt);

} // namespace Failures
