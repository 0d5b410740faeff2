/*
 * Reads the input as one text and tests three things on it: the quick address scan against QUrl,
 * the address cleaning, and the server address parser. Where the parser accepts the text, its base
 * address must be normalised, and writing it out and parsing it again must change nothing.
 */
#include "core/addressscan.h"
#include "data/models/cleanurl.h"
#include "data/models/serverurl.h"
#include "fuzzentries.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace FuzzEntries {

void serverUrl(Bytes input)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(input.data()), qsizetype(input.size()));

    // The quick address scan answers as QUrl's strict reading does, but for a port past 65535, which
    // QUrl can wrap onto some other port.
    const QUrl strict(text, QUrl::StrictMode);
    const bool byQUrl = strict.isValid() && !strict.scheme().isEmpty() && !strict.host().isEmpty()
        && !AddressScan::portOverflows(text);
    FUZZ_CHECK(AddressScan::hasSchemeAndHost(text) == byQUrl, "the address scan agrees with QUrl");
    if (const auto clean = cleanUrl(text)) {
        FUZZ_CHECK(*clean == text.trimmed(), "a clean address is the trimmed text");
        FUZZ_CHECK(cleanUri(text).has_value(), "a clean address reads as a URI");
    }

    const auto parsed = ServerUrl::parse(text);
    // Refusing the text is a valid answer; the checks below concern accepted addresses only.
    if (!parsed)
        return;
    const QUrl& base = parsed->baseUrl;
    FUZZ_CHECK(base.isValid(), "the base address is valid");
    FUZZ_CHECK(base.scheme() == u"http" || base.scheme() == u"https", "the base address is http or https");
    // QUrl::port() gives -1 when the address names no port, so this demands that parse has written
    // one in.
    FUZZ_CHECK(!base.host().isEmpty() && base.port() >= 0, "the base address has a host and an explicit port");
    FUZZ_CHECK(base.userInfo().isEmpty() && !base.hasQuery() && !base.hasFragment(),
               "no user, query or fragment is carried over");
    // The path is split while still encoded, so an encoded slash does not start a new segment.
    // Each segment is then decoded and lower-cased, which makes INDEX.PHP count as well.
    for (const QString& segment : base.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        FUZZ_CHECK(!QUrl::fromPercentEncoding(segment.toUtf8()).toLower().endsWith(u".php"), "no script segment is kept");
    FUZZ_CHECK(parsed->hasCredentials() == (parsed->username && !parsed->username->isEmpty() && parsed->password &&
                                            !parsed->password->isEmpty()),
               "hasCredentials needs both");

    // The saved base address, typed in again, is the same address.
    const auto again = ServerUrl::parse(base.toString(QUrl::FullyEncoded));
    // A failed check does not return, so the lines below may dereference the result.
    FUZZ_CHECK(again.has_value(), "a base address parses again");
    FUZZ_CHECK(again->baseUrl == base, "a base address parses to itself");
    FUZZ_CHECK(!again->username && !again->password, "a base address carries no credentials");
    FUZZ_CHECK(!ServerUrl::describe(base).isEmpty(), "a base address has a display text");
}

} // namespace FuzzEntries
