/*
 * Compares a typed PIN with the session's stored one and names the text key for a refused new PIN.
 */
#include "pinrules.h"

using namespace Qt::StringLiterals;

bool PinRules::matches(const QString& pin) const
{
    if (!m_session)
        return false;
    const auto& stored = m_session->settings().parental.pin;
    return stored && stored->matches(pin);
}

// The format is judged first, so a malformed PIN reports that even when the repeat differs too.
QString PinRules::newPinError(const QString& pin, const QString& repeat)
{
    if (!ParentalPin::isWellFormed(pin))
        return u"parental.pinFormat"_s;
    if (pin != repeat)
        return u"parental.pinMismatch"_s;
    return {};
}
