#include "crashtrials.h"
#include "data/store/localstore.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <cstdio>

using namespace Qt::StringLiterals;

class StoreCrashStressTest : public TempDirTest
{
};

// The crash test at scale (ctest --preset stress): 1000 kills at random points of a writer of
// documents and compacted lists, and never a partial file under a final name; each start after a kill
// sweeps the temporary files and still reads the document.
TEST_F(StoreCrashStressTest, ThousandKillsNeverLeaveAPartialFile)
{
    const QString folder = path(u"data"_s);
    constexpr int trials = 1000;
    const StoreCrash::Outcome outcome = StoreCrash::killWriterRepeatedly(folder, trials);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(outcome.trials, trials);
    std::printf("store crash consistency: %d kills, %d inside a write, 0 partial files\n", outcome.trials,
                outcome.killsInsideWrites);
    RecordProperty("kills", outcome.trials);
    RecordProperty("kills_inside_writes", outcome.killsInsideWrites);
    EXPECT_GT(outcome.killsInsideWrites, trials / 10);

    auto store = runTask(LocalStore::open(folder));
    ASSERT_TRUE(store.isOk());
    EXPECT_TRUE(QDir(folder).entryList({u"*.writing"_s}, QDir::Files).isEmpty());
    EXPECT_TRUE(runTask(store.value().read(u"p_1_userdata"_s)).has_value());
}
