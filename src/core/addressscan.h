#pragma once

#include <QStringView>

// Whether a text reads as a URI with a scheme and a host, as QUrl in strict mode reads it. Plain ASCII
// addresses, nearly every playlist line and picture address a provider sends, are checked by a scan that
// allocates nothing; anything else (non-ASCII text, bracketed hosts) is left to QUrl itself.
namespace AddressScan {

bool hasSchemeAndHost(QStringView text);

// Whether the authority ends in a port whose digits are worth more than 65535. QUrl adds the digits up
// in an unsigned long that wraps, so a long enough port can pass it as some other port.
bool portOverflows(QStringView text);

} // namespace AddressScan
