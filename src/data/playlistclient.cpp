#include "data/playlistclient.h"

Failure PlaylistClients::closedFailure()
{
    return Failure(FailureKind::unknown, QStringLiteral("This connection was already closed."));
}
