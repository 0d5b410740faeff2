#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

// XMLTV date-times: "YYYYMMDDhhmmss" or a shorter start of it (down to the day), then an optional
// zone: "+hhmm", "-hh:mm", "+hh", "Z", or a few common names ("UTC", "BST"...). No zone means UTC.
// Pure; never allocates, since a big guide holds two of these per programme.
namespace XmltvTime {

// Milliseconds since the epoch, or nothing when the text is not such a time.
std::optional<qint64> parse(QByteArrayView text);

} // namespace XmltvTime
