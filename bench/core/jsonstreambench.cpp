// Splitting and decoding a gzip film listing of 100k entries, timed next to only gunzipping the same
// file in the same run. Goal: at most twice the gunzip time.
#include "core/gzip.h"
#include "core/json/jsonelementsplitter.h"
#include "core/json/streamjsonobjects.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int entryCount = 100'000;
constexpr int rounds = 5;
// The same chunk size goes to the gzip reader, the stream and the in-memory passes, so their rows
// in the table cut the text into pieces of one size.
constexpr qsizetype chunkBytes = 128 * 1024;

// Shaped like a panel's get_vod_streams answer: PHP-escaped URLs, numbers as text, mixed types, nulls.
QByteArray makeListing()
{
    // A fixed seed gives the same listing on each run of one build, so timings from different runs
    // can be compared.
    std::mt19937 random(7);
    const char* words[] = {"The",    "Last",       "Night",      "Stand-up",
                           "Live",   "Caf\\u00e9", "Bl\xC3\xA5", "Return",
                           "Of",     "Greatest",   "Inflatable", "\xD0\x9C\xD0\xB8\xD1\x80",
                           "Dragon", "Rules",      "2018",       "Gaff,"};
    QByteArray out;
    // Reserves 100,000 x 360 bytes, 36 MB, so the appends need not keep copying a growing buffer.
    out.reserve(entryCount * 360);
    out += '[';
    for (int i = 0; i < entryCount; ++i) {
        if (i)
            out += ',';
        QByteArray name;
        const int wordCount = 2 + int(random() % 5);
        for (int w = 0; w < wordCount; ++w) {
            if (w)
                name += ' ';
            name += words[random() % std::size(words)];
        }
        const int rating = int(random() % 100);
        // The rating is 0 to 99: below 3 gives "n/A", 3 to 7 an empty text, and the rest one
        // decimal, so 57 becomes "5.7".
        const QByteArray ratingText = rating < 3   ? QByteArray("n/A")
                                      : rating < 8 ? QByteArray()
                                                   : QByteArray::number(rating / 10.0, 'f', 1);
        // Odd ratings give a fraction and even ones a whole number, so the field changes its JSON
        // number type between entries: 57 becomes 2.85, while 58 becomes 2 by integer division.
        const QByteArray ratingFive =
            rating % 2 ? QByteArray::number(rating / 20.0, 'f', 2) : QByteArray::number(rating / 20);
        // Entry 0 gets "mkv" and an empty custom_sid, entry 1 gets "mp4" and null. The largest
        // "added" value is 1519215426 + 99,999 x 37 = 1522915389, which still fits an int.
        out += "{\"num\":" + QByteArray::number(i + 1) + ",\"name\":\"" + name +
               "\",\"stream_type\":\"movie\",\"stream_id\":" + QByteArray::number(18000 + i) +
               ",\"stream_icon\":\"http:\\/\\/images.example-panel.xyz:2052\\/images\\/" +
               QByteArray::number(quint32(random()), 16) + ".jpg\",\"rating\":\"" + ratingText +
               "\",\"rating_5based\":" + ratingFive + ",\"added\":\"" +
               QByteArray::number(1519215426 + i * 37) + "\",\"category_id\":\"" +
               QByteArray::number(100 + random() % 60) + "\",\"container_extension\":\"" +
               (i % 3 ? "mp4" : "mkv") + "\",\"custom_sid\":" + (i % 4 ? "null" : "\"\"") +
               ",\"direct_source\":\"\"}";
    }
    out += ']';
    return out;
}

// Wall and processor time of one run, in milliseconds; processor time is steadier on a busy machine.
struct Timing
{
    double wallMs = 0;
    double cpuMs = 0;
};

// Starts both clocks on construction, so a function that declares it first also times opening its
// file and setting up its reader or parser. std::clock counts the whole process, so work on other
// threads would show in the processor time as well.
class Stopwatch
{
public:
    Stopwatch()
    {
        m_wall.start();
        m_cpu = std::clock();
    }
    Timing elapsed() const
    {
        return {m_wall.nsecsElapsed() / 1e6, double(std::clock() - m_cpu) * 1000.0 / CLOCKS_PER_SEC};
    }

private:
    QElapsedTimer m_wall;
    std::clock_t m_cpu;
};

// Sorts its own copy and leaves the caller's values in order. With five rounds it takes index 2,
// the third smallest, so one slow round does not move the result. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The baseline of the ratio: unpacks the file and drops the data, keeping just the byte count. It
// opens the file anew each time, as the streaming run must do from its path.
Timing gunzipOnly(const QString& path, qint64& bytes)
{
    const Stopwatch stopwatch;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    GzipReader reader(&file);
    bytes = 0;
    while (const auto chunk = reader.next(chunkBytes)) {
        // An empty chunk ends the loop just as a missing one does; without this check a reader
        // that kept returning empty chunks would never let it finish.
        if (chunk->isEmpty())
            break;
        bytes += chunk->size();
    }
    return stopwatch.elapsed();
}

Timing splitAndDecode(const QString& path, qint64& objects)
{
    const Stopwatch stopwatch;
    objects = 0;
    // Blocks until the coroutine is done, so the stopwatch covers the whole stream and the
    // captured reference to objects stays valid.
    const auto result = QCoro::waitFor(streamJsonObjects(
        path,
        [&objects](simdjson::dom::object object) {
            // Adds 1 for an object with at least one field and 0 for an empty one, so an empty
            // object would leave the total short of entryCount.
            objects += object.size() > 0;
            return true;
        },
        chunkBytes));
    // A failure is printed but the time is still returned; if it leaves the last round's count
    // short, main turns that into exit code 1.
    if (!result.isOk())
        std::fprintf(stderr, "stream failed: %s\n", qPrintable(result.failure().toString()));
    return stopwatch.elapsed();
}

