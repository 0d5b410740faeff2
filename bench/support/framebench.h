#pragma once

// What the benchmarks that draw under a display share: a real event loop to wait in, and the summary of
// the intervals between frame swaps.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// Runs an event loop until `done` or the time is up. A real loop, not processEvents: Qt Quick lets go
// of pictures and textures through deferred deletes, which only a running loop carries out.
template <typename Done> bool spinUntil(Done done, int ms, int pollMs = 5)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    QTimer poll;
    bool met = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        met = done();
        if (met || timer.elapsed() > ms)
            loop.quit();
    });
    poll.start(pollMs);
    loop.exec();
    return met;
}

// One line: how many frames, the interval's median, 95th and 99th percentile and worst, and the share
// of frames that missed one and two refreshes at 60 Hz.
inline void printFrameIntervals(const char* what, std::vector<qint64> ns)
{
    if (ns.empty())
        return;
    std::sort(ns.begin(), ns.end());
    const auto ms = [](qint64 v) { return double(v) / 1e6; };
    const auto at = [&](double q) { return ms(ns[std::size_t(q * double(ns.size() - 1))]); };
    const auto over = [&](double limit) {
        const auto slow = std::count_if(ns.begin(), ns.end(), [&](qint64 v) { return ms(v) > limit; });
        return 100.0 * double(slow) / double(ns.size());
    };
    std::printf("%s: %zu frames, interval p50 %.1f ms, p95 %.1f ms, p99 %.1f ms, worst %.1f ms; "
                "%.1f %% over 16.7 ms, %.1f %% over 33.4 ms\n",
                what, ns.size(), at(0.5), at(0.95), at(0.99), ms(ns.back()), over(16.7), over(33.4));
}

} // namespace bench
