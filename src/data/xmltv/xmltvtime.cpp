/*
 * Turns the digits and optional zone of an XMLTV time into UTC milliseconds. The parser first
 * fixes the length of the digit run, then range-checks the date and clock parts, and finally
 * resolves what follows as a signed offset or a zone name. Calendar arithmetic is done on plain
 * integers, so neither the device's zone nor any shared state affects the result. Text that fails
 * a step yields nothing rather than a partial time.
 */
#include "data/xmltv/xmltvtime.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar (Howard Hinnant's method).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, putting the leap day last, so January and February belong to
    // the year before. 1970-01-01 becomes year 1969, era 4, year 369 of the era and day 306, which
    // add up to 719468; subtracting that constant gives day 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

bool isLeap(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(qint64 y, unsigned m)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Needs a month from 1 to 12, as it indexes the table directly.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Zone names guides are known to write, in minutes east of UTC. The format's own example is BST.
std::optional<int> namedZone(QByteArrayView name)
{
    struct Zone
    {
        const char* name;
        int minutes;
    };
    static constexpr Zone zones[] = {
        {"UTC", 0},     {"GMT", 0},     {"Z", 0},       {"UT", 0},      {"WET", 0},     {"BST", 60},
        {"IST", 60},    {"WEST", 60},   {"CET", 60},    {"MET", 60},    {"CEST", 120},  {"MEST", 120},
        {"EET", 120},   {"EEST", 180},  {"MSK", 180},   {"EST", -300},  {"EDT", -240},  {"CST", -360},
        {"CDT", -300},  {"MST", -420},  {"MDT", -360},  {"PST", -480},  {"PDT", -420},  {"AKST", -540},
        {"AKDT", -480}, {"HST", -600},  {"AEST", 600},  {"AEDT", 660},  {"JST", 540},   {"KST", 540},
    };
    for (const Zone& zone : zones) {
        const QByteArrayView known(zone.name);
        if (known.size() != name.size())
            continue;
        bool same = true;
        // Clearing bit 0x20 folds lower-case ASCII letters to upper case, so "cet" matches "CET";
        // the table's names must therefore stay upper case.
        for (qsizetype i = 0; same && i < name.size(); ++i)
            same = (name[i] & ~0x20) == known[i];
        if (same)
            return zone.minutes;
    }
    return std::nullopt;
}

// "+hhmm", "+hh:mm", "+hh" after the sign; minutes east of UTC.
std::optional<int> numericZone(QByteArrayView text)
{
    // The caller guarantees a leading "+" or "-". The sign applies to hours and minutes together:
    // "-0330" gives -(3 * 60 + 30) = -210.
    const int sign = text[0] == '-' ? -1 : 1;
    text = text.sliced(1);
    if (text.size() < 2 || !isDigit(text[0]) || !isDigit(text[1]))
        return std::nullopt;
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    text = text.sliced(2);
    if (!text.isEmpty() && text[0] == ':')
        text = text.sliced(1);
    int minutes = 0;
    if (!text.isEmpty()) {
        if (text.size() != 2 || !isDigit(text[0]) || !isDigit(text[1]))
            return std::nullopt;
        minutes = (text[0] - '0') * 10 + (text[1] - '0');
    }
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    return sign * (hours * 60 + minutes);
}

} // namespace

namespace XmltvTime {

std::optional<qint64> parse(QByteArrayView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    const qsizetype digitsFrom = i;
    while (i < n && isDigit(text[i]))
        ++i;
    const qsizetype digits = i - digitsFrom;
    // The day at least; a part is either all there or absent (odd counts are not times).
    if (digits < 8 || digits > 14 || digits % 2 != 0)
        return std::nullopt;
    const char* d = text.data() + digitsFrom;
    auto two = [d](int at) { return unsigned((d[at] - '0') * 10 + (d[at + 1] - '0')); };
    const qint64 year = qint64(two(0)) * 100 + two(2);
    const unsigned month = two(4);
    const unsigned day = two(6);
    const unsigned hour = digits >= 10 ? two(8) : 0;
    const unsigned minute = digits >= 12 ? two(10) : 0;
    const unsigned second = digits >= 14 ? two(12) : 0;
    // The month is tested before the day because daysInMonth would otherwise index outside its
    // table. Second 60 is let through for leap seconds and lands on the first second of the next
    // minute.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 60)
        return std::nullopt;

    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    qsizetype zoneEnd = n;
    while (zoneEnd > i && (text[zoneEnd - 1] == ' ' || text[zoneEnd - 1] == '\t' || text[zoneEnd - 1] == '\n'
                           || text[zoneEnd - 1] == '\r'))
        --zoneEnd;
    const QByteArrayView zone = text.sliced(i, zoneEnd - i);
    int offsetMinutes = 0;
    if (!zone.isEmpty()) {
        const std::optional<int> found
            = zone[0] == '+' || zone[0] == '-' ? numericZone(zone) : namedZone(zone);
        // An unknown zone rejects the whole time, since reading it as UTC could shift the
        // programme by hours.
        if (!found)
            return std::nullopt;
        offsetMinutes = *found;
    }
    // Offsets are east of UTC, so they are subtracted: 20:30 at "+0100" is 19:30 UTC.
    const qint64 seconds = daysFromCivil(year, month, day) * 86400 + qint64(hour) * 3600 + minute * 60 + second
                           - qint64(offsetMinutes) * 60;
    return seconds * 1000;
}

} // namespace XmltvTime
