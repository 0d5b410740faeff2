#include "features/live/livechannels.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

// The Live TV list over 300k channels: the work done once per listing (sort, folded names, categories),
// then each rebuild a keystroke, a category change or a new filter causes. The target is 10 ms a rebuild.
namespace {

constexpr int channelCount = 300'000;
constexpr int categoryCount = 400;

SharedList<Channel> generatedChannels()
{
    const QStringList prefixes = {u"EN - "_s, u"FR| "_s, u"DE: "_s, u"UK| "_s, u"ES - "_s, u"AR| "_s, u""_s};
    const QStringList words = {u"Sport"_s, u"News"_s, u"Cinema"_s, u"Kids"_s, u"Music"_s, u"Ärzte"_s, u"Live"_s,
                               u"Premium"_s, u"World"_s, u"Comedy"_s, u"Docs"_s, u"Channel"_s};
    const QStringList qualities = {u""_s, u" HD"_s, u" FHD"_s, u" SD"_s, u" 4K"_s, u" ᶠᴴᴰ"_s};
    QRandomGenerator random(7);
    auto list = std::make_shared<RecordList<Channel>>();
    for (int i = 0; i < channelCount; ++i) {
        Channel c;
        c.streamId = QString::number(100000 + i);
        QString name = prefixes[random.bounded(int(prefixes.size()))];
        const int wordCount = 1 + int(random.bounded(3));
        for (int w = 0; w < wordCount; ++w)
            name += words[random.bounded(int(words.size()))] + u' ';
        name += QString::number(random.bounded(1000)) + qualities[random.bounded(int(qualities.size()))];
        c.name = name;
        // Most panels number some channels and leave others at 0.
        c.num = random.bounded(3) == 0 ? 0 : random.bounded(channelCount);
        c.categoryId = QString::number(random.bounded(categoryCount));
        c.hasArchive = random.bounded(5) == 0;
        list->push_back(std::move(c));
    }
    return list;
}

const SharedList<Channel>& channels()
{
    static const SharedList<Channel> list = generatedChannels();
    return list;
}

LiveChannels& loaded()
{
    static LiveChannels live = [] {
        LiveChannels l;
        l.setList(channels());
        return l;
    }();
    return live;
}

LiveSelection selection(const QString& category)
{
    LiveSelection s;
    s.category = category;
    // The session's answer for a viewer without locks.
    s.hides = [](const std::optional<QString>&) { return false; };
    return s;
}

void BM_LoadListing(benchmark::State& state)
{
    // Generated outside the timing.
    channels();
    for (auto _ : state) {
        LiveChannels live;
        live.setList(channels());
        benchmark::DoNotOptimize(live.list());
    }
}
BENCHMARK(BM_LoadListing)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AllChannels(benchmark::State& state)
{
    const LiveSelection s = selection(LiveChannels::allId);
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded().visible(s));
}
BENCHMARK(BM_AllChannels)->Unit(benchmark::kMillisecond);

void BM_CategoryChange(benchmark::State& state)
{
    int category = 0;
    for (auto _ : state) {
        const LiveSelection s = selection(QString::number(category++ % categoryCount));
        benchmark::DoNotOptimize(loaded().visible(s));
    }
}
BENCHMARK(BM_CategoryChange)->Unit(benchmark::kMillisecond);

void BM_HiddenCategories(benchmark::State& state)
{
    LiveSelection s = selection(LiveChannels::allId);
    s.hides = [](const std::optional<QString>& id) { return id && id->endsWith(u'7'); };
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded().visible(s));
}
BENCHMARK(BM_HiddenCategories)->Unit(benchmark::kMillisecond);

// Typing "sport" one letter at a time: the rebuild after each keystroke.
void BM_Keystroke(benchmark::State& state)
{
    const QString word = u"sport"_s;
    int typed = 0;
    for (auto _ : state) {
        LiveSelection s = selection(LiveChannels::favouritesId);
        s.query = word.left(1 + typed++ % int(word.size()));
        benchmark::DoNotOptimize(loaded().visible(s));
    }
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond);

void BM_NewFilter(benchmark::State& state)
{
    LiveSelection s = selection(LiveChannels::allId);
    s.filter.languages = {u"EN"_s, u"FR"_s};
    s.filter.minQuality = ChannelQuality::hd;
    s.filter.onlyArchive = state.range(0) == 1;
    // A different filter each time: what the list keeps is worked out anew, as after the sheet's Apply.
    for (auto _ : state) {
        s.filter.only4k = !s.filter.only4k;
        benchmark::DoNotOptimize(loaded().visible(s));
    }
}
BENCHMARK(BM_NewFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Typing with a filter on: the filter stays, so what it keeps is worked out once.
void BM_KeystrokeWithFilter(benchmark::State& state)
{
    LiveSelection s = selection(LiveChannels::allId);
    s.filter.languages = {u"EN"_s};
    s.query = u"new"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded().visible(s));
}
BENCHMARK(BM_KeystrokeWithFilter)->Unit(benchmark::kMillisecond);

void BM_Favourites(benchmark::State& state)
{
    LiveSelection s = selection(LiveChannels::favouritesId);
    for (int i = 0; i < 200; ++i)
        s.favourites.append(QString::number(100000 + i * 1000));
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded().visible(s));
}
BENCHMARK(BM_Favourites)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
