#include "heap/hugepageheap.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The restart is run in a copy of this binary ("--report"), which prints the tunables it started
// with and those it leaves for the processes it starts.
namespace {

const char* const reportFlag = "--report";

QByteArray tunables()
{
    const char* value = std::getenv("GLIBC_TUNABLES");
    return value ? QByteArray(value) : QByteArray("unset");
}

// The last process prints: the tunables it started with (what glibc read), those it leaves,
// whether the restart's marker is still set, and its process name.
int report(char** argv)
{
    const QByteArray startedWith = tunables();
    restartWithHugePageHeap(argv);
    QFile comm(u"/proc/self/comm"_s);
    const QByteArray name = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray("?");
    std::printf("%s\n%s\n%d\n%s\n", startedWith.constData(), tunables().constData(),
                std::getenv("ONDRIL_TUNABLES_BEFORE_RESTART") != nullptr, name.constData());
    return 0;
}

struct Case
{
    const char* name;
    const char* given; // nullptr: unset
    const char* startedWith;
    const char* leftForChildren;
};

TEST(HugePageHeap, RestartsOnceWithTheTunableAndLeavesChildrenTheEnvironmentAsGiven)
{
    const Case cases[] = {
        {"unset", nullptr, "glibc.malloc.hugetlb=1", "unset"},
        {"empty", "", "glibc.malloc.hugetlb=1", "unset"},
        {"other tunables kept", "glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1",
         "glibc.malloc.arena_max=2"},
        {"set by hand: no restart", "glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"GLIBC_TUNABLES"_s);
        if (c.given)
            environment.insert(u"GLIBC_TUNABLES"_s, QString::fromUtf8(c.given));
        QProcess copy;
        copy.setProcessEnvironment(environment);
        copy.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(reportFlag)});
        ASSERT_TRUE(copy.waitForFinished(30000)) << c.name;
        const QList<QByteArray> lines = copy.readAllStandardOutput().split('\n');
        ASSERT_GE(lines.size(), 4) << c.name;
        EXPECT_EQ(lines[0], c.startedWith) << c.name;
        EXPECT_EQ(lines[1], c.leftForChildren) << c.name;
        EXPECT_EQ(lines[2], "0") << c.name << ": the restart's own marker is left behind";
        // The kernel keeps 15 bytes of a process name.
        EXPECT_EQ(lines[3], QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15).toUtf8()) << c.name;
    }
}

// The probe is built without the sanitizers, whose allocator would stand in for glibc's arenas.
TEST(HeapArenas, ThreadsShareTwoArenasUnlessTheUserSaysOtherwise)
{
    const auto arenasWith = [](const char* given) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"MALLOC_ARENA_MAX"_s);
        environment.remove(u"GLIBC_TUNABLES"_s);
        if (given)
            environment.insert(u"MALLOC_ARENA_MAX"_s, QString::fromUtf8(given));
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(ARENA_PROBE), {});
        EXPECT_TRUE(probe.waitForFinished(30000));
        return probe.readAllStandardOutput().trimmed().toInt();
    };
    const int limited = arenasWith(nullptr);
    EXPECT_GE(limited, 1);
    EXPECT_LE(limited, 2);
    // Set by hand: the user's number holds (one arena for all).
    EXPECT_EQ(arenasWith("1"), 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], reportFlag) == 0)
        return report(argv);

    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
