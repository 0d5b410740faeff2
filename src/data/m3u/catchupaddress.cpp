/*
 * Turns a channel's catch-up form into a template and then fills the template with the programme's
 * times. build picks or derives the template: the channel's own source, the live address with
 * something appended, or a live address rewritten for a Flussonic or Xtream archive. fill then
 * scans the template once and asks valueOf for each placeholder. An empty optional means "does not
 * apply" throughout: build passes it on to its caller, while fill leaves the text as it stands.
 */
#include "data/m3u/catchupaddress.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// Y m d H M S as the parts of the instant in UTC; other characters are copied.
QString formatted(QStringView format, const QDateTime& at)
{
    const QDateTime utc = at.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    QString out;
    // Letters are case-sensitive: m is the month, M the minute. Each of the six is replaced
    // wherever it occurs, so "H:M" at five past nine gives "09:05".
    for (const QChar c : format) {
        switch (c.unicode()) {
        case u'Y': out += QString::number(date.year()).rightJustified(4, u'0'); break;
        case u'm': out += twoDigits(date.month()); break;
        case u'd': out += twoDigits(date.day()); break;
        case u'H': out += twoDigits(time.hour()); break;
        case u'M': out += twoDigits(time.minute()); break;
        case u'S': out += twoDigits(time.second()); break;
        default: out += c;
        }
    }
    return out;
}

bool is(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseSensitive) == 0;
}

// fill initialises this by position, so the order start, end, now must stay.
struct Times
{
    QDateTime start;
    QDateTime end;
    QDateTime now;
};

// The value of one placeholder, or nothing when the name is unknown.
std::optional<QString> valueOf(QStringView name, std::optional<QStringView> argument, const Times& t)
{
    const qint64 start = t.start.toSecsSinceEpoch();
    const qint64 end = t.end.toSecsSinceEpoch();
    const qint64 now = t.now.toSecsSinceEpoch();
    // With an argument the instant is written as calendar text, without one as epoch seconds.
    auto instant = [&](const QDateTime& at, qint64 seconds) {
        return argument ? formatted(*argument, at) : QString::number(seconds);
    };
    // Whole units only, the remainder is dropped: 5430 seconds with the argument 60 gives 90. An
    // empty, non-numeric, zero or negative unit yields nothing, which also keeps the division from
    // ever seeing zero.
    auto span = [&](qint64 seconds) -> std::optional<QString> {
        qint64 unit = 1;
        if (argument) {
            bool ok = false;
            unit = argument->toLongLong(&ok);
            if (!ok || unit <= 0)
                return std::nullopt;
        }
        return QString::number(seconds / unit);
    };
    if (is(name, u"utc") || is(name, u"start"))
        return instant(t.start, start);
    if (is(name, u"utcend") || is(name, u"end"))
        return instant(t.end, end);
    if (is(name, u"lutc") || is(name, u"now") || is(name, u"timestamp"))
        return instant(t.now, now);
    if (is(name, u"duration"))
        return span(end - start);
    if (is(name, u"offset"))
        return span(now - start);
    // The one-letter name doubles as its own format string. With an argument, as in {Y:x}, it
    // counts as unknown.
    if (!argument && name.size() == 1 && QStringView(u"YmdHMS").contains(name.front()))
        return formatted(name, t.start);
    return std::nullopt;
}

