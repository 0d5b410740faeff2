/*
 * Drives Loadable<int> through loads that succeed, fail, overlap, or finish after it is disposed
 * or destroyed. A scripted loader supplies the answers, and its delays decide which of two running
 * loads ends first. The tests usually start a load, look at the state while its task is pending,
 * then finish the task with runTask and look again.
 */
#include "state/loadable.h"

#include "support/qtprinters.h"
#include "support/taskrunner.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <deque>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Answers each load with the next scripted outcome after its delay, and notes the flag it got.
struct ScriptedLoader
{
    struct Step
    {
        std::chrono::milliseconds delay;
        Result<int> outcome;
    };
    std::deque<Step> steps;
    std::vector<bool> flags;

    // The returned lambda keeps a pointer to this object, so the script has to outlive the
    // Loadable that calls it.
    Loadable<int>::Loader loader()
    {
        return [this](bool forceRefresh) -> QCoro::Task<Result<int>> {
            flags.push_back(forceRefresh);
            // The step is copied and removed before the wait, so an overlapping load gets the next
            // one. A script needs a step for each load that reaches the loader, as front() on an
            // empty deque is undefined.
            const Step step = steps.front();
            steps.pop_front();
            co_await QCoro::sleepFor(step.delay);
            co_return step.outcome;
        };
    }
};

Result<int> failed()
{
    return Err{Failures::network()};
}

} // namespace

TEST(Loadable, AFailedFirstLoadAndItsRetry)
{
    ScriptedLoader script{{{10ms, failed()}, {10ms, Ok(7)}}};
    Loadable<int> loadable(script.loader());
    EXPECT_FALSE(loadable.isLoading());

    runTask(loadable.load());
    EXPECT_FALSE(loadable.isLoading());
    EXPECT_FALSE(loadable.hasValue());
    ASSERT_TRUE(loadable.failure());
    EXPECT_EQ(loadable.failure()->kind(), FailureKind::network);

    // The retry forces a refresh: the failure goes at once, so the screen shows progress again.
    auto retry = loadable.load(true);
    EXPECT_TRUE(loadable.isLoading());
    EXPECT_FALSE(loadable.failure());
    runTask(std::move(retry));
    EXPECT_EQ(loadable.value(), 7);
    EXPECT_FALSE(loadable.failure());
    EXPECT_EQ(script.flags, (std::vector<bool>{false, true}));
}

TEST(Loadable, ARefreshThatFailsKeepsTheValue)
{
    ScriptedLoader script{{{0ms, Ok(1)}, {0ms, failed()}}};
    Loadable<int> loadable(script.loader());
    runTask(loadable.load());
    auto refresh = loadable.load();
    EXPECT_TRUE(loadable.isLoading());
    EXPECT_EQ(loadable.value(), 1);
    runTask(std::move(refresh));
    EXPECT_EQ(loadable.value(), 1);
    EXPECT_TRUE(loadable.failure());
    EXPECT_FALSE(loadable.isLoading());
}

TEST(Loadable, OnlyTheNewestOfOverlappingLoadsSettlesTheState)
{
    // The older load answers 1 after 150 ms, the newer answers 2 after 10 ms, so the outdated
    // answer comes last and must neither replace the 2 nor emit a change.
    ScriptedLoader script{{{150ms, Ok(1)}, {10ms, Ok(2)}}};
    Loadable<int> loadable(script.loader());
    QSignalSpy changes(&loadable, &LoadableBase::changed);
    auto first = loadable.load();
    auto second = loadable.load();
    runTask(std::move(second));
    EXPECT_EQ(loadable.value(), 2);
    EXPECT_FALSE(loadable.isLoading());
    const qsizetype settled = changes.count();

    runTask(std::move(first));
    EXPECT_EQ(loadable.value(), 2);
    EXPECT_EQ(changes.count(), settled);

    // While the newer load runs, the older one's answer does not end the loading state.
    ScriptedLoader again{{{10ms, failed()}, {150ms, Ok(3)}}};
    Loadable<int> other(again.loader());
    auto older = other.load();
    auto newer = other.load();
    runTask(std::move(older));
    EXPECT_TRUE(other.isLoading());
    EXPECT_FALSE(other.failure());
    runTask(std::move(newer));
    EXPECT_EQ(other.value(), 3);
}

TEST(Loadable, AnAnswerAfterDisposeChangesNothing)
{
    ScriptedLoader script{{{0ms, Ok(1)}, {50ms, Ok(2)}}};
    Loadable<int> loadable(script.loader());
    runTask(loadable.load());
    // This load takes the last step before dispose(), so its answer arrives at an object already
    // disposed.
    auto late = loadable.load();
    loadable.dispose();
    QSignalSpy changes(&loadable, &LoadableBase::changed);
    runTask(std::move(late));
    EXPECT_EQ(loadable.value(), 1);
    EXPECT_EQ(changes.count(), 0);

    // A load after dispose() must not reach the loader: the script is empty by now, and the flags
    // stay at the two earlier calls.
    runTask(loadable.load());
    EXPECT_EQ(script.flags.size(), 2u);
    EXPECT_EQ(changes.count(), 0);
}

TEST(Loadable, AnAnswerForALoadableThatIsGoneIsDropped)
{
    ScriptedLoader script{{{30ms, Ok(1)}}};
    auto loadable = std::make_unique<Loadable<int>>(script.loader());
    auto running = loadable->load();
    loadable.reset();
    // Under the sanitizers a touch of the freed object fails the test.
    runTask(std::move(running));
    SUCCEED();
}
