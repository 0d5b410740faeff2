#include "crashtrials.h"
#include "data/store/localstore.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

using namespace Qt::StringLiterals;

class StoreCrashTest : public TempDirTest
{
};

// A writer process killed with SIGKILL at random moments never leaves a partial file under a
// final name: each document and cache file is either absent or one whole value.
TEST_F(StoreCrashTest, KilledWriterNeverLeavesAPartialFile)
{
    const QString folder = path(u"data"_s);
    const StoreCrash::Outcome outcome = StoreCrash::killWriterRepeatedly(folder, 50);
    ASSERT_FALSE(HasFailure());
    // Evidence that the kills landed inside writes, not only between them.
    RecordProperty("kills_inside_writes", outcome.killsInsideWrites);
    EXPECT_GT(outcome.killsInsideWrites, 0);

    // The next start clears what the killed writes left behind.
    ASSERT_TRUE(runTask(LocalStore::open(folder)).isOk());
    EXPECT_TRUE(QDir(folder).entryList({u"*.writing"_s}, QDir::Files).isEmpty());
}
