/*
 * Turns the provider's account record into the localised lines of the subscription section. Each
 * function picks a text key by what the account holds and fills in dates and numbers for the given
 * locale where the text needs them. A missing end date or maximum gives an empty string.
 */
#include "subscriptiontexts.h"

#include "l10n/apptext.h"
#include "l10n/dateformatter.h"

using namespace Qt::StringLiterals;

namespace SubscriptionTexts {

QString status(const AccountInfo& account, const AppLocale& locale)
{
    if (account.isActive())
        return AppText::lookup(locale, account.isTrial ? u"settings.statusTrial"_s : u"settings.statusActive"_s);
    // A status of only blanks is trimmed to nothing and so reads as inactive, like a missing one.
    const QString own = account.status.value_or(QString()).trimmed();
    return own.isEmpty() ? AppText::lookup(locale, u"settings.statusInactive"_s) : own;
}

QString expiry(const AccountInfo& account, const QDateTime& now, const AppLocale& locale)
{
    if (!account.expiresAt)
        return {};
    const QDateTime& end = *account.expiresAt;
    constexpr qint64 secondsPerDay = 24 * 60 * 60;
    // Integer division truncates toward zero: -12 h is day 0, -36 h is day -1.
    const qint64 days = now.secsTo(end) / secondsPerDay;
    const QString date = DateFormatter::format(end, u"yMMMd", locale.code);
    if (days < 0)
        return AppText::lookup(locale, u"settings.expired"_s, {{u"date"_s, date}});
    // An end 80000 s ahead gives 80000 / 86400 = 0 and lands here; 90000 s gives 1 and goes on to
    // the days text.
    if (days == 0)
        return AppText::lookup(locale, u"settings.expiresTodayOn"_s, {{u"date"_s, date}});
    return AppText::lookup(locale, u"settings.expiresInDaysOn"_s,
                           {{u"date"_s, date}, {u"days"_s, locale.locale().toString(days)}});
}

QString connections(const AccountInfo& account, const AppLocale& locale)
{
    // Presence is tested, not value: a reported maximum of 0 still yields a text.
    if (!account.maxConnections)
        return {};
    const QLocale numbers = locale.locale();
    const QString max = numbers.toString(*account.maxConnections);
    if (account.activeConnections)
        return AppText::lookup(locale, u"settings.connectionsInUse"_s,
                               {{u"active"_s, numbers.toString(*account.activeConnections)}, {u"max"_s, max}});
    return AppText::lookup(locale, u"settings.connectionsAllowed"_s, {{u"max"_s, max}});
}

} // namespace SubscriptionTexts
