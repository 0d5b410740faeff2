#pragma once

#include <QStringView>

// Whether a text reads as a URI with a scheme and a host, as QUrl in strict mode reads it. Plain ASCII
// addresses, nearly every playlist line and picture address a provider sends, are checked by a scan that
// allocates nothing; anything else (non-ASCII text, bracketed hosts) is left to QUrl itself.
namespace AddressScan {

bool hasSchemeAndHost(QStringView text);

} // namespace AddressScan
