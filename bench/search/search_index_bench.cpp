#include "features/search/searchindex.h"

#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

// The matching part of one search keystroke on its own: three listings of 300k names, each searched
// for the query with the 40-match cap. Built from the one source it measures, so an optimised build
// of it needs nothing else.
namespace {

constexpr std::size_t itemCount = 300'000;

QStringList generatedNames(quint32 seed)
{
    static const QStringList prefixes = {u"EN - "_s, u"FR| "_s, u"DE: "_s, u"UK| "_s, u"ES - "_s, u"AR| "_s, u""_s};
    static const QStringList words = {u"Sport"_s, u"News"_s, u"Cinema"_s, u"Kids"_s, u"Music"_s, u"Ärzte"_s,
                                      u"Live"_s, u"Premium"_s, u"World"_s, u"Comedy"_s, u"Docs"_s, u"Night"_s,
                                      u"Return"_s, u"Кино"_s, u"Dragon"_s, u"Winter"_s};
    QRandomGenerator random(seed);
    QStringList names;
    names.reserve(qsizetype(itemCount));
    for (std::size_t i = 0; i < itemCount; ++i) {
        QString name = prefixes[random.bounded(int(prefixes.size()))];
        const int wordCount = 1 + int(random.bounded(4));
        for (int w = 0; w < wordCount; ++w)
            name += words[random.bounded(int(words.size()))] + u' ';
        names.append(name + QString::number(i % 1000));
    }
    return names;
}

const std::vector<SearchIndex>& indexes()
{
    static const std::vector<SearchIndex> built = [] {
        std::vector<SearchIndex> out(3);
        for (quint32 k = 0; k < 3; ++k) {
            const QStringList names = generatedNames(k + 1);
            out[k].build(itemCount, [&](std::size_t i) { return names[qsizetype(i)]; });
        }
        return out;
    }();
    return built;
}

void keystroke(benchmark::State& state, const QString& query)
{
    const std::vector<SearchIndex>& all = indexes();
    // Nothing is hidden, yet every match is asked, as the page asks the session.
    const auto shown = [](std::size_t) { return false; };
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const SearchIndex& index : all)
            found += index.find(query, 40, shown).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = double(found);
}

void BM_MatchNoMatch(benchmark::State& state) { keystroke(state, u"xylophone"_s); }
void BM_MatchRare(benchmark::State& state) { keystroke(state, u"dragon winter 99"_s); }
void BM_MatchCommon(benchmark::State& state) { keystroke(state, u"ne"_s); }

BENCHMARK(BM_MatchNoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchRare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchCommon)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
