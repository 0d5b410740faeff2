#include "data/accountinfo.h"

#include "data/models/clock.h"

bool AccountInfo::isExpired() const
{
    return expiresAt.has_value() && *expiresAt < Clock::now();
}

bool AccountInfo::isActive() const
{
    return auth && !isExpired() && status.value_or(QString()).toLower() != QLatin1String("banned");
}
