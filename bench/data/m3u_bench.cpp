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
    const QString text = QString::fromUtf8(bytes);
    qsizetype channels = 0;
    for (auto _ : state) {
        auto parsed = std::make_unique<M3uPlaylist>(M3uParser::parse(text));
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

// What the client does with a download: decode the bytes, then parse.
void decodeAndParse100k(benchmark::State& state)
{
    const QByteArray bytes = playlist(100000);
    for (auto _ : state) {
        QStringDecoder decode(QStringDecoder::Utf8);
        const QString text = decode(bytes);
        benchmark::DoNotOptimize(M3uParser::parse(text).channels.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(decodeAndParse100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
