#include "data/m3u/m3uparser.h"

#include "core/addressscan.h"
#include "data/m3u/m3uheaders.h"

#include <QHash>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t byteOrderMark = 0xFEFF;

bool isSpace(QChar q)
{
    const char16_t c = q.unicode();
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\n' || c == 0xA0 ||
           c == 0x3000 || (c >= 0x2000 && c <= 0x200A);
}

QStringView trimmed(QStringView s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isSpace(s[begin]))
        ++begin;
    while (end > begin && isSpace(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

// A line with a leading byte-order mark removed and white space trimmed.
QStringView cleanLine(QStringView line)
{
    line = trimmed(line);
    while (!line.isEmpty() && line.front() == byteOrderMark)
        line = trimmed(line.sliced(1));
    return line;
}

// Views into the playlist text: only what becomes a channel is copied out of it.
std::optional<QStringView> nonEmpty(QStringView value)
{
    value = trimmed(value);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> copied(const std::optional<QStringView>& value)
{
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

bool isNameChar(QChar q)
{
    const char16_t c = q.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

bool isPatternSpace(QChar q)
{
    const char16_t c = q.unicode();
    // \s in the attribute pattern: ASCII white space.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Catch-up as an entry or the playlist header gives it; each part falls back to the header's.
struct CatchupAttributes
{
    std::optional<QStringView> form;
    std::optional<QStringView> source;
    std::optional<qint64> days;
    // Where days came from: catchup-days wins over timeshift, timeshift over tvg-rec.
    int daysRank = 0;

    void take(QStringView name, QStringView value)
    {
        if (name.compare(u"catchup", Qt::CaseInsensitive) == 0 || name.compare(u"catchup-type", Qt::CaseInsensitive) == 0)
            form = nonEmpty(value);
        else if (name.compare(u"catchup-source", Qt::CaseInsensitive) == 0)
            source = nonEmpty(value);
        else if (name.compare(u"catchup-days", Qt::CaseInsensitive) == 0)
            takeDays(value, 3);
        else if (name.compare(u"timeshift", Qt::CaseInsensitive) == 0)
            takeDays(value, 2);
        else if (name.compare(u"tvg-rec", Qt::CaseInsensitive) == 0)
            takeDays(value, 1);
    }

    void takeDays(QStringView value, int rank)
    {
        bool ok = false;
        const qint64 n = trimmed(value).toLongLong(&ok);
        if (ok && n >= 0 && rank >= daysRank) {
            days = n;
            daysRank = rank;
        }
    }

    bool isEmpty() const { return !form && !source && !days; }
};

struct InfoAttributes
{
    std::optional<QStringView> tvgId;
    std::optional<QStringView> tvgLogo;
    std::optional<QStringView> groupTitle;
    std::optional<QStringView> tvgName;
    M3uHeaders::Headers headers;
    CatchupAttributes catchup;
};

// Finds every name=value pair the way the pattern
//   ([A-Za-z0-9_-]+)\s*=\s*(?:"([^"]*)"|([^\s",]+))
// does when searched repeatedly, and hands each to `take`. A start inside a run of name characters
// can only succeed where the run's first character succeeds, so a failed run is skipped whole.
template <typename Take>
void readAttributes(QStringView s, Take take)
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
        if (j >= n || s[j] != u'=')
            continue;
        ++j;
        while (j < n && isPatternSpace(s[j]))
            ++j;
        QStringView value;
        if (j < n && s[j] == u'"') {
            const qsizetype close = s.indexOf(u'"', j + 1);
            if (close < 0)
                continue;
            value = s.sliced(j + 1, close - j - 1);
            i = close + 1;
        } else {
            qsizetype k = j;
            while (k < n && !isPatternSpace(s[k]) && s[k] != u'"' && s[k] != u',')
                ++k;
            if (k == j)
                continue;
            value = s.sliced(j, k - j);
            i = k;
        }
        take(s.sliced(nameBegin, nameEnd - nameBegin), value);
    }
}

InfoAttributes readInfoAttributes(QStringView s)
{
    InfoAttributes found;
    readAttributes(s, [&](QStringView name, QStringView value) {
        if (name.compare(u"tvg-id", Qt::CaseInsensitive) == 0)
            found.tvgId = nonEmpty(value);
        else if (name.compare(u"tvg-logo", Qt::CaseInsensitive) == 0)
            found.tvgLogo = nonEmpty(value);
        else if (name.compare(u"group-title", Qt::CaseInsensitive) == 0)
            found.groupTitle = nonEmpty(value);
        else if (name.compare(u"tvg-name", Qt::CaseInsensitive) == 0)
            found.tvgName = nonEmpty(value);
        else if (name.compare(u"http-user-agent", Qt::CaseInsensitive) == 0 ||
                 name.compare(u"user-agent", Qt::CaseInsensitive) == 0 ||
                 name.compare(u"http-referrer", Qt::CaseInsensitive) == 0 ||
                 name.compare(u"http-referer", Qt::CaseInsensitive) == 0 ||
                 name.compare(u"http-origin", Qt::CaseInsensitive) == 0)
            M3uHeaders::set(found.headers, name, value);
        else
            found.catchup.take(name, value);
    });
    return found;
}

CatchupAttributes readHeaderAttributes(QStringView s)
{
    CatchupAttributes found;
    readAttributes(s, [&](QStringView name, QStringView value) { found.take(name, value); });
    return found;
}

// The entry's catch-up over the header's defaults. A source without a form is the whole address
// ("default"); days without either mean the "utc"/"lutc" query form.
void applyCatchup(Channel& channel, const CatchupAttributes& entry, const CatchupAttributes& defaults)
{
    const std::optional<QStringView> formName = entry.form ? entry.form : defaults.form;
    const std::optional<QStringView> source = entry.source ? entry.source : defaults.source;
    const std::optional<qint64> days = entry.days ? entry.days : defaults.days;
    CatchupForm form = CatchupForm::none;
    if (formName)
        form = catchupFormFromName(*formName).value_or(CatchupForm::none);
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

qsizetype firstCommaOutsideQuotes(QStringView s)
{
    bool quoted = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'"')
            quoted = !quoted;
        else if (s[i] == u',' && !quoted)
            return i;
    }
    return -1;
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
        if (!name.isEmpty())
            return name;
    }
    return url.host();
}

bool startsWithCaseInsensitive(QStringView line, QStringView prefix)
{
    return line.startsWith(prefix, Qt::CaseInsensitive);
}

struct PendingEntry
{
    std::optional<QStringView> title;
    std::optional<QStringView> tvgId;
    std::optional<QStringView> tvgLogo;
    std::optional<QStringView> group;
    // From the information line's attributes; option lines and the address tail override them.
    M3uHeaders::Headers infoHeaders;
    CatchupAttributes catchup;
    bool waiting = false;
};

} // namespace

namespace M3uParser {

bool looksLikeM3u(QStringView text)
{
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = cleanLine(text.sliced(start, end - start));
        if (!line.isEmpty())
            return startsWithCaseInsensitive(line, u"#EXTM3U");
        start = end + 1;
    }
    return false;
}

M3uPlaylist parse(QStringView text)
{
    M3uPlaylist playlist;
    // Most entries are two lines; one allocation up front beats growing a list of 100k records.
    playlist.channels.reserve(text.count(u'\n') / 2 + 1);
    QHash<QString, QString> groupIds;
    PendingEntry pending;
    // Option lines (#EXTVLCOPT, #KODIPROP, #EXTHTTP) seen since the last address: they belong to
    // the next entry, whether they stand before or after its information line.
    M3uHeaders::Headers optionHeaders;
    CatchupAttributes defaults;

    // Entries of one group usually follow each other: the last group answers without a lookup.
    QString lastGroup;
    QString lastGroupId;
    auto groupIdFor = [&](QStringView group) {
        if (!lastGroupId.isEmpty() && group == lastGroup)
            return lastGroupId;
        lastGroup = group.toString();
        auto it = groupIds.constFind(lastGroup);
        if (it != groupIds.cend()) {
            lastGroupId = *it;
            return lastGroupId;
        }
        lastGroupId = u"g"_s + QString::number(playlist.groups.size());
        playlist.groups.append(Category{lastGroupId, lastGroup, MediaKind::live, std::nullopt});
        groupIds.insert(lastGroup, lastGroupId);
        return lastGroupId;
    };

    auto handleLine = [&](QStringView line) {
        if (line.isEmpty())
            return;
        if (line.front() != u'#') {
            const M3uHeaders::SplitAddress split = M3uHeaders::splitAddress(line);
            if (AddressScan::hasSchemeAndHost(split.address)) {
                Channel channel;
                channel.streamId = split.address.toString();
                channel.name = pending.title ? pending.title->toString() : nameFromAddress(channel.streamId);
                channel.num = playlist.channels.size() + 1;
                if (pending.group)
                    channel.categoryId = groupIdFor(*pending.group);
                channel.streamIcon = copied(pending.tvgLogo);
                channel.epgChannelId = copied(pending.tvgId);
                channel.url = channel.streamId;
                if (!pending.infoHeaders.isEmpty() || !optionHeaders.isEmpty() || !split.tail.isEmpty()) {
                    channel.headers = pending.infoHeaders;
                    M3uHeaders::overlay(channel.headers, optionHeaders);
                    M3uHeaders::readQuery(split.tail, channel.headers);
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
        if (startsWithCaseInsensitive(line, u"#EXTM3U")) {
            // Catch-up given here is every entry's default; a second header (joined playlists) replaces it.
            defaults = readHeaderAttributes(line.sliced(7));
            return;
        }
        if (startsWithCaseInsensitive(line, u"#EXTVLCOPT:")) {
            M3uHeaders::readVlcOption(line.sliced(11), optionHeaders);
            return;
        }
        if (startsWithCaseInsensitive(line, u"#KODIPROP:")) {
            M3uHeaders::readKodiProperty(line.sliced(10), optionHeaders);
            return;
        }
        if (startsWithCaseInsensitive(line, u"#EXTHTTP:")) {
            M3uHeaders::readHttpJson(line.sliced(9), optionHeaders);
            return;
        }
        if (startsWithCaseInsensitive(line, u"#EXTINF")) {
            if (pending.waiting)
                ++playlist.unusable;
            const qsizetype comma = firstCommaOutsideQuotes(line);
            const QStringView attributes = comma < 0 ? line : line.first(comma);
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
        if (startsWithCaseInsensitive(line, u"#EXTGRP:"))
            pending.group = nonEmpty(line.sliced(8));
    };

    // Lines end in LF, CRLF or a lone CR; the searches for both run over whole blocks at a time.
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = n;
        QStringView segment = text.sliced(start, end - start);
        for (qsizetype cr = segment.indexOf(u'\r'); cr >= 0; cr = segment.indexOf(u'\r')) {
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
