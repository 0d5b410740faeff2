#include "data/m3u/m3uparser.h"
#include "support/realdata/realdata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringDecoder>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

// Parsing a 100k-entry playlist made of the entries of the real playlists next to the repository
// (attributes, groups, long addresses), repeated with fresh addresses until there are 100,000.
namespace {

// Each entry: its #EXTINF line (and any #EXTGRP/#EXTVLCOPT lines) and the address line.
QList<QByteArray> realEntries()
{
    QList<QByteArray> entries;
    const QString root = RealData::path(u"m3u"_s);
    QDirIterator files(root, {u"*.m3u"_s, u"*.m3u8"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray entry;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith("#EXTINF"))
                entry = line + '\n';
            else if (!entry.isEmpty() && line.startsWith('#') && !line.startsWith("#EXTM3U"))
                entry += line + '\n';
            else if (!entry.isEmpty() && !line.isEmpty() && !line.startsWith('#')) {
                entries.append(entry + line);
                entry.clear();
            }
        }
    }
    if (entries.isEmpty())
        qFatal("no playlists under %s", qPrintable(root));
    return entries;
}

QByteArray playlist(int count)
{
    const QList<QByteArray> entries = realEntries();
    QByteArray text = "#EXTM3U x-tvg-url=\"http://epg.example/guide.xml.gz\"\n";
    for (int i = 0; i < count; ++i) {
        // A distinct address per entry, as in a provider's own list.
        text += entries[i % entries.size()] + "?n=" + QByteArray::number(i) + '\n';
    }
    return text;
}

void parse100k(benchmark::State& state)
{
    const QByteArray bytes = playlist(100000);
    qsizetype channels = 0;
    for (auto _ : state) {
        auto parsed = std::make_unique<M3uPlaylist>(M3uParser::parse(QByteArrayView(bytes)));
        channels = parsed->channels.size();
        // Freeing 100k records is the caller's business, later; it is not part of reading.
        state.PauseTiming();
        parsed.reset();
        state.ResumeTiming();
    }
    state.counters["channels"] = double(channels);
    state.counters["MB"] = double(bytes.size()) / 1e6;
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(parse100k)->Unit(benchmark::kMillisecond);

// What the client does with a download: the downloaded bytes to records (the parser reads UTF-8 and
// decodes only the fields it keeps). The records are kept, so freeing them is not timed.
void decodeAndParse100k(benchmark::State& state)
{
    const QByteArray bytes = playlist(100000);
    qsizetype withHeaders = 0;
    for (auto _ : state) {
        auto parsed = std::make_unique<M3uPlaylist>(M3uParser::parse(QByteArrayView(bytes)));
        state.PauseTiming();
        withHeaders = std::count_if(parsed->channels.begin(), parsed->channels.end(),
                                    [](const Channel& c) { return !c.headers.isEmpty(); });
        parsed.reset();
        state.ResumeTiming();
    }
    state.counters["with_headers"] = double(withHeaders);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(decodeAndParse100k)->Unit(benchmark::kMillisecond);

// The same text decoded to UTF-16 first, as before the parser read bytes.
void utf16DecodeAndParse100k(benchmark::State& state)
{
    const QByteArray bytes = playlist(100000);
    for (auto _ : state) {
        QStringDecoder decode(QStringDecoder::Utf8);
        const QString text = decode(bytes);
        benchmark::DoNotOptimize(M3uParser::parse(text).channels.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(utf16DecodeAndParse100k)->Unit(benchmark::kMillisecond);

} // namespace

// With ONDRIL_M3U_BENCH_FILE set, the 100k playlist is also written there, so other parsers can be
// timed on the very same bytes (bench/data/compare_m3u_parsers.sh).
int main(int argc, char** argv)
{
    if (const QString path = qEnvironmentVariable("ONDRIL_M3U_BENCH_FILE"); !path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(playlist(100000)) < 0)
            qFatal("cannot write %s", qPrintable(path));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
