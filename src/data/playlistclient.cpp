/*
 * Gives the clients one shared User-Agent choice and one shared failure for closed connections.
 */
#include "data/playlistclient.h"

QString PlaylistClients::userAgentFor(const Profile& profile)
{
    // A present but empty value is kept.
    return profile.userAgent.value_or(QString::fromLatin1(defaultUserAgent));
}

Failure PlaylistClients::closedFailure()
{
    return Failure(FailureKind::unknown, QStringLiteral("This connection was already closed."));
}
