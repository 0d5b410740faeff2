/*
 * Reads the same guide three times, once whole and twice in pieces, and requires the same
 * channels, programmes, error and skip count each time. Each reading also checks the reader's own
 * reports against what its callbacks handed out. Separately, the start and stop values found in
 * the raw bytes go to the time parser, whose answers are compared with Qt's calendar. The whole
 * reading has to come first, as it is the reference for the other two.
 */
#include "data/xmltv/xmltvreader.h"
#include "data/xmltv/xmltvtime.h"
#include "fuzzchunks.h"
#include "fuzzentries.h"

#include <QDateTime>
#include <array>
#include <vector>

namespace FuzzEntries {

namespace {

// Everything one reading of a guide gave, in order.
struct Reading
{
    // Both lists are filled by the reader's callbacks during the feeds; the fields below them are
    // set once the reader has finished.
    std::vector<XmltvChannel> channels;
    std::vector<XmltvProgramme> programmes;
    bool finished = false;
    QString error;
    qint64 skipped = 0;
};

// Trimmed of XML's white space, which is all the reader takes off: other controls (a vertical tab)
// are not white space in XML and stay as they came.
bool trimmed(const QString& text)
{
    const auto xmlSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    return text.isEmpty() || (!xmlSpace(text.front()) && !xmlSpace(text.back()));
}

void checkTexts(const XmltvProgramme& p)
{
    FUZZ_CHECK(!p.channel.isEmpty(), "a programme handed out has a channel");
    FUZZ_CHECK(trimmed(p.channel) && trimmed(p.title), "channel and title are trimmed");
    // An element that is missing or blank must leave its optional unset, so that users need no
    // second test for empty text.
    for (const auto* text : {&p.subTitle, &p.description, &p.episode, &p.icon}) {
        if (*text)
            FUZZ_CHECK(!(*text)->isEmpty() && trimmed(**text), "an optional text is there only when not empty");
    }
    for (const QString& category : p.categories)
        FUZZ_CHECK(!category.isEmpty() && trimmed(category), "categories are trimmed and not empty");
}

// `cuts` empty: the whole input in one feed. An empty feed now and then must change nothing.
Reading read(QByteArrayView bytes, const QString& language, const std::vector<std::size_t>& cuts)
{
    // The callbacks hold a reference to this, so it is declared before the reader and outlives it.
    Reading out;
    XmltvReader reader({[&out](XmltvChannel&& c) { out.channels.push_back(std::move(c)); },
                        [&out](XmltvProgramme&& p) {
                            // Has to run before the move, which may leave the programme's texts
                            // empty.
                            checkTexts(p);
                            out.programmes.push_back(std::move(p));
                        }},
                       language);
    bool fed = true;
    // An input that yields no cuts also lands here and is fed whole.
    if (cuts.empty()) {
        fed = reader.feed(bytes);
    } else {
        qsizetype at = 0;
        for (std::size_t size : cuts) {
            if (size % 7 == 0)
                reader.feed({});
            // The loop goes on after a failed feed, and each result replaces the one before. The
            // check after it therefore also proves that a failure sticks: a later feed may not
            // report success again.
            fed = reader.feed(bytes.sliced(at, qsizetype(size)));
            at += qsizetype(size);
        }
    }
    FUZZ_CHECK(fed == !reader.failed(), "feed reports what failed() says");
    out.finished = reader.finish();
    FUZZ_CHECK(out.finished == !reader.failed(), "finish reports what failed() says");
    FUZZ_CHECK(out.finished || !reader.errorString().isEmpty(), "a failed reading says why");
    // Holds after a good finish as well as a failed one. The counts, the error and the skip count
    // are read after this late feed, so a trace it left in them would show up in the checks and
    // comparisons.
    FUZZ_CHECK(!reader.feed("<tv/>") && !reader.finish(), "nothing reads after the end");
    FUZZ_CHECK(reader.channels() == qint64(out.channels.size()), "the channel count is what was handed out");
    FUZZ_CHECK(reader.programmes() == qint64(out.programmes.size()), "the programme count is what was handed out");
    out.error = reader.errorString();
    out.skipped = reader.skipped();
    return out;
}

bool same(const XmltvChannel& a, const XmltvChannel& b)
{
    return a.id == b.id && a.displayNames == b.displayNames && a.icon == b.icon;
}

bool same(const XmltvProgramme& a, const XmltvProgramme& b)
{
    return a.channel == b.channel && a.startMs == b.startMs && a.stopMs == b.stopMs && a.title == b.title
           && a.subTitle == b.subTitle && a.description == b.description && a.categories == b.categories
           && a.episode == b.episode && a.icon == b.icon;
}

// The sizes are compared before the elements, because the loops index the cut reading by the
// length of the whole one. A failed check does not return, so the loops are reached only with
// equal sizes.
void checkSame(const Reading& whole, const Reading& cut, const std::string& how)
{
    FUZZ_CHECK(whole.finished == cut.finished, how + ": whole and cut reading agree on success");
    FUZZ_CHECK(whole.error == cut.error, how + ": whole and cut reading fail for the same reason");
    FUZZ_CHECK(whole.skipped == cut.skipped, how + ": as many programmes skipped");
    FUZZ_CHECK(whole.channels.size() == cut.channels.size(), how + ": as many channels");
    FUZZ_CHECK(whole.programmes.size() == cut.programmes.size(), how + ": as many programmes");
    for (std::size_t i = 0; i < whole.channels.size(); ++i)
        FUZZ_CHECK(same(whole.channels[i], cut.channels[i]), how + ": channel " + std::to_string(i) + " agrees");
    for (std::size_t i = 0; i < whole.programmes.size(); ++i)
        FUZZ_CHECK(same(whole.programmes[i], cut.programmes[i]), how + ": programme " + std::to_string(i) + " agrees");
}

// Both positions must exist and hold digits; callers make sure by counting the run of digits
// first. "07" gives 0 * 10 + 7 = 7.
int twoDigits(QByteArrayView text, qsizetype at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// 23:59:60 is a time; QTime knows no leap second.
int leapSecondAside(int second)
{
    // Only 60 is mapped; 61 passes through and QTime then refuses it.
    return second == 60 ? 59 : second;
}

// A time is read only when its date and clock exist (a leap second aside), and a time read comes back
// from its own UTC form.
void checkTime(QByteArrayView text)
{
    const std::optional<qint64> ms = XmltvTime::parse(text);
    // XML's own white space only: a vertical tab or a no-break space before the digits is no time.
    const auto xmlSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    qsizetype from = 0;
    while (from < text.size() && xmlSpace(text[from]))
        ++from;
    // Counts the unbroken digits after the white space: "20240301200000 +0100" has 14, and the
    // zone is left out.
    qsizetype digits = 0;
    while (from + digits < text.size() && text[from + digits] >= '0' && text[from + digits] <= '9')
        ++digits;
    if (!ms) {
        // 8, 10, 12 and 14 digits stand for a day, then hours, minutes and seconds added; parts
        // not given count as 0. For other lengths a refusal is right and nothing is checked.
        if (digits >= 8 && digits <= 14 && digits % 2 == 0) {
            const QByteArrayView d = text.sliced(from);
            const int year = twoDigits(d, 0) * 100 + twoDigits(d, 2);
            const bool dateExists = year >= 1 && QDate::isValid(year, twoDigits(d, 4), twoDigits(d, 6));
            const bool clockExists = QTime::isValid(digits >= 10 ? twoDigits(d, 8) : 0,
                                                    digits >= 12 ? twoDigits(d, 10) : 0,
                                                    digits >= 14 ? leapSecondAside(twoDigits(d, 12)) : 0);
            // Refusing "20240230" is right, as that day does not exist, while refusing "20240301"
            // would fail here. Text after the digits may be a bad zone, so such a refusal is left
            // alone.
            FUZZ_CHECK(!dateExists || !clockExists || text.size() > from + digits,
                       "digits of an existing date and clock without a zone are a time");
        }
        return;
    }
    FUZZ_CHECK(digits >= 8 && digits <= 14 && digits % 2 == 0, "a time read has the day and whole parts");
    const QByteArrayView d = text.sliced(from);
    const int year = twoDigits(d, 0) * 100 + twoDigits(d, 2);
    const int second = digits >= 14 ? twoDigits(d, 12) : 0;
    // QDate has no year 0, so it cannot judge a time in year 0000.
    if (year >= 1) {
        FUZZ_CHECK(QDate::isValid(year, twoDigits(d, 4), twoDigits(d, 6)), "a time read has a date that exists");
        FUZZ_CHECK(QTime::isValid(digits >= 10 ? twoDigits(d, 8) : 0, digits >= 12 ? twoDigits(d, 10) : 0,
                                  leapSecondAside(second)),
                   "a time read has a clock that exists");
    }
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    // Leaves a year free at both ends for the zone: 23:00 on 31 December 9999 at -0200 is already
    // year 10000 in UTC, which no longer fits four digits. Second 60 is left out because QTime
    // cannot hold it.
    if (year >= 2 && year <= 9998 && second < 60) {
        const QByteArray again = utc.toString(u"yyyyMMddHHmmss").toLatin1() + " +0000";
        FUZZ_CHECK(XmltvTime::parse(again) == ms, "a time comes back from its UTC form");
        // Only when nothing follows the digits is the written clock itself UTC; with a zone behind
        // it the two would differ by the offset.
        if (digits == 14 && text.size() == from + digits) {
            const QDateTime expected(QDate(year, twoDigits(d, 4), twoDigits(d, 6)),
                                     QTime(twoDigits(d, 8), twoDigits(d, 10), second), Qt::UTC);
            FUZZ_CHECK(expected.toMSecsSinceEpoch() == *ms, "a time without a zone is UTC");
        }
    }
}

// The values of start="..." and stop="..." anywhere in the bytes, as times; a few of each.
void checkTimesIn(QByteArrayView bytes)
{
    int checked = 0;
    for (const QByteArrayView key : {QByteArrayView("start="), QByteArrayView("stop=")}) {
        qsizetype at = 0;
        // Stepping past the key on each round guarantees progress. The next search begins at the
        // value itself, not behind it, so a key inside a value is found too.
        while (checked < 64 && (at = bytes.indexOf(key, at)) >= 0) {
            at += key.size();
            if (at >= bytes.size())
                break;
            // Whatever byte follows the equals sign serves as the quote, so single quotes work,
            // and start=abca yields "bc". The parser thus also gets text that no well-formed guide
            // would give it.
            const char quote = bytes[at];
            const qsizetype end = bytes.indexOf(quote, at + 1);
            if (end < 0)
                break;
            checkTime(bytes.sliced(at + 1, end - at - 1));
            ++checked;
        }
    }
}

} // namespace

void xmltv(Bytes input)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(input.data()), qsizetype(input.size()));
    FuzzChunks chunks(input);
    static const std::array<QString, 4> languages = {QString(), QStringLiteral("en"), QStringLiteral("de"),
                                                     QStringLiteral("pt-BR")};
    // One language serves all three readings, because the reader is given it and may choose texts
    // by it; readings in different languages could not be compared.
    const QString language = languages[chunks.next() % languages.size()];

    const Reading whole = read(bytes, language, {});
    // Tiny cuts split tags, entities and multi-byte characters; the larger ones below leave longer
    // stretches whole.
    checkSame(whole, read(bytes, language, chunks.sizes(input.size(), 16)), "cuts of up to 16 bytes");
    checkSame(whole, read(bytes, language, chunks.sizes(input.size(), 4096)), "cuts of up to 4096 bytes");
    // Works on the raw bytes, so times are tested even when the guide itself fails to read.
    checkTimesIn(bytes);
}

} // namespace FuzzEntries
