#include "features/search/searchscreenmodel.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

// One keystroke of the search page once the three listings are loaded: the query settles and all
// three kinds are matched. 300k items of each kind; the target is 10 ms a keystroke.
namespace {

constexpr int itemCount = 300'000;

QString generatedName(QRandomGenerator& random, int i)
{
    static const QStringList prefixes = {u"EN - "_s, u"FR| "_s, u"DE: "_s, u"UK| "_s, u"ES - "_s, u"AR| "_s, u""_s};
    static const QStringList words = {u"Sport"_s, u"News"_s, u"Cinema"_s, u"Kids"_s, u"Music"_s, u"Ärzte"_s,
                                      u"Live"_s, u"Premium"_s, u"World"_s, u"Comedy"_s, u"Docs"_s, u"Night"_s,
                                      u"Return"_s, u"Кино"_s, u"Dragon"_s, u"Winter"_s};
    QString name = prefixes[random.bounded(int(prefixes.size()))];
    const int wordCount = 1 + int(random.bounded(4));
    for (int w = 0; w < wordCount; ++w)
        name += words[random.bounded(int(words.size()))] + u' ';
    return name + QString::number(i % 1000);
}

template <typename T>
SharedList<T> generated(quint32 seed)
{
    QRandomGenerator random(seed);
    auto list = std::make_shared<RecordList<T>>();
    for (int i = 0; i < itemCount; ++i) {
        T item;
        if constexpr (std::is_same_v<T, Series>)
            item.seriesId = QString::number(i);
        else
            item.streamId = QString::number(i);
        item.name = generatedName(random, i);
        item.categoryId = QString::number(random.bounded(400));
        list->push_back(std::move(item));
    }
    return list;
}

SearchScreenModel& loaded()
{
    static SearchScreenModel* model = [] {
        auto* m = new SearchScreenModel;
        m->setListings(generated<Channel>(1), generated<Movie>(2), generated<Series>(3));
        return m;
    }();
    return *model;
}

void keystroke(benchmark::State& state, const QString& query)
{
    SearchScreenModel& model = loaded();
    // Alternate between two texts so each keystroke is a real change.
    const QString texts[] = {query, query + u" "_s};
    int i = 0;
    for (auto _ : state) {
        model.setText(texts[i++ % 2]);
        model.settle();
        benchmark::DoNotOptimize(model.channels().size());
    }
    state.counters["channels"] = double(model.channels().size());
    state.counters["films"] = double(model.films().size());
}

// Nothing matches: every name of all three listings is scanned.
void BM_KeystrokeNoMatch(benchmark::State& state) { keystroke(state, u"xylophone"_s); }
// A rare word: most of each listing is scanned before 40 are found.
void BM_KeystrokeRare(benchmark::State& state) { keystroke(state, u"dragon winter 99"_s); }
// A common two-letter start: 40 per kind come at once.
void BM_KeystrokeCommon(benchmark::State& state) { keystroke(state, u"ne"_s); }
// The one-off work after the load: folding and indexing 900k names.
void BM_IndexListings(benchmark::State& state)
{
    const auto channels = generated<Channel>(1);
    const auto films = generated<Movie>(2);
    const auto series = generated<Series>(3);
    for (auto _ : state) {
        SearchScreenModel model;
        model.setListings(channels, films, series);
    }
}

BENCHMARK(BM_KeystrokeNoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeRare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeCommon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexListings)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
