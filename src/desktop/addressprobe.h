#pragma once

#include "desktop/addresskind.h"

#include <QCoroTask>
#include <QUrl>

class QNetworkAccessManager;

// Reads the first bytes of an address (a local file, or an http(s) answer, after redirects) and
// tells a playlist from a stream. An address that cannot be read counts as a stream: the player
// then shows why it does not play.
namespace AddressProbe {

// How much of an answer is read before deciding.
inline constexpr qsizetype headBytes = 16 * 1024;

QCoro::Task<AddressKind> probe(QUrl url, QNetworkAccessManager* http);

} // namespace AddressProbe
