/*
 * Assembles every address from a bare origin, the kept base folders and the credentials. The
 * public builders choose segments and query pairs, and all end in withEncodedPath, the one place
 * where the URL is put together. Text must be percent-encoded exactly once on the way there:
 * withPath does it for raw segments, while timeshiftPath encodes its own.
 */
#include "data/xtream/xtreamaddress.h"

using namespace Qt::StringLiterals;

namespace {

QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

XtreamAddress::XtreamAddress(const QUrl& baseUrl, QString username, QString password)
    : m_username(std::move(username)), m_password(std::move(password))
{
    // Copying just scheme, host and port leaves behind any user info, query or fragment of the
    // given address.
    m_origin.setScheme(baseUrl.scheme());
    m_origin.setHost(baseUrl.host());
    m_origin.setPort(baseUrl.port());
    // Splitting the encoded form keeps an escaped "%2F" inside its segment. For "/panel/index.php"
    // only "panel" is kept; empty segments from doubled or trailing slashes vanish.
    const QString path = baseUrl.path(QUrl::FullyEncoded);
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (!segment.endsWith(u".php"_s))
            m_basePath.append(segment);
    }
}

QUrl XtreamAddress::withPath(const QStringList& segments, const QList<QPair<QString, QString>>& query) const
{
    QStringList encodedSegments;
    encodedSegments.reserve(segments.size());
    for (const QString& segment : segments)
        encodedSegments.append(encoded(segment));
    return withEncodedPath(encodedSegments, query);
}

// Segments must arrive already encoded, while query names and values must arrive raw, as they are
// encoded here.
QUrl XtreamAddress::withEncodedPath(const QStringList& segments, const QList<QPair<QString, QString>>& query) const
{
    QString path;
    for (const QString& segment : m_basePath)
        path += u'/' + segment;
    for (const QString& segment : segments)
        path += u'/' + segment;
    QUrl url = m_origin;
    // Existing escapes are taken as they are, so a password "a/b", passed in as "a%2Fb", remains
    // one segment.
    url.setPath(path, QUrl::StrictMode);
    if (!query.isEmpty()) {
        QStringList pairs;
        pairs.reserve(query.size());
        for (const auto& [name, value] : query)
            pairs.append(encoded(name) + u'=' + encoded(value));
        url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    }
    return url;
}

QUrl XtreamAddress::api(const QList<QPair<QString, QString>>& parameters) const
{
    // Credentials go first and are followed by the caller's pairs; a repeated name is appended,
    // not replaced.
    QList<QPair<QString, QString>> query{{u"username"_s, m_username}, {u"password"_s, m_password}};
    query.append(parameters);
    return withPath({u"player_api.php"_s}, query);
}

QUrl XtreamAddress::stream(const QString& kindSegment, const QString& fileName) const
{
    return withPath({kindSegment, m_username, m_password, fileName}, {});
}

QUrl XtreamAddress::timeshift(const QString& streamId, const QDateTime& start, std::chrono::milliseconds duration,
                              const std::optional<QTimeZone>& zone) const
{
    // The cast drops a partial minute: 90 minutes 30 seconds is sent as 90.
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    return withPath({u"streaming"_s, u"timeshift.php"_s},
                    {{u"username"_s, m_username},
                     {u"password"_s, m_password},
                     {u"stream"_s, streamId},
                     {u"start"_s, timeshiftStart(start, zone)},
                     {u"duration"_s, QString::number(minutes)}});
}

QUrl XtreamAddress::timeshiftPath(const QString& streamId, const QDateTime& start, std::chrono::milliseconds duration,
                                  const std::optional<QTimeZone>& zone) const
{
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    // The start keeps its ":" as panels document the form; it holds nothing else to encode.
    return withEncodedPath({u"timeshift"_s, encoded(m_username), encoded(m_password), QString::number(minutes),
                            timeshiftStart(start, zone), encoded(streamId + u".ts"_s)},
                           {});
}

QString XtreamAddress::hostAndPort() const
{
    // The port is always written out, so an address without one shows 443 for https and 80 for any
    // other scheme.
    const int defaultPort = m_origin.scheme() == u"https"_s ? 443 : 80;
    return m_origin.host() + u':' + QString::number(m_origin.port(defaultPort));
}

QString XtreamAddress::timeshiftStart(const QDateTime& start, const std::optional<QTimeZone>& zone)
{
    // Conversion keeps the instant and changes only the clock reading: 20:30 UTC in a zone one
    // hour east is written "21-30", possibly with a different date near midnight.
    const QDateTime there = zone ? start.toTimeZone(*zone) : start.toLocalTime();
    return there.toString(u"yyyy-MM-dd:HH-mm"_s);
}
