#include "features/media/mediaitems.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

// The film grid over 300k films: the sort and folding done once per listing, then each rebuild a
// keystroke, a category change or a new filter causes. The target is 10 ms a rebuild.
namespace {

constexpr int filmCount = 300'000;
constexpr int categoryCount = 300;

SharedList<Movie> generatedFilms()
{
    const QStringList prefixes = {u"EN - "_s, u"FR| "_s, u"DE: "_s, u"UK| "_s, u"ES - "_s, u"AR| "_s, u""_s};
    const QStringList words = {u"Night"_s, u"Return"_s, u"Garden"_s, u"Storm"_s, u"Über"_s, u"City"_s,
                               u"Last"_s,  u"Silent"_s, u"River"_s,  u"Dream"_s, u"Iron"_s, u"Heart"_s};
    const QStringList tails = {u""_s, u" 4K"_s, u" FHD"_s, u" [MULTI-SUB]"_s, u" ᴴᴰ"_s};
    QRandomGenerator random(11);
    auto list = std::make_shared<RecordList<Movie>>();
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1500000000, Qt::UTC);
    for (int i = 0; i < filmCount; ++i) {
        Movie m;
        m.streamId = QString::number(200000 + i);
        QString name = prefixes[random.bounded(int(prefixes.size()))];
        const int wordCount = 1 + int(random.bounded(3));
        for (int w = 0; w < wordCount; ++w)
            name += words[random.bounded(int(words.size()))] + u' ';
        name += u'(' + QString::number(1960 + random.bounded(64)) + u')' + tails[random.bounded(int(tails.size()))];
        m.name = name;
        m.categoryId = QString::number(random.bounded(categoryCount));
        if (random.bounded(10) != 0)
            m.rating = random.bounded(100) / 10.0;
        // One film in twelve has no added time.
        if (random.bounded(12) != 0)
            m.added = base.addSecs(random.bounded(200000000));
        m.streamIcon = u"http://127.0.0.1/images/poster/"_s + m.streamId + u".png"_s;
        list->push_back(std::move(m));
    }
    return list;
}

const SharedList<Movie>& films()
{
    static const SharedList<Movie> list = generatedFilms();
    return list;
}

MediaItems<Movie>& loaded()
{
    static MediaItems<Movie> items = [] {
        MediaItems<Movie> m;
        m.setList(films());
        return m;
    }();
    return items;
}

MediaSelection selection(const QString& category)
{
    MediaSelection s;
    s.category = category;
    // The session's answer for a viewer without locks.
    s.hides = [](const std::optional<QString>&) { return false; };
    return s;
}

void BM_SortListing(benchmark::State& state)
{
    for (auto _ : state) {
        MediaItems<Movie> items;
        items.setList(films());
        benchmark::DoNotOptimize(items.list());
    }
}
BENCHMARK(BM_SortListing)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AllFilms(benchmark::State& state)
{
    const MediaSelection s = selection(MediaCategory::all);
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded().visible(s));
}
BENCHMARK(BM_AllFilms)->Unit(benchmark::kMillisecond);

void BM_CategoryChange(benchmark::State& state)
{
    int category = 0;
    for (auto _ : state) {
        const MediaSelection s = selection(QString::number(category++ % categoryCount));
        benchmark::DoNotOptimize(loaded().visible(s));
    }
}
BENCHMARK(BM_CategoryChange)->Unit(benchmark::kMillisecond);

void BM_HiddenCategories(benchmark::State& state)
{
    MediaSelection s = selection(MediaCategory::all);
    s.hides = [](const std::optional<QString>& id) { return id && id->endsWith(u'7'); };
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded().visible(s));
}
BENCHMARK(BM_HiddenCategories)->Unit(benchmark::kMillisecond);

// Typing "river" one letter at a time: the rebuild after each keystroke.
void BM_Keystroke(benchmark::State& state)
{
    const QString word = u"river"_s;
    int typed = 0;
    for (auto _ : state) {
        MediaSelection s = selection(MediaCategory::all);
        s.query = word.left(1 + typed++ % int(word.size()));
        benchmark::DoNotOptimize(loaded().visible(s));
    }
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond);

// The sheet's sections: languages, a rating range, a year range and 4K; each alone, then all.
void BM_NewFilter(benchmark::State& state)
{
    MediaSelection s = selection(MediaCategory::all);
    switch (state.range(0)) {
    case 0:
        s.filter.languages = {u"EN"_s, u"FR"_s};
        break;
    case 1:
        s.filter.minRating = 6.5;
        break;
    case 2:
        s.filter.yearFrom = 1990;
        s.filter.yearTo = 2010;
        break;
    case 3:
        s.filter.only4k = true;
        break;
    default:
        s.filter.languages = {u"EN"_s};
        s.filter.minRating = 5;
        s.filter.yearFrom = 1980;
        s.filter.only4k = true;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded().visible(s));
}
BENCHMARK(BM_NewFilter)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_Favourites(benchmark::State& state)
{
    MediaSelection s = selection(MediaCategory::favourites);
    for (int i = 0; i < 500; ++i)
        s.favourites.append(QString::number(200000 + i * 500));
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded().visible(s));
}
BENCHMARK(BM_Favourites)->Unit(benchmark::kMillisecond);

// The filter's facts of the whole listing, as the first filter or filter sheet used to work them out
// while the user waited; now the section works them out in slices of 1000 between frames.
void BM_FactsOfTheListing(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        MediaItems<Movie> items;
        items.setList(films());
        state.ResumeTiming();
        benchmark::DoNotOptimize(items.workOutFacts(std::numeric_limits<int>::max()));
    }
}
BENCHMARK(BM_FactsOfTheListing)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FactsSlice(benchmark::State& state)
{
    MediaItems<Movie> items;
    items.setList(films());
    for (auto _ : state) {
        if (items.workOutFacts(1000)) {
            state.PauseTiming();
            items.setList(films());
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FactsSlice)->Unit(benchmark::kMicrosecond);

// Opening the filter sheet once the facts are worked out: its language choices.
void BM_SheetLanguages(benchmark::State& state)
{
    loaded().workOutFacts(std::numeric_limits<int>::max());
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded().languages());
}
BENCHMARK(BM_SheetLanguages)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
