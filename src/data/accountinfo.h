#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// A provider's account state as the sign-in reported it. The M3U client makes a fixed, always active one.
struct AccountInfo
{
    bool auth = false;
    std::optional<QString> status;
    std::optional<QDateTime> expiresAt;
    bool isTrial = false;
    std::optional<qint64> activeConnections;
    std::optional<qint64> maxConnections;
    std::optional<QString> message;

    // The subscription ended before the current time (an absent end never expires).
    bool isExpired() const;
    // Signed in, not expired and not banned (an absent status is not banned).
    bool isActive() const;

    bool operator==(const AccountInfo&) const = default;
};
