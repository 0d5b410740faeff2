/*
 * Times turning parsed JSON elements into Channel and Movie records, and channels back into JSON
 * text. Loading and parsing the listing happen before the timed loops, so disk and parser speed
 * stay out of the figures. The two reading benchmarks share one template and differ in record type
 * and file.
 */
#include "core/json/json.h"
#include "core/json/trydecodejson.h"
#include "data/models/channel.h"
#include "data/models/movie.h"
#include "support/realdata/realdata.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <boost/json.hpp>

using namespace Qt::StringLiterals;

// Reading records out of parsed listings, the step after the splitter when a listing loads: the largest
// real live listing (8,623 channels) and film listing (1,669 films), then the compact form back.
namespace {

// Ends the program if the file cannot be opened, since there would be nothing to measure. The file
// must also hold valid JSON, because the decoded result is dereferenced unchecked.
JsonDocument listing(const char* relative)
{
    const QString path = RealData::path(u"xtream/"_s + QLatin1String(relative));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(path));
    return *tryDecodeJson(file.readAll());
}

template <class Record>
void readRecords(benchmark::State& state, const char* relative)
{
    const JsonDocument document = listing(relative);
    const std::vector<Json> elements = Json::listOf(document.root());
    for (auto _ : state) {
        std::vector<Record> records;
        // Room for all elements is reserved inside the timed loop, so one allocation per pass is
        // measured but no regrowing.
        records.reserve(elements.size());
        for (const Json& element : elements) {
            // An element that yields no record is skipped, yet it still counts as an item
            // processed, since reading it took time too.
            if (auto record = Record::fromJson(element))
                records.push_back(std::move(*record));
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(elements.size()));
}

void channelsFromListing(benchmark::State& state)
{
    readRecords<Channel>(state, "tellytv_go.xtream-codes/iris/get_live_streams.json");
}
BENCHMARK(channelsFromListing)->Unit(benchmark::kMillisecond);

void moviesFromListing(benchmark::State& state)
{
    readRecords<Movie>(state, "tellytv_go.xtream-codes/tnt/get_vod_streams.json");
}
BENCHMARK(moviesFromListing)->Unit(benchmark::kMillisecond);

void channelsToCompactText(benchmark::State& state)
{
    const JsonDocument document = listing("tellytv_go.xtream-codes/iris/get_live_streams.json");
    std::vector<Channel> channels;
    // The records are made once, before timing, so the loop measures toJson and serialize alone.
    for (const Json& element : Json::listOf(document.root())) {
        if (auto channel = Channel::fromJson(element))
            channels.push_back(std::move(*channel));
    }
    for (auto _ : state) {
        size_t bytes = 0;
        // Adding up the sizes gives the loop a result that depends on each text, while the text
        // itself is dropped at once.
        for (const Channel& channel : channels)
            bytes += boost::json::serialize(channel.toJson()).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(channels.size()));
}
BENCHMARK(channelsToCompactText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
