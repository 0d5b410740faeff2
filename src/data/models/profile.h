#pragma once

#include "data/models/playlistkind.h"
#include "data/models/streamformat.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <boost/json/object.hpp>
#include <optional>

class Json;
class PasswordVault;

// One saved provider account: an Xtream panel or an M3U link. In memory the password is plain,
// because the clients must send it; on disk it is only ever in the vault's protected form.
// Times read are kept in UTC: a local QDateTime holds wall-clock time and would move to another
// instant if the system's zone changed while the program runs.
struct Profile
{
    QString id;
    QString name;
    PlaylistKind kind = PlaylistKind::xtream;
    QUrl baseUrl;
    QString username;
    QString password;
    std::optional<QUrl> epgUrl;
    StreamFormat format = StreamFormat::automatic;
    std::optional<QString> userAgent;
    QDateTime createdAt;
    std::optional<QDateTime> lastUsedAt;

    // Only these may change after creation.
    struct Changes
    {
        std::optional<QString> name;
        std::optional<QUrl> baseUrl;
        std::optional<QString> username;
        std::optional<QString> password;
        std::optional<QDateTime> lastUsedAt;
    };
    Profile copyWith(const Changes& changes) const;

    // When it was last used, or made when never used: the order of the playlists list.
    QDateTime lastActivity() const { return lastUsedAt.value_or(createdAt); }
    // "name <host:port>" for logs; never the user name or password.
    QString redacted() const;
    // What the log must never show while this playlist is connected: the password, and for an M3U
    // link the credential values in its query, which often differ from the stored password.
    QStringList secrets() const;

    // Absent without an id or a base address with a scheme. A password the vault cannot open
    // reads as empty.
    static std::optional<Profile> fromJson(const Json& json, const PasswordVault& vault);
    // Absent when the password cannot be protected: it is never written in the clear.
    std::optional<boost::json::object> toJson(const PasswordVault& vault) const;

    bool operator==(const Profile&) const = default;
};
