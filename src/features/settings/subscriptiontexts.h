#pragma once

#include "data/accountinfo.h"
#include "l10n/applocale.h"

#include <QDateTime>
#include <QString>

// How Settings words the account a provider reported, in the interface language.
namespace SubscriptionTexts {

// "Active" or "Trial" while active; otherwise the provider's own status text, or "Inactive".
QString status(const AccountInfo& account, const AppLocale& locale);
// The end date, then "(expired)", "(today)" or "(in N days)" by the whole days left, truncated
// toward zero, so an end 12 hours ago is still today. Empty without an end date.
QString expiry(const AccountInfo& account, const QDateTime& now, const AppLocale& locale);
// "{active} of {max} in use", or "{max} allowed" when the number in use is unknown; empty
// without a maximum.
QString connections(const AccountInfo& account, const AppLocale& locale);

} // namespace SubscriptionTexts
