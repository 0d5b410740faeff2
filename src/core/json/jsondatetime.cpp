/*
 * Turns epoch counts and ISO-like text into local date-times, with nullopt for what it cannot
 * read. fromText trims its input, sends integers to fromEpochSeconds, and rewrites the rest into
 * the form parseIso expects. parseIso has match split the text into numbers, then lets QDate and
 * QTime judge their ranges and applies the offset. Text without a zone counts as UTC.
 */
#include "core/json/jsondatetime.h"

#include "core/json/textscan.h"

#include <QTimeZone>
#include <algorithm>
#include <string>

namespace JsonDateTime {

namespace {

constexpr qint64 secondsUpperBound = 100'000'000'000;  // 10^11: larger counts are milliseconds already
constexpr qint64 firstMsAfter2100 = 4'102'444'800'001; // 2100-01-01T00:00:00.001Z

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A cursor over the text for the fixed-shape grammar below; every step either consumes or fails.
struct Cursor
{
    std::string_view s;
    size_t at = 0;

    bool done() const { return at >= s.size(); }
    // The '\0' at the end equals no character the grammar asks for, so callers can compare without
    // a bounds test.
    char peek() const { return done() ? '\0' : s[at]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++at;
        return true;
    }
    // All or nothing: `at` moves only when all `count` digits are there, so a caller can try
    // something else from the same place. With at most 6 digits the int cannot overflow.
    std::optional<int> digits(size_t count)
    {
        if (s.size() - at < count)
            return std::nullopt;
        int value = 0;
        for (size_t i = 0; i < count; ++i) {
            if (!isDigit(s[at + i]))
                return std::nullopt;
            value = value * 10 + (s[at + i] - '0');
        }
        at += count;
        return value;
    }
};

// The numbers as written, before the offset is applied. Parts the text leaves out stay 0, so a
// bare date means midnight UTC.
struct Parsed
{
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, ms = 0;
    int offsetSeconds = 0;
};

// year (sign, `yearDigits` digits) -?MM -?DD [T HH [:?mm [:?ss [[.,]fraction]]] [Z | ±HH[:?MM]]]
std::optional<Parsed> match(std::string_view text, size_t yearDigits)
{
    Cursor c{text};
    Parsed p;
    int sign = 1;
    if (c.peek() == '+' || c.peek() == '-')
        sign = text[c.at++] == '-' ? -1 : 1;
    const auto year = c.digits(yearDigits);
    if (!year)
        return std::nullopt;
    p.year = sign * *year;
    c.take('-');
    const auto month = c.digits(2);
    if (!month)
        return std::nullopt;
    c.take('-');
    const auto day = c.digits(2);
    if (!day)
        return std::nullopt;
    p.month = *month;
    p.day = *day;
    if (c.done())
        return p;
    if (!c.take('T'))
        return std::nullopt;
    const auto hour = c.digits(2);
    if (!hour)
        return std::nullopt;
    p.hour = *hour;
    // Remembers the place before the optional colon. In "T12+02" no minutes follow the hour, so
    // the cursor returns here and "+02" is read as the zone. Seconds work the same way.
    const auto minutesAt = c.at;
    c.take(':');
    if (const auto minute = c.digits(2)) {
        p.minute = *minute;
        const auto secondsAt = c.at;
        c.take(':');
        if (const auto second = c.digits(2)) {
            p.second = *second;
            // A separator with no digits after it is refused. Missing places count as zero: ",5"
            // gives 500 ms and ".1239" gives 123.
            if (c.peek() == '.' || c.peek() == ',') {
                ++c.at;
                const size_t start = c.at;
                while (isDigit(c.peek()))
                    ++c.at;
                if (c.at == start)
                    return std::nullopt;
                // Milliseconds: the first three digits, the rest cut off.
                for (size_t i = 0; i < 3; ++i)
                    p.ms = p.ms * 10 + (start + i < c.at ? text[start + i] - '0' : 0);
            }
        } else {
            c.at = secondsAt;
        }
    } else {
        c.at = minutesAt;
    }
    if (c.done())
        return p;
    if (c.take('Z'))
        return c.done() ? std::optional(p) : std::nullopt;
    if (c.peek() != '+' && c.peek() != '-')
        return std::nullopt;
    const int offsetSign = text[c.at++] == '-' ? -1 : 1;
    const auto offsetHours = c.digits(2);
    if (!offsetHours)
        return std::nullopt;
    int offsetMinutes = 0;
    if (!c.done()) {
        c.take(':');
        const auto minutes = c.digits(2);
        if (!minutes)
            return std::nullopt;
        offsetMinutes = *minutes;
    }
    // The offset's range is checked here because QTime never sees it.
    if (!c.done() || *offsetHours > 23 || offsetMinutes > 59)
        return std::nullopt;
    // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800.
    p.offsetSeconds = offsetSign * (*offsetHours * 3600 + offsetMinutes * 60);
    return p;
}

bool endsWithZone(std::string_view text)
{
    if (text.ends_with('Z'))
        return true;
    auto offsetAt = [&](size_t length, bool colon) {
        if (text.size() < length)
            return false;
        const std::string_view tail = text.substr(text.size() - length);
        if (tail[0] != '+' && tail[0] != '-')
            return false;
        // The colon moves the minute digits by one: they start at index 3 in "+0200" and at index
        // 4 in "+02:00".
        const size_t minutesAt = colon ? 4 : 3;
        return isDigit(tail[1]) && isDigit(tail[2]) && (!colon || tail[3] == ':') &&
               isDigit(tail[minutesAt]) && isDigit(tail[minutesAt + 1]);
    };
    return offsetAt(5, false) || offsetAt(6, true);
}

} // namespace

std::optional<QDateTime> fromEpochSeconds(qint64 n)
{
    // Zero and negative counts mean that no date is given.
    if (n <= 0)
        return std::nullopt;
    // 1700000000 is scaled to 1700000000000, while 1700000000000 is above the bound and is kept as
    // milliseconds. The product stays within 10^14, so it cannot overflow.
    const qint64 ms = n <= secondsUpperBound ? n * 1000 : n;
    if (ms >= firstMsAfter2100)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

std::optional<QDateTime> parseIso(std::string_view text)
{
    // For "20240501T10", six and five digits leave no valid day, so four are used: 2024, 05, 01. A
    // split that fits the shape is final, even if its date proves invalid below.
    std::optional<Parsed> parsed;
    // Like a greedy pattern: the longest year that lets the rest match.
    for (size_t yearDigits = 6; yearDigits >= 4 && !parsed; --yearDigits)
        parsed = match(text, yearDigits);
    if (!parsed)
        return std::nullopt;
    const Parsed& p = *parsed;
    // ISO year 0 is 1 BC, which QDate calls -1.
    const QDate date(p.year <= 0 ? p.year - 1 : p.year, p.month, p.day);
    const QTime time(p.hour, p.minute, p.second, p.ms);
    // Month 13 or hour 24 fits the grammar but ends here; nothing rolls over into the next year or
    // day.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Subtracting the offset gives UTC: 12:00 at +02:00 is 10:00 UTC, which is then shown in local
    // time.
    return QDateTime(date, time, Qt::UTC).addSecs(-p.offsetSeconds).toLocalTime();
}

std::optional<QDateTime> fromText(std::string_view utf8)
{
    const std::string_view text = TextScan::trimmed(utf8);
    if (text.empty() || text == "0")
        return std::nullopt;
    if (const auto n = TextScan::integerLiteral(text))
        return fromEpochSeconds(*n);
    // Rewritten in a local buffer: a date-time is short, only a long fraction needs the heap.
    char local[64];
    std::string heap;
    char* out = local;
    // The extra byte is room for the 'Z' added below, so up to 63 characters fit in the local
    // buffer.
    if (text.size() + 1 > sizeof local) {
        heap.resize(text.size() + 1);
        out = heap.data();
    }
    std::copy(text.begin(), text.end(), out);
    size_t length = text.size();
    // "2024-05-01 10:00:00" becomes "2024-05-01T10:00:00Z"; only the first space is replaced.
    if (const size_t space = text.find(' '); space != std::string_view::npos)
        out[space] = 'T';
    if (!endsWithZone(std::string_view(out, length)))
        out[length++] = 'Z';
    const std::string_view rewritten(out, length);
    return parseIso(rewritten);
}

} // namespace JsonDateTime