// The stream id stands in only for an absent url; a url that is present but empty gives nothing.
std::optional<QString> liveAddress(const Channel& channel)
{
    const QString address = channel.url.value_or(channel.streamId);
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

// Flussonic's archive paths: ".../name.m3u8" → ".../name-{utc}-{duration}.m3u8", ".../mpegts" →
// ".../timeshift_abs-{utc}.ts", the query kept.
std::optional<QString> flussonicPattern(const QString& live)
{
    // The query is cut off first, so that a slash inside it is not mistaken for the start of the
    // last path segment.
    const qsizetype queryAt = live.indexOf(u'?');
    const QString base = queryAt < 0 ? live : live.first(queryAt);
    const QString query = queryAt < 0 ? QString() : live.sliced(queryAt);
    const qsizetype slash = base.lastIndexOf(u'/');
    if (slash < 0 || slash <= base.indexOf(u"://"_s) + 2)
        return std::nullopt;
    const QString last = base.sliced(slash + 1);
    QString replaced;
    if (last == u"mpegts"_s)
        replaced = u"timeshift_abs-{utc}.ts"_s;
    else if (last.endsWith(u".m3u8"_s) && last.size() > 5)
        replaced = last.chopped(5) + u"-{utc}-{duration}.m3u8"_s;
    else
        return std::nullopt;
    return base.first(slash + 1) + replaced + query;
}

// An Xtream address ".../[live/]user/pass/id.ext" → ".../timeshift/user/pass/minutes/date:time/id.ts".
std::optional<QString> xcPattern(const QString& live)
{
    const QUrl url(live);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // The encoded path keeps a %2F within a user name or password from being split as a separator.
    QStringList segments = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    if (!segments.isEmpty() && segments.first() == u"live"_s)
        segments.removeFirst();
    // Exactly user, password and id must remain once a leading "live" is gone; a longer or shorter
    // path is not this form.
    if (segments.size() != 3)
        return std::nullopt;
    QString id = segments[2];
    if (const qsizetype dot = id.lastIndexOf(u'.'); dot > 0)
        id.truncate(dot);
    QString origin = url.scheme() + u"://"_s + url.authority(QUrl::FullyEncoded);
    // "/live/u/p/42.ts" becomes "/timeshift/u/p/{duration:60}/{Y}-{m}-{d}:{H}-{M}/42.ts"; fill
    // later writes 90 for a programme of 5400 seconds. The authority keeps a port, while the live
    // address's query is not carried over.
    return origin + u"/timeshift/"_s + segments[0] + u'/' + segments[1] + u"/{duration:60}/{Y}-{m}-{d}:{H}-{M}/"_s +
           id + u".ts"_s;
}

} // namespace

namespace CatchupAddress {

// Values go straight to the output and are not scanned again, so braces inside a value are never
// expanded.
QString fill(QStringView pattern, const QDateTime& start, const QDateTime& end, const QDateTime& now)
{
    const Times times{start, end, now};
    QString out;
    out.reserve(pattern.size() + 16);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const bool dollar = pattern[i] == u'$' && i + 1 < pattern.size() && pattern[i + 1] == u'{';
        if (pattern[i] != u'{' && !dollar) {
            out += pattern[i++];
            continue;
        }
        const qsizetype open = dollar ? i + 1 : i;
        const qsizetype close = pattern.indexOf(u'}', open + 1);
        // Without a closing brace no further placeholder can follow, so the rest is copied as it
        // is.
        if (close < 0) {
            out += pattern.sliced(i);
            break;
        }
        const QStringView inner = pattern.sliced(open + 1, close - open - 1);
        // Only the first colon separates name from argument: "utc:H:M" is the name "utc" with the
        // format "H:M".
        const qsizetype colon = inner.indexOf(u':');
        const QStringView name = colon < 0 ? inner : inner.first(colon);
        const std::optional<QStringView> argument =
            colon < 0 ? std::nullopt : std::optional<QStringView>(inner.sliced(colon + 1));
        if (const std::optional<QString> value = valueOf(name, argument, times)) {
            out += *value;
            i = close + 1;
        } else {
            // Copies a single character and resumes right after it, so a known placeholder behind
            // a stray brace is still found: in "{x{utc}" the "{x" stays and {utc} is filled.
            out += pattern[i++];
        }
    }
    return out;
}

std::optional<QString> build(const Channel& channel, const QDateTime& start, std::chrono::seconds duration,
                             const QDateTime& now)
{
    const std::optional<QString> live = liveAddress(channel);
    if (!live || channel.catchup == CatchupForm::none)
        return std::nullopt;
    // Stays empty when replace or append has no source, or when the live address does not fit the
    // Flussonic or Xtream shape; build then returns nothing.
    std::optional<QString> pattern;
    switch (channel.catchup) {
    case CatchupForm::none:
        break;
    case CatchupForm::replace:
        pattern = channel.catchupSource;
        break;
    case CatchupForm::append:
        if (channel.catchupSource)
            pattern = *live + *channel.catchupSource;
        break;
    case CatchupForm::shift:
        pattern = *live + (live->contains(u'?') ? u"&"_s : u"?"_s) + u"utc={utc}&lutc={lutc}"_s;
        break;
    case CatchupForm::flussonic:
        pattern = channel.catchupSource ? channel.catchupSource : flussonicPattern(*live);
        break;
    case CatchupForm::xc:
        pattern = channel.catchupSource ? channel.catchupSource : xcPattern(*live);
        break;
    }
    if (!pattern)
        return std::nullopt;
    return fill(*pattern, start, start.addSecs(duration.count()), now);
}

} // namespace CatchupAddress
