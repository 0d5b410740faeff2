#include "data/models/cleanurl.h"

#include "core/addressscan.h"

using namespace Qt::StringLiterals;

namespace {

bool startsWithHttpAuthority(QStringView text)
{
    return text.startsWith(u"http://", Qt::CaseInsensitive) || text.startsWith(u"https://", Qt::CaseInsensitive);
}

std::optional<QUrl> parsedHttp(const QString& trimmed)
{
    if (trimmed.isEmpty() || trimmed.compare(u"null"_s, Qt::CaseInsensitive) == 0
        || trimmed.compare(u"n/a"_s, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // Cheap refusal before QUrl parses: most junk has no scheme at all.
    if (!trimmed.startsWith(u"http"_s, Qt::CaseInsensitive))
        return std::nullopt;
    QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme.compare(u"http"_s, Qt::CaseInsensitive) != 0 && scheme.compare(u"https"_s, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QString> cleanUrl(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    // Listings carry a picture address per record: a plain address that passes the strict scan passes
    // QUrl's tolerant reading too, so QUrl is only asked about the rest.
    if (startsWithHttpAuthority(trimmed) && AddressScan::hasSchemeAndHost(trimmed))
        return trimmed;
    if (!parsedHttp(trimmed))
        return std::nullopt;
    return trimmed;
}

std::optional<QUrl> cleanUri(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return parsedHttp(text->trimmed());
}
