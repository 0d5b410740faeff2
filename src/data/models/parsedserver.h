#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// A server address as the user typed it, normalised: scheme, host, explicit port and any sub-path,
// plus the credentials a pasted link carried in its query.
struct ParsedServer
{
    QUrl baseUrl;
    std::optional<QString> username;
    std::optional<QString> password;

    bool hasCredentials() const
    {
        return username && !username->isEmpty() && password && !password->isEmpty();
    }
};
