#pragma once

#include <QMap>
#include <QString>
#include <QStringView>

// Request headers as playlists write them for one entry: VLC options, Kodi properties, the JSON of
// #EXTHTTP and the "address|Name=value&Name2=value" tail. Pure functions; names come out in their
// usual spelling ("User-Agent", "Referer", "Origin"), values with line breaks removed, so a value
// can never start a header of its own.
namespace M3uHeaders {

using Headers = QMap<QString, QString>;

// "user-agent" → "User-Agent", "referrer" → "Referer", "origin" → "Origin"; others trimmed as written.
QString canonicalName(QStringView name);
// Sets a header; an empty name or value is ignored, a name differing only in case is replaced.
void set(Headers& headers, QStringView name, QStringView value);
// Overlays `over` on `base`, names compared without case.
void overlay(Headers& base, const Headers& over);

// The text after "#EXTVLCOPT:". False when it is not a header option.
bool readVlcOption(QStringView option, Headers& headers);
// The text after "#KODIPROP:"; only inputstream.adaptive.stream_headers and manifest_headers count.
bool readKodiProperty(QStringView property, Headers& headers);
// The text after "#EXTHTTP:", a JSON object of header names to values.
bool readHttpJson(QStringView json, Headers& headers);
// "Name=value&Name2=value" or "Name="value"|Name2="value"": pieces split at "&" or "|" outside
// quotes, unquoted values percent-decoded; a piece without "=" belongs to the value before it.
void readQuery(QStringView query, Headers& headers);

// The address of an address line and the header tail after its first "|" (empty when none).
struct SplitAddress
{
    QStringView address;
    QStringView tail;
};
SplitAddress splitAddress(QStringView line);

} // namespace M3uHeaders
