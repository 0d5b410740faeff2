#include "data/m3u/m3uparser.h"

#include "core/addressscan.h"
#include "data/m3u/m3uheaders.h"

#include <QHash>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The parser reads the UTF-8 bytes as they came: every character that gives the text its shape is
// ASCII, so only the fields kept are decoded (malformed sequences become replacement characters there).
using Bytes = QByteArrayView;

bool isAsciiSpace(uchar c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// White space is what QChar::isSpace says, as for every text the JSON readers trim (a channel read back
// from its cached form must keep its name): ASCII's, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000. In UTF-8 these are the byte runs below.
bool isTwoByteSpace(uchar lead, uchar last)
{
    return lead == 0xC2 && (last == 0x85 || last == 0xA0);
}

bool isThreeByteSpace(uchar lead, uchar middle, uchar last)
{
    switch (lead) {
    case 0xE1:
        return middle == 0x9A && last == 0x80;
    case 0xE2:
        return (middle == 0x80 && ((last >= 0x80 && last <= 0x8A) || last == 0xA8 || last == 0xA9 || last == 0xAF)) ||
               (middle == 0x81 && last == 0x9F);
    case 0xE3:
        return middle == 0x80 && last == 0x80;
    default:
        return false;
    }
}

// The length of the run starting at i, 0 when none does.
qsizetype spaceAt(Bytes s, qsizetype i)
{
    const uchar c = uchar(s[i]);
    if (c < 0x80)
        return isAsciiSpace(c) ? 1 : 0;
    const qsizetype left = s.size() - i;
    if (left >= 2 && isTwoByteSpace(c, uchar(s[i + 1])))
        return 2;
    if (left >= 3 && isThreeByteSpace(c, uchar(s[i + 1]), uchar(s[i + 2])))
        return 3;
    return 0;
}

// The length of the white-space run ending just before `end`, 0 when none does.
qsizetype spaceBefore(Bytes s, qsizetype end)
{
    const uchar c = uchar(s[end - 1]);
    if (c < 0x80)
        return isAsciiSpace(c) ? 1 : 0;
    if (end >= 2 && isTwoByteSpace(uchar(s[end - 2]), c))
        return 2;
    if (end >= 3 && isThreeByteSpace(uchar(s[end - 3]), uchar(s[end - 2]), c))
        return 3;
    return 0;
}

Bytes trimmed(Bytes s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end) {
        const qsizetype n = spaceAt(s, begin);
        if (n == 0)
            break;
        begin += n;
    }
    while (end > begin) {
        const qsizetype n = spaceBefore(s, end);
        if (n == 0 || end - n < begin)
            break;
        end -= n;
    }
    return s.sliced(begin, end - begin);
}

bool startsWithByteOrderMark(Bytes s)
{
    return s.size() >= 3 && uchar(s[0]) == 0xEF && uchar(s[1]) == 0xBB && uchar(s[2]) == 0xBF;
}

// A line with a leading byte-order mark removed and white space trimmed.
Bytes cleanLine(Bytes line)
{
    line = trimmed(line);
    while (startsWithByteOrderMark(line))
        line = trimmed(line.sliced(3));
    return line;
}

