/*
 * Turns the notations playlists use for request headers into entries of a caller's map. The
 * readers cut their text into names and values and pass each pair to set(), which settles the
 * spelling, drops unusable pairs and keeps one entry per name. They add to the map without
 * clearing it, so a later call wins over an earlier one and the order of calls decides precedence.
 */
#include "data/m3u/m3uheaders.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

bool is(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Surrounding double quotes go; playlists quote values with spaces now and then.
QStringView unquoted(QStringView value)
{
    value = value.trimmed();
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        return value.sliced(1, value.size() - 2).trimmed();
    return value;
}

// Removed characters leave no gap: "a\r\nb" becomes "ab". NUL goes as well.
QString withoutLineBreaks(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c != u'\r' && c != u'\n' && c != QChar(0))
            out.append(c);
    }
    return out.trimmed();
}

QString percentDecoded(QStringView value)
{
    if (!value.contains(u'%'))
        return value.toString();
    // Only %XX sequences change; a "+" stays a plus.
    return QUrl::fromPercentEncoding(value.toUtf8());
}

} // namespace

namespace M3uHeaders {

QString canonicalName(QStringView name)
{
    name = unquoted(name);
    // The option spellings are listed too, so readVlcOption can hand its option name straight to
    // set().
    if (is(name, u"user-agent") || is(name, u"useragent") || is(name, u"http-user-agent"))
        return u"User-Agent"_s;
    if (is(name, u"referer") || is(name, u"referrer") || is(name, u"http-referrer") || is(name, u"http-referer"))
        return u"Referer"_s;
    if (is(name, u"origin") || is(name, u"http-origin"))
        return u"Origin"_s;
    return withoutLineBreaks(name);
}

void set(Headers& headers, QStringView name, QStringView value)
{
    const QString key = canonicalName(name);
    const QString text = withoutLineBreaks(value);
    // A header name is a token: no spaces, colons or quotes.
    if (key.isEmpty() || text.isEmpty() || key.contains(u' ') || key.contains(u':') || key.contains(u'"'))
        return;
    // The map compares keys by case, so "x-token" and "X-Token" would stand side by side; the
    // other spelling has to go before the insert.
    for (auto it = headers.begin(); it != headers.end();) {
        if (it.key() != key && is(it.key(), key))
            it = headers.erase(it);
        else
            ++it;
    }
    headers.insert(key, text);
}

void overlay(Headers& base, const Headers& over)
{
    for (auto it = over.cbegin(); it != over.cend(); ++it)
        set(base, it.key(), it.value());
}

bool readVlcOption(QStringView option, Headers& headers)
{
    const qsizetype equals = option.indexOf(u'=');
    if (equals < 0)
        return false;
    const QStringView name = option.first(equals).trimmed();
    const QStringView value = unquoted(option.sliced(equals + 1));
    if (is(name, u"http-user-agent") || is(name, u"http-referrer") || is(name, u"http-referer") ||
        is(name, u"http-origin")) {
        set(headers, name, value);
        return true;
    }
    if (is(name, u"http-header")) {
        // "Name: value", sometimes "Name=value".
        qsizetype split = value.indexOf(u':');
        if (split < 0)
            split = value.indexOf(u'=');
        if (split > 0)
            set(headers, value.first(split), unquoted(value.sliced(split + 1)));
        return true;
    }
    return false;
}

bool readKodiProperty(QStringView property, Headers& headers)
{
    const qsizetype equals = property.indexOf(u'=');
    if (equals < 0)
        return false;
    const QStringView name = property.first(equals).trimmed();
    if (!is(name, u"inputstream.adaptive.stream_headers") && !is(name, u"inputstream.adaptive.manifest_headers"))
        return false;
    readQuery(property.sliced(equals + 1), headers);
    return true;
}

bool readHttpJson(QStringView json, Headers& headers)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    // Malformed JSON parses to a null document and ends here too.
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            set(headers, it.key(), it.value().toString());
    }
    return true;
}

void readQuery(QStringView query, Headers& headers)
{
    QString lastName;
    QString lastValue;
    bool lastQuoted = false;
    // A pair is held back until the next name or the end of the query, because later pieces may
    // still extend its value. Decoding waits for the whole value; a quoted one is taken literally.
    auto flush = [&] {
        if (!lastName.isEmpty())
            set(headers, lastName, lastQuoted ? lastValue : percentDecoded(lastValue));
        lastName.clear();
        lastValue.clear();
    };
    const qsizetype n = query.size();
    qsizetype i = 0;
    QChar separator;
    while (i <= n) {
        // One piece: up to the next "&" or "|" that is not inside double quotes.
        qsizetype end = i;
        bool quoted = false;
        // An unclosed quote makes the rest of the query one piece.
        while (end < n && (quoted || (query[end] != u'&' && query[end] != u'|'))) {
            if (query[end] == u'"')
                quoted = !quoted;
            ++end;
        }
        const QStringView piece = query.sliced(i, end - i);
        const qsizetype equals = piece.indexOf(u'=');
        const QStringView name = equals > 0 ? piece.first(equals).trimmed() : QStringView();
        const bool isToken = !name.isEmpty() && !name.contains(u' ') && !name.contains(u'"');
        if (isToken) {
            flush();
            lastName = name.toString();
            const QStringView raw = piece.sliced(equals + 1).trimmed();
            lastQuoted = raw.size() >= 2 && raw.front() == u'"' && raw.back() == u'"';
            lastValue = (lastQuoted ? unquoted(raw) : raw).toString();
        } else if (!lastName.isEmpty() && !piece.isEmpty()) {
            // "a&b" inside a value whose "&" was not encoded.
            lastValue += separator + piece.toString();
        }
        // Updated only after the piece is handled, since a continuation needs the separator that
        // stood before it.
        if (end < n)
            separator = query[end];
        i = end + 1;
    }
    flush();
}

SplitAddress splitAddress(QStringView line)
{
    // Both results are views into the line, whose text must outlive them. Further bars stay in the
    // tail, where readQuery splits at them.
    const qsizetype bar = line.indexOf(u'|');
    if (bar < 0)
        return {line, {}};
    return {line.first(bar).trimmed(), line.sliced(bar + 1)};
}

} // namespace M3uHeaders