Timing splitOnly(const QByteArray& text, qint64& elements)
{
    const Stopwatch stopwatch;
    // One splitter serves all chunks, because an element may begin in one chunk and end in the
    // next.
    JsonElementSplitter splitter;
    elements = 0;
    // The last piece is cut to what is left: a text of 300,000 bytes would go in as 131,072,
    // 131,072 and 37,856.
    for (qsizetype at = 0; at < text.size(); at += chunkBytes)
        splitter.addChunk(
            std::string_view(text.constData() + at, size_t(std::min(chunkBytes, text.size() - at))),
            [&elements](std::string_view) { return ++elements > 0; });
    return stopwatch.elapsed();
}

Timing splitAndParseOnly(const QByteArray& text, qint64& objects)
{
    const Stopwatch stopwatch;
    JsonElementSplitter splitter;
    simdjson::dom::parser parser;
    // Kept outside the callback, like the parser, so later elements reuse memory that earlier ones
    // allocated.
    std::string padded;
    objects = 0;
    for (qsizetype at = 0; at < text.size(); at += chunkBytes)
        splitter.addChunk(
            std::string_view(text.constData() + at, size_t(std::min(chunkBytes, text.size() - at))),
            [&](std::string_view element) {
                padded.assign(element);
                // simdjson may read up to SIMDJSON_PADDING bytes past the end of its input, so the
                // element is copied and padded. The length passed to parse leaves the padding out,
                // and false tells it not to make a second padded copy. Without the padding, false
                // would break the parser's precondition.
                padded.append(simdjson::SIMDJSON_PADDING, ' ');
                simdjson::dom::object object;
                // The object points into the parser's memory and holds until the next parse, so it
                // must not be kept beyond this callback.
                if (parser.parse(padded.data(), element.size(), false).get_object().get(object) ==
                    simdjson::SUCCESS)
                    ++objects;
                return true;
            });
    return stopwatch.elapsed();
}

// Times one UTF-8 check over the whole text, to show how much of the decoding time such a check
// could account for.
Timing validateOnly(const QByteArray& text)
{
    const Stopwatch stopwatch;
    if (!simdjson::validate_utf8(text.constData(), size_t(text.size())))
        std::fprintf(stderr, "listing is not UTF-8\n");
    return stopwatch.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"vod_streams.json.gz"_s);
    const QByteArray listing = makeListing();
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(Gzip::compress(listing));
    }
    std::printf("listing: %d entries, %.1f MB of JSON, %.1f MB gzip\n", entryCount, listing.size() / 1e6,
                QFile(path).size() / 1e6);

    std::vector<Timing> gunzip, stream, split, parse, validate;
    qint64 bytes = 0, objects = 0, elements = 0, parsed = 0;
    // The five measurements take turns within a round, so a slow spell of the machine falls on all
    // of them rather than on one row. Each call resets its counter, so the totals printed are
    // those of the last round.
    for (int round = 0; round < rounds; ++round) {
        gunzip.push_back(gunzipOnly(path, bytes));
        stream.push_back(splitAndDecode(path, objects));
        split.push_back(splitOnly(listing, elements));
        parse.push_back(splitAndParseOnly(listing, parsed));
        validate.push_back(validateOnly(listing));
    }
    auto wall = [](const std::vector<Timing>& runs) {
        std::vector<double> values;
        for (const Timing& t : runs)
            values.push_back(t.wallMs);
        return median(values);
    };
    auto cpu = [](const std::vector<Timing>& runs) {
        std::vector<double> values;
        for (const Timing& t : runs)
            values.push_back(t.cpuMs);
        return median(values);
    };
    std::printf("medians of %d rounds            wall ms   cpu ms\n", rounds);
    std::printf("gunzip only                    %7.1f  %7.1f  (%lld bytes)\n", wall(gunzip), cpu(gunzip),
                static_cast<long long>(bytes));
    std::printf("gunzip, split, decode          %7.1f  %7.1f  (%lld objects)\n", wall(stream), cpu(stream),
                static_cast<long long>(objects));
    std::printf("  split only, in memory        %7.1f  %7.1f  (%lld elements)\n", wall(split), cpu(split),
                static_cast<long long>(elements));
    std::printf("  split and decode, in memory  %7.1f  %7.1f  (%lld objects)\n", wall(parse), cpu(parse),
                static_cast<long long>(parsed));
    std::printf("  UTF-8 check, in memory       %7.1f  %7.1f\n", wall(validate), cpu(validate));
    // Divides one median by the other instead of pairing rounds: medians of 190 ms and 100 ms give
    // 1.90.
    const double ratio = cpu(stream) / cpu(gunzip);
    std::printf("ratio stream / gunzip: %.2f by cpu time, %.2f by wall time (goal: at most 2.00)\n", ratio,
                wall(stream) / wall(gunzip));
    // The exit code lets a script use this as a check. It needs the full object count and the
    // processor-time ratio; the wall-time ratio and the in-memory rows are for reading only.
    return objects == entryCount && ratio <= 2.0 ? 0 : 1;
}
