/*
 * Reduces a typed address to scheme, host, port and cleaned path, and formats such a base for
 * display. parse also hands back a user name and password found in the query, while the base
 * itself carries no query, fragment or user info.
 */
#include "data/models/serverurl.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace ServerUrl {

namespace {

// Keeps a key that is absent apart from one that is present with an empty value.
std::optional<QString> queryValue(const QUrlQuery& query, const QString& key)
{
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

int defaultPort(const QString& scheme)
{
    return scheme == u"https" ? 443 : 80;
}

} // namespace

std::optional<ParsedServer> parse(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Must come before QUrl sees the text, which could otherwise take the host in "host:8080" for
    // a scheme.
    if (!trimmed.contains(u"://"))
        trimmed.prepend(u"http://");

    const QUrl input(trimmed, QUrl::TolerantMode);
    if (!input.isValid() || input.host().isEmpty())
        return std::nullopt;
    const QString scheme = input.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;

    // Keep the encoded form of each segment so a decoded "/" inside one cannot split it in two.
    QStringList kept;
    const QStringList segments = input.path(QUrl::FullyEncoded).split(u'/');
    for (const QString& segment : segments) {
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        // Empty segments and script names go, so "/panel//player_api.php" becomes "/panel". The
        // test uses the decoded form, so an encoded dot does not hide the ending.
        if (decoded.isEmpty() || decoded.toLower().endsWith(u".php"))
            continue;
        kept << segment;
    }

    QUrl base;
    base.setScheme(scheme);
    base.setHost(input.host(QUrl::FullyEncoded), QUrl::TolerantMode);
    // The port is always written out, so an address typed with or without its default port gives
    // the same base.
    base.setPort(input.port(defaultPort(scheme)));
    if (!kept.isEmpty())
        base.setPath(u'/' + kept.join(u'/'), QUrl::TolerantMode);

    const QUrlQuery query(input);
    return ParsedServer{base, queryValue(query, u"username"_s), queryValue(query, u"password"_s)};
}

QString describe(const QUrl& url)
{
    QString host = url.host();
    // QUrl gives an IPv6 host without brackets; they are put back so its colons are not confused
    // with the one before the port.
    if (host.contains(u':'))
        host = u'[' + host + u']';
    const QString scheme = url.scheme();
    const int port = url.port(defaultPort(scheme));
    QString text = host;
    const bool isDefault = (scheme == u"http" && port == 80) || (scheme == u"https" && port == 443);
    if (!isDefault)
        text += u':' + QString::number(port);
    return text + url.path(QUrl::FullyEncoded);
}

} // namespace ServerUrl
