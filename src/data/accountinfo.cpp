/*
 * Judges an account by the values its sign-in reported, and works out the server's zone from a
 * name or from two clock readings.
 */
#include "data/accountinfo.h"

#include "data/models/clock.h"

bool AccountInfo::isExpired() const
{
    return expiresAt.has_value() && *expiresAt < Clock::now();
}

std::optional<QTimeZone> AccountInfo::serverZone() const
{
    if (serverTimezone) {
        const QTimeZone named(serverTimezone->trimmed().toUtf8());
        if (named.isValid())
            return named;
    }
    if (serverTimeNow && serverTimestampNow) {
        QDateTime wall = QDateTime::fromString(serverTimeNow->trimmed(), u"yyyy-MM-dd HH:mm:ss");
        if (wall.isValid()) {
            wall.setTimeSpec(Qt::UTC);
            // Reading the wall text as UTC makes this difference the zone's offset: 3598 seconds
            // gives (3598 + 450) / 900 = 4 quarters, or 3600. Division truncates toward zero, so
            // negative offsets subtract the 450.
            const qint64 ahead = wall.toSecsSinceEpoch() - *serverTimestampNow;
            // The two values are read a moment apart; zones are whole quarter hours.
            const qint64 quarters = (ahead + (ahead >= 0 ? 450 : -450)) / 900;
            if (quarters >= -14 * 4 && quarters <= 14 * 4)
                return QTimeZone(int(quarters * 900));
        }
    }
    return std::nullopt;
}

bool AccountInfo::isActive() const
{
    return auth && !isExpired() && status.value_or(QString()).toLower() != QLatin1String("banned");
}
