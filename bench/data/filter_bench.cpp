/*
 * Times catalogue filtering and language collection over one generated film list, built on first
 * use and shared by the benchmarks. Three of them apply the same filter to records gone through
 * before, to fresh copies of them, and to bare titles, so the differences show what working out a
 * title's tags costs. The other two collect languages from records and from titles in the same
 * way. Benchmarks on kept records make one untimed pass before their loop, so their results do not
 * depend on which benchmark ran earlier.
 */
#include "data/models/catalogfilter.h"
#include "data/models/movie.h"
#include "data/models/titletags.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <vector>

using namespace Qt::StringLiterals;

// The films browser's rebuild: 300k films filtered by language and year range, and the language choices
// offered over the same list.
namespace {

constexpr int filmCount = 300'000;

// Builds names such as "EN - Lost City (1987) 4K" from a fixed seed, so the list is the same on
// each run. About a fifth of the films get an empty prefix, a fifth no year, and one in twenty the
// 4K ending.
std::vector<Movie> generatedFilms()
{
    const QStringList prefixes = {u"EN - "_s, u"FR| "_s, u"DE: "_s, u"4K-IT - "_s, u"ES - "_s, u"AR2| "_s,
                                  u"NL - "_s, u""_s, u""_s, u"USA: "_s};
    const QStringList words = {u"Summer"_s, u"Night"_s, u"Return"_s, u"of"_s, u"the"_s, u"Lost"_s, u"City"_s,
                               u"Adventure"_s, u"Story"_s, u"Heroes"_s, u"Dark"_s, u"Road"_s};
    QRandomGenerator random(42);
    std::vector<Movie> films;
    films.reserve(filmCount);
    for (int i = 0; i < filmCount; ++i) {
        QString name = prefixes[random.bounded(int(prefixes.size()))];
        const int wordCount = 1 + int(random.bounded(4));
        for (int w = 0; w < wordCount; ++w)
            name += words[random.bounded(int(words.size()))] + u' ';
        // Each word already ends in a space, so the year follows directly. Years run from 1950 to
        // 2024, on both sides of the filter's range.
        if (random.bounded(10) < 8)
            name += u"(%1)"_s.arg(1950 + random.bounded(75));
        if (random.bounded(20) == 0)
            name += u" 4K"_s;
        Movie film;
        film.streamId = QString::number(i);
        film.name = name;
        // About a third of the films keep the default rating; the others get 0.0 to 9.9.
        if (random.bounded(3) > 0)
            film.rating = random.bounded(100) / 10.0;
        films.push_back(std::move(film));
    }
    return films;
}

// The first call generates the list and later ones return the same object, so callers must make
// that first call outside timed code.
const std::vector<Movie>& films()
{
    static const std::vector<Movie> all = generatedFilms();
    return all;
}

CatalogFilter languageAndYears()
{
    CatalogFilter filter;
    filter.languages = {u"EN"_s, u"FR"_s};
    filter.yearFrom = 1990;
    filter.yearTo = 2010;
    return filter;
}

// Returns positions in the list, not copies of films. The result reserves room for the whole list,
// so it does not regrow however many films pass.
std::vector<int> rebuild(const std::vector<Movie>& list, const CatalogFilter& filter)
{
    std::vector<int> shown;
    shown.reserve(list.size());
    for (int i = 0; i < int(list.size()); ++i) {
        if (filter.allows(list[size_t(i)]))
            shown.push_back(i);
    }
    return shown;
}

// Every rebuild after the first: the films keep their tags.
void filteredRebuild(benchmark::State& state)
{
    const auto& list = films();
    const auto filter = languageAndYears();
    // An untimed pass, so that the loop meets films whose tags are already worked out.
    rebuild(list, filter);
    for (auto _ : state)
        benchmark::DoNotOptimize(rebuild(list, filter));
    state.counters["shown"] = double(rebuild(list, filter).size());
    // Counts films examined, not films shown, so the rates of the filtering benchmarks can be
    // compared.
    state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}
BENCHMARK(filteredRebuild)->Unit(benchmark::kMillisecond);

// The first rebuild over a freshly loaded list works out every title's tags.
void firstFilteredRebuild(benchmark::State& state)
{
    const auto filter = languageAndYears();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Movie> fresh;
        fresh.reserve(films().size());
        for (const Movie& film : films()) {
            // Copies the fields one by one into a new Movie: copying the whole record could bring
            // along tags worked out by an earlier benchmark, and this would no longer be a first
            // rebuild.
            Movie copy;
            copy.streamId = film.streamId;
            copy.name = film.name;
            copy.rating = film.rating;
            fresh.push_back(std::move(copy));
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(rebuild(fresh, filter));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(films().size()));
}
// The count is fixed because the library chooses one by measured time, and the paused copying of
// 300k films in each iteration would stretch the run far beyond that.
BENCHMARK(firstFilteredRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);

void languagesOfRecords(benchmark::State& state)
{
    const auto& list = films();
    // The same untimed first pass as in filteredRebuild.
    TitleTags::languagesOf(list);
    for (auto _ : state)
        benchmark::DoNotOptimize(TitleTags::languagesOf(list));
    state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}
BENCHMARK(languagesOfRecords)->Unit(benchmark::kMillisecond);

// Over bare titles, as the screens may call it: every title is scanned.
void languagesInTitles(benchmark::State& state)
{
    QStringList titles;
    for (const Movie& film : films())
        titles << film.name;
    for (auto _ : state)
        benchmark::DoNotOptimize(TitleTags::languagesIn(titles));
    state.SetItemsProcessed(state.iterations() * int64_t(titles.size()));
}
BENCHMARK(languagesInTitles)->Unit(benchmark::kMillisecond);

// Filtering by bare titles, scanning each title on every call: what caching the tags saves.
void filteredRebuildByTitle(benchmark::State& state)
{
    const auto& list = films();
    const auto filter = languageAndYears();
    for (auto _ : state) {
        // Counts matches instead of collecting positions, so unlike rebuild it allocates no result
        // list.
        int shown = 0;
        for (const Movie& film : list)
            shown += filter.allows(film.name, false, film.rating);
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}
BENCHMARK(filteredRebuildByTitle)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