// Views into the playlist bytes: only what becomes a channel is decoded out of them.
std::optional<Bytes> nonEmpty(Bytes value)
{
    // Leading byte-order marks go as they do at a line's start: decoding drops one, and a value of
    // nothing else would be there yet empty (and gone once the channel is cached).
    value = cleanLine(value);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString decoded(Bytes value)
{
    return QString::fromUtf8(value.data(), value.size());
}

std::optional<QString> copied(const std::optional<Bytes>& value)
{
    return value ? std::optional<QString>(decoded(*value)) : std::nullopt;
}

constexpr std::array<bool, 256> nameChars = [] {
    std::array<bool, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = true;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = true;
    table['_'] = table['-'] = true;
    return table;
}();

bool isNameChar(char c)
{
    return nameChars[uchar(c)];
}

bool isPatternSpace(char c)
{
    // \s in the attribute pattern: ASCII white space.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

qsizetype find(Bytes s, char c, qsizetype from = 0)
{
    if (from >= s.size())
        return -1;
    const void* at = std::memchr(s.data() + from, c, size_t(s.size() - from));
    return at ? static_cast<const char*>(at) - s.data() : -1;
}

// ASCII names without case; the length rules out most names before any character is compared.
// `other` is lower case and made of name characters only, so folding with 0x20 is exact.
template <qsizetype N>
bool is(Bytes name, const char (&other)[N])
{
    if (name.size() != N - 1)
        return false;
    for (qsizetype i = 0; i < N - 1; ++i) {
        if ((name[i] | 0x20) != other[i])
            return false;
    }
    return true;
}

// Directive prefixes: letters, digits, "#", "-" and ":", all of which fold exactly with 0x20.
template <qsizetype N>
bool startsWithCaseInsensitive(Bytes line, const char (&prefix)[N])
{
    if (line.size() < N - 1)
        return false;
    for (qsizetype i = 0; i < N - 1; ++i) {
        if ((line[i] | 0x20) != (prefix[i] | 0x20))
            return false;
    }
    return true;
}

// Catch-up as an entry or the playlist header gives it; each part falls back to the header's.
struct CatchupAttributes
{
    std::optional<Bytes> form;
    std::optional<Bytes> source;
    std::optional<qint64> days;
    // Where days came from: catchup-days wins over timeshift, timeshift over tvg-rec.
    int daysRank = 0;

    void take(Bytes name, Bytes value)
    {
        if (is(name, "catchup") || is(name, "catchup-type"))
            form = nonEmpty(value);
        else if (is(name, "catchup-source"))
            source = nonEmpty(value);
        else if (is(name, "catchup-days"))
            takeDays(value, 3);
        else if (is(name, "timeshift"))
            takeDays(value, 2);
        else if (is(name, "tvg-rec"))
            takeDays(value, 1);
    }

    void takeDays(Bytes value, int rank)
    {
        bool ok = false;
        value = trimmed(value);
        const qint64 n = QByteArray::fromRawData(value.data(), value.size()).toLongLong(&ok);
        if (ok && n >= 0 && rank >= daysRank) {
            days = n;
            daysRank = rank;
        }
    }

    bool isEmpty() const { return !form && !source && !days; }
};

struct InfoAttributes
{
    std::optional<Bytes> tvgId;
    std::optional<Bytes> tvgLogo;
    std::optional<Bytes> groupTitle;
    std::optional<Bytes> tvgName;
    M3uHeaders::Headers headers;
    CatchupAttributes catchup;
};

// Finds every name=value pair the way the pattern
//   ([A-Za-z0-9_-]+)\s*=\s*(?:"([^"]*)"|([^\s",]+))
// does when searched repeatedly, and hands each to `take`. A start inside a run of name characters
// can only succeed where the run's first character succeeds, so a failed run is skipped whole.
template <typename Take>
void readAttributes(Bytes s, Take take)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        if (!isNameChar(s[i])) {
            ++i;
            continue;
        }
        const qsizetype nameBegin = i;
        while (i < n && isNameChar(s[i]))
            ++i;
        const qsizetype nameEnd = i;
        qsizetype j = nameEnd;
        while (j < n && isPatternSpace(s[j]))
            ++j;
        if (j >= n || s[j] != '=')
            continue;
        ++j;
        while (j < n && isPatternSpace(s[j]))
            ++j;
        Bytes value;
        if (j < n && s[j] == '"') {
            const qsizetype close = find(s, '"', j + 1);
            if (close < 0)
                continue;
            value = s.sliced(j + 1, close - j - 1);
            i = close + 1;
        } else {
            qsizetype k = j;
            while (k < n && !isPatternSpace(s[k]) && s[k] != '"' && s[k] != ',')
                ++k;
            if (k == j)
                continue;
            value = s.sliced(j, k - j);
            i = k;
        }
        take(s.sliced(nameBegin, nameEnd - nameBegin), value);
    }
}

InfoAttributes readInfoAttributes(Bytes s)
{
    InfoAttributes found;
    readAttributes(s, [&](Bytes name, Bytes value) {
        // Most names on real lines are ones nobody reads here (tvg-country, radio, lang...).
        const char first = char(name.front() | 0x20);
        if (first != 't' && first != 'g' && first != 'h' && first != 'u' && first != 'c')
            return;
        if (is(name, "tvg-id"))
            found.tvgId = nonEmpty(value);
        else if (is(name, "tvg-logo"))
            found.tvgLogo = nonEmpty(value);
        else if (is(name, "group-title"))
            found.groupTitle = nonEmpty(value);
        else if (is(name, "tvg-name"))
            found.tvgName = nonEmpty(value);
        else if (is(name, "http-user-agent") || is(name, "user-agent") || is(name, "http-referrer") ||
                 is(name, "http-referer") || is(name, "http-origin"))
            M3uHeaders::set(found.headers, decoded(name), decoded(value));
        else
            found.catchup.take(name, value);
    });
    return found;
}

