#include "core/addressscan.h"

#include <QUrl>

#include <array>
#include <string_view>

namespace {

// Character classes of ASCII, looked up per character: every line of a playlist passes through here.
enum CharClass : quint8 {
    alpha = 1,
    digit = 2,
    hex = 4,
    // QUrl refuses these unencoded in strict mode, in every part of an address.
    forbidden = 8,
    // unreserved, sub-delims and ":"; "%" is checked with its digits separately.
    userInfo = 16,
    hostName = 32,
    scheme = 64,
};

constexpr std::array<quint8, 128> makeClasses()
{
    std::array<quint8, 128> classes{};
    for (int c = 0; c < 0x20; ++c)
        classes[c] |= forbidden;
    for (const char c : std::string_view(" \"<>\\^`{|}\x7F"))
        classes[quint8(c)] |= forbidden;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] |= alpha | userInfo | hostName | scheme;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] |= alpha | userInfo | hostName | scheme;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] |= digit | hex | userInfo | hostName | scheme;
    for (int c = 'a'; c <= 'f'; ++c)
        classes[c] |= hex;
    for (int c = 'A'; c <= 'F'; ++c)
        classes[c] |= hex;
    for (const char c : std::string_view("-._~!$&'()*+,;=:"))
        classes[quint8(c)] |= userInfo;
    classes['-'] |= hostName | scheme;
    classes['_'] |= hostName;
    classes['+'] |= scheme;
    classes['.'] |= scheme;
    return classes;
}

constexpr std::array<quint8, 128> classes = makeClasses();

// Only for ASCII; the caller hands everything else to QUrl first.
bool is(char16_t c, quint8 wanted)
{
    return (classes[c & 0x7F] & wanted) != 0;
}

enum class Verdict { usable, unusable, askQUrl };

// Every "%" followed by two hex digits and no forbidden character.
bool isCleanText(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (is(c, forbidden))
            return false;
        if (c == u'%' && (i + 2 >= s.size() || !is(s[i + 1].unicode(), hex) || !is(s[i + 2].unicode(), hex)))
            return false;
    }
    return true;
}

bool isHostName(QStringView host)
{
    if (host.isEmpty())
        return false;
    // A final dot is allowed ("example.com."); empty labels elsewhere are not.
    if (host.endsWith(u'.'))
        host.chop(1);
    qsizetype labelStart = 0;
    for (qsizetype i = 0; i <= host.size(); ++i) {
        if (i < host.size() && host[i] != u'.') {
            if (!is(host[i].unicode(), hostName))
                return false;
            continue;
        }
        const QStringView label = host.sliced(labelStart, i - labelStart);
        // QUrl refuses a label longer than DNS allows.
        if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
            return false;
        labelStart = i + 1;
    }
    return true;
}

bool isPort(QStringView port)
{
    // Leading zeros are allowed, as many as there are (QUrl reads them); the value never passes 65535 here.
    qint64 value = 0;
    for (const QChar q : port) {
        if (!is(q.unicode(), digit))
            return false;
        value = value * 10 + (q.unicode() - u'0');
        if (value > 65535)
            return false;
    }
    return true;
}

Verdict judge(QStringView line)
{
    for (const QChar q : line) {
        if (q.unicode() >= 0x80)
            return Verdict::askQUrl;
    }
    qsizetype i = 0;
    if (line.isEmpty() || !is(line[0].unicode(), alpha))
        return Verdict::unusable;
    while (i < line.size() && is(line[i].unicode(), scheme))
        ++i;
    if (!line.sliced(i).startsWith(u"://"))
        return Verdict::unusable;
    const qsizetype authorityStart = i + 3;
    qsizetype authorityEnd = authorityStart;
    while (authorityEnd < line.size() && line[authorityEnd] != u'/' && line[authorityEnd] != u'?' &&
           line[authorityEnd] != u'#')
        ++authorityEnd;
    QStringView authority = line.sliced(authorityStart, authorityEnd - authorityStart);
    if (!isCleanText(line.sliced(authorityEnd)) || !isCleanText(authority))
        return Verdict::unusable;

    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        for (const QChar q : authority.first(at)) {
            if (!is(q.unicode(), userInfo) && q != u'%')
                return Verdict::unusable;
        }
        authority = authority.sliced(at + 1);
    }
    if (authority.startsWith(u'['))
        return Verdict::askQUrl;
    const qsizetype colon = authority.indexOf(u':');
    const QStringView host = colon < 0 ? authority : authority.first(colon);
    if (colon >= 0 && !isPort(authority.sliced(colon + 1)))
        return Verdict::unusable;
    // QUrl reads odd hosts in its own ways (numeric forms such as "+03.1.2.3" pass as IPv4), so only
    // plain host names are judged here.
    return isHostName(host) ? Verdict::usable : Verdict::askQUrl;
}

} // namespace

namespace AddressScan {

bool hasSchemeAndHost(QStringView line)
{
    switch (judge(line)) {
    case Verdict::usable:
        return true;
    case Verdict::unusable:
        return false;
    case Verdict::askQUrl:
        break;
    }
    const QUrl url(line.toString(), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty() && !portOverflows(line);
}

bool portOverflows(QStringView text)
{
    const qsizetype schemeEnd = text.indexOf(u"://");
    if (schemeEnd < 0)
        return false;
    const qsizetype from = schemeEnd + 3;
    qsizetype end = from;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
        ++end;
    QStringView authority = text.sliced(from, end - from);
    // A colon before the user part's end belongs to the password.
    authority = authority.sliced(authority.lastIndexOf(u'@') + 1);
    const qsizetype colon = authority.lastIndexOf(u':');
    if (colon < 0 || authority.indexOf(u']', colon) >= 0)
        return false;
    qint64 value = 0;
    for (const QChar c : authority.sliced(colon + 1)) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 65535)
            return true;
    }
    return false;
}

} // namespace AddressScan
