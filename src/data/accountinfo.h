#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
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
    // The panel's clock from the sign-in answer's server_info: its zone name ("Europe/London"), its
    // wall-clock time as text in that zone, and the same instant in epoch seconds. Absent for M3U.
    std::optional<QString> serverTimezone;
    std::optional<QString> serverTimeNow;
    std::optional<qint64> serverTimestampNow;

    // The subscription ended before the current time (an absent end never expires).
    bool isExpired() const;
    // Signed in, not expired and not banned (an absent status is not banned).
    bool isActive() const;
    // The zone the panel counts its times in: its named zone when this system knows it, else the
    // offset between its clock text and its epoch time (to the quarter hour). None when neither is given.
    std::optional<QTimeZone> serverZone() const;

    bool operator==(const AccountInfo&) const = default;
};