CatchupAttributes readHeaderAttributes(Bytes s)
{
    CatchupAttributes found;
    readAttributes(s, [&](Bytes name, Bytes value) { found.take(name, value); });
    return found;
}

// The entry's catch-up over the header's defaults. A source without a form is the whole address
// ("default"); days without either mean the "utc"/"lutc" query form.
void applyCatchup(Channel& channel, const CatchupAttributes& entry, const CatchupAttributes& defaults)
{
    const std::optional<Bytes> formName = entry.form ? entry.form : defaults.form;
    const std::optional<Bytes> source = entry.source ? entry.source : defaults.source;
    const std::optional<qint64> days = entry.days ? entry.days : defaults.days;
    CatchupForm form = CatchupForm::none;
    if (formName)
        form = catchupFormFromName(decoded(*formName)).value_or(CatchupForm::none);
    else if (source)
        form = CatchupForm::replace;
    else if (days && *days > 0)
        form = CatchupForm::shift;
    // Forms that are nothing but their template need one.
    if ((form == CatchupForm::replace || form == CatchupForm::append) && !source)
        form = CatchupForm::none;
    if (form == CatchupForm::none)
        return;
    channel.catchup = form;
    channel.catchupSource = copied(source);
    channel.tvArchiveDuration = days.value_or(0);
    channel.hasArchive = true;
}

// Jumps from quote to quote with memchr: information lines are long and this runs on every one.
qsizetype firstCommaOutsideQuotes(Bytes s)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype comma = find(s, ',', from);
        const qsizetype quote = find(comma < 0 ? s : s.first(comma), '"', from);
        if (quote < 0)
            return comma;
        const qsizetype close = find(s, '"', quote + 1);
        if (close < 0)
            return -1;
        from = close + 1;
    }
}

QString nameFromAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString path = url.path(QUrl::FullyDecoded);
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    if (!segments.isEmpty()) {
        QString name = segments.last();
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot > 0)
            name.truncate(dot);
        // Trimmed as the cached form's reader trims it, so the name survives the cache.
        name = name.trimmed();
        if (!name.isEmpty())
            return name;
    }
    return url.host();
}

struct PendingEntry
{
    std::optional<Bytes> title;
    std::optional<Bytes> tvgId;
    std::optional<Bytes> tvgLogo;
    std::optional<Bytes> group;
    // From the information line's attributes; option lines and the address tail override them.
    M3uHeaders::Headers infoHeaders;
    CatchupAttributes catchup;
    bool waiting = false;
};

} // namespace

namespace M3uParser {

bool looksLikeM3u(QByteArrayView text)
{
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = find(text, '\n', start);
        if (end < 0)
            end = text.size();
        const Bytes line = cleanLine(text.sliced(start, end - start));
        if (!line.isEmpty())
            return startsWithCaseInsensitive(line, "#EXTM3U");
        start = end + 1;
    }
    return false;
}

bool looksLikeM3u(QStringView text)
{
    return looksLikeM3u(QByteArrayView(text.toUtf8()));
}

M3uPlaylist parse(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    return parse(QByteArrayView(utf8));
}

