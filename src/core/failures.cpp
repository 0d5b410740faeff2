/*
 * Builds ready-made Failure objects, each pairing a kind with an English log message and, for
 * most, the text key that screens translate. The functions share no state and do not call each
 * other. Causes and stack traces are optional and are moved through unchanged, so a caller can
 * pass on whatever it caught.
 */
#include "core/failures.h"

using namespace Qt::StringLiterals;

namespace Failures {

Failure network(std::optional<QString> cause, std::optional<StackTrace> stack)
{
    return Failure(FailureKind::network, u"Could not reach the server. Check your internet connection."_s,
                   u"failure.network.body"_s, {}, std::move(cause), std::move(stack));
}

Failure timeout(std::optional<QString> cause, std::optional<StackTrace> stack)
{
    return Failure(FailureKind::timeout, u"The server took too long to respond."_s, u"failure.timeout.body"_s, {},
                   std::move(cause), std::move(stack));
}

Failure auth(std::optional<QString> message)
{
    // A message of the caller's own goes without a text key, since the fixed key below belongs to
    // the rejected-login wording.
    if (message)
        return Failure(FailureKind::auth, *message);
    return Failure(FailureKind::auth, u"Your username or password was rejected."_s, u"failure.auth.body"_s);
}

Failure server(int status)
{
    // The status travels as text for the message and the key's placeholder, and as a number for
    // status(): 503 gives "(503)", {status: "503"} and 503.
    const QString code = QString::number(status);
    return Failure(FailureKind::server, u"The server reported an error ("_s + code + u")."_s,
                   u"failure.server.body"_s, {{u"status"_s, code}}, std::nullopt, std::nullopt, status);
}

Failure notFound(const QString& what)
{
    return Failure(FailureKind::notFound, what + u" could not be found."_s);
}

Failure badResponse(std::optional<QString> cause, std::optional<StackTrace> stack)
{
    return Failure(FailureKind::badResponse, u"The server sent a response this app could not read."_s,
                   u"failure.badResponse.body"_s, {}, std::move(cause), std::move(stack));
}

Failure notAPlaylist()
{
    // Same kind as badResponse, so code that looks at kind() treats both alike; only the message
    // and the key differ.
    return Failure(FailureKind::badResponse, u"That address answered, but it was not a playlist. Check the link."_s,
                   u"failure.badResponse.notPlaylist"_s);
}

Failure storage(std::optional<QString> cause, std::optional<StackTrace> stack)
{
    return Failure(FailureKind::storage, u"Could not read or write local data."_s, u"failure.storage.body"_s, {},
                   std::move(cause), std::move(stack));
}

Failure playback(QString message, std::optional<QString> cause, QString key)
{
    return Failure(FailureKind::playback, std::move(message), std::move(key), {}, std::move(cause));
}

Failure unknown(std::optional<QString> cause, std::optional<StackTrace> stack)
{
    return Failure(FailureKind::unknown, u"Something went wrong."_s, u"failure.unknown.body"_s, {}, std::move(cause),
                   std::move(stack));
}

} // namespace Failures
