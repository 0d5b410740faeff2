#pragma once

#include <QStringView>

// Whether a playlist line reads as a URI with a scheme and a host, as QUrl in strict mode reads it.
// Plain ASCII addresses, nearly every line of a real playlist, are checked by a scan that allocates
// nothing; anything else (non-ASCII text, bracketed hosts) is left to QUrl itself.
namespace M3uAddress {

bool isUsable(QStringView line);

} // namespace M3uAddress