M3uPlaylist parse(QByteArrayView text)
{
    M3uPlaylist playlist;
    // Most entries are two lines; one allocation up front beats growing a list of 100k records.
    playlist.channels.reserve(std::count(text.begin(), text.end(), '\n') / 2 + 1);
    QHash<QString, QString> groupIds;
    PendingEntry pending;
    // Option lines (#EXTVLCOPT, #KODIPROP, #EXTHTTP) seen since the last address: they belong to
    // the next entry, whether they stand before or after its information line.
    M3uHeaders::Headers optionHeaders;
    CatchupAttributes defaults;

    // Entries of one group usually follow each other: the last group answers without a lookup.
    Bytes lastGroup;
    QString lastGroupId;
    auto groupIdFor = [&](Bytes group) {
        if (!lastGroupId.isEmpty() && group == lastGroup)
            return lastGroupId;
        lastGroup = group;
        const QString name = decoded(group);
        auto it = groupIds.constFind(name);
        if (it != groupIds.cend()) {
            lastGroupId = *it;
            return lastGroupId;
        }
        lastGroupId = u"g"_s + QString::number(playlist.groups.size());
        playlist.groups.append(Category{lastGroupId, name, MediaKind::live, std::nullopt});
        groupIds.insert(name, lastGroupId);
        return lastGroupId;
    };

    auto handleLine = [&](Bytes line) {
        if (line.isEmpty())
            return;
        if (line.front() != '#') {
            // Headers may follow the address after a "|"; the address is decoded once and kept.
            const qsizetype bar = find(line, '|');
            QString address = decoded(bar < 0 ? line : trimmed(line.first(bar)));
            if (AddressScan::hasSchemeAndHost(address)) {
                Channel channel;
                channel.streamId = std::move(address);
                channel.name = pending.title ? decoded(*pending.title) : nameFromAddress(channel.streamId);
                channel.num = playlist.channels.size() + 1;
                if (pending.group)
                    channel.categoryId = groupIdFor(*pending.group);
                channel.streamIcon = copied(pending.tvgLogo);
                channel.epgChannelId = copied(pending.tvgId);
                channel.url = channel.streamId;
                if (!pending.infoHeaders.isEmpty() || !optionHeaders.isEmpty() || bar >= 0) {
                    channel.headers = pending.infoHeaders;
                    M3uHeaders::overlay(channel.headers, optionHeaders);
                    if (bar >= 0)
                        M3uHeaders::readQuery(decoded(line.sliced(bar + 1)), channel.headers);
                }
                if (!pending.catchup.isEmpty() || !defaults.isEmpty())
                    applyCatchup(channel, pending.catchup, defaults);
                playlist.channels.append(std::move(channel));
            } else if (pending.waiting) {
                ++playlist.unusable;
            }
            pending = {};
            optionHeaders.clear();
            return;
        }
        if (startsWithCaseInsensitive(line, "#EXTM3U")) {
            // Catch-up given here is every entry's default; a second header (joined playlists) replaces it.
            defaults = readHeaderAttributes(line.sliced(7));
            readAttributes(line.sliced(7), [&](Bytes name, Bytes value) {
                if (!is(name, "url-tvg") && !is(name, "x-tvg-url") && !is(name, "tvg-url"))
                    return;
                // Guide addresses come as one address or a comma-separated list.
                for (const QString& part : decoded(value).split(u',')) {
                    const QString address = part.trimmed();
                    if (!address.isEmpty() && !playlist.guideUrls.contains(address))
                        playlist.guideUrls.append(address);
                }
            });
            return;
        }
        if (startsWithCaseInsensitive(line, "#EXTINF")) {
            if (pending.waiting)
                ++playlist.unusable;
            const qsizetype comma = firstCommaOutsideQuotes(line);
            const Bytes attributes = comma < 0 ? line : line.first(comma);
            InfoAttributes found = readInfoAttributes(attributes);
            pending = {};
            pending.infoHeaders = std::move(found.headers);
            pending.catchup = found.catchup;
            pending.title = comma < 0 ? std::nullopt : nonEmpty(line.sliced(comma + 1));
            if (!pending.title)
                pending.title = found.tvgName;
            pending.tvgId = found.tvgId;
            pending.tvgLogo = found.tvgLogo;
            pending.group = found.groupTitle;
            pending.waiting = true;
            return;
        }
        if (startsWithCaseInsensitive(line, "#EXTGRP:")) {
            pending.group = nonEmpty(line.sliced(8));
            return;
        }
        if (startsWithCaseInsensitive(line, "#EXTVLCOPT:"))
            M3uHeaders::readVlcOption(decoded(line.sliced(11)), optionHeaders);
        else if (startsWithCaseInsensitive(line, "#KODIPROP:"))
            M3uHeaders::readKodiProperty(decoded(line.sliced(10)), optionHeaders);
        else if (startsWithCaseInsensitive(line, "#EXTHTTP:"))
            M3uHeaders::readHttpJson(decoded(line.sliced(9)), optionHeaders);
    };

    // Lines end in LF, CRLF or a lone CR.
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = find(text, '\n', start);
        if (end < 0)
            end = n;
        Bytes segment = text.sliced(start, end - start);
        for (qsizetype cr = find(segment, '\r'); cr >= 0; cr = find(segment, '\r')) {
            handleLine(cleanLine(segment.first(cr)));
            segment = segment.sliced(cr + 1);
        }
        handleLine(cleanLine(segment));
        start = end + 1;
    }
    if (pending.waiting)
        ++playlist.unusable;
    return playlist;
}

} // namespace M3uParser
