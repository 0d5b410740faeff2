/*
 * Exercises the hand-over between a running instance and a later start through a local socket in a
 * temporary directory. The first object listens and reports received addresses through its
 * activated signal, while the later start connects to the same name from another thread. Further
 * cases cover a socket file without a listener, input that is oversized or holds elements of the
 * wrong type, and how the default name depends on the environment.
 */
#include "desktop/singleinstance.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The later start's side runs on its own thread, as it would in its own process: it blocks while
// this thread's event loop lets the running instance answer.
bool handOverFromAnotherStart(const QString& name, const QStringList& addresses)
{
    // The captures by reference stay valid because get() below waits for the thread before this
    // function returns.
    auto result = std::async(std::launch::async, [&] { return SingleInstance(name).handOver(addresses); });
    // A zero wait only polls the future, so the event loop keeps turning between checks.
    spinUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return result.get();
}

} // namespace

class SingleInstanceTest : public TempDirTest
{
protected:
    // A socket path of this test's own, so a running program is never reached.
    QString name() const { return path(u"instance"_s); }
};

TEST_F(SingleInstanceTest, SecondStartHandsItsAddressesToTheFirst)
{
    SingleInstance first(name());
    EXPECT_FALSE(first.handOver({})) << "nobody listens yet";
    ASSERT_TRUE(first.listen());
    QSignalSpy activated(&first, &SingleInstance::activated);

    const QStringList addresses{u"http://p/get.php?username=a&password=b"_s, u"file:///tmp/ä ö.m3u"_s};
    EXPECT_TRUE(handOverFromAnotherStart(name(), addresses));
    // The signal may already have arrived during the hand-over. Calling wait() then would look for
    // a further one and time out, so the size is checked first.
    ASSERT_TRUE(activated.size() == 1 || activated.wait(waitCeilingMs));
    EXPECT_EQ(activated.takeFirst().at(0).toStringList(), addresses);

    // A start without addresses only raises the window.
    EXPECT_TRUE(handOverFromAnotherStart(name(), {}));
    ASSERT_TRUE(activated.size() == 1 || activated.wait(waitCeilingMs));
    EXPECT_TRUE(activated.takeFirst().at(0).toStringList().isEmpty());
}

TEST_F(SingleInstanceTest, SocketLeftByACrashedRunIsTakenOver)
{
    // A bound socket file whose owner is gone, as a crash leaves it.
    const QByteArray file = name().toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most one byte less than the array leaves the terminating zero from the
    // initialisation in place.
    std::strncpy(address.sun_path, file.constData(), sizeof(address.sun_path) - 1);
    // Closing a bound Unix socket does not remove its file, so the path stays on disk with nobody
    // accepting connections.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(name()));

    SingleInstance instance(name());
    EXPECT_FALSE(instance.handOver({u"http://p/a.m3u"_s}));
    EXPECT_TRUE(instance.listen());
    EXPECT_TRUE(handOverFromAnotherStart(name(), {}));
}

TEST_F(SingleInstanceTest, GarbageAndOversizedMessagesAreNotTakenAsAddresses)
{
    SingleInstance first(name());
    ASSERT_TRUE(first.listen());
    QSignalSpy activated(&first, &SingleInstance::activated);

    QLocalSocket flood;
    flood.connectToServer(name());
    ASSERT_TRUE(flood.waitForConnected(waitCeilingMs));
    // The message is longer than the limit and has no line end, so it can only be ended by the
    // receiver dropping the connection.
    flood.write(QByteArray(SingleInstance::maxMessageBytes + 4096, 'x'));
    QSignalSpy gone(&flood, &QLocalSocket::disconnected);
    EXPECT_TRUE(gone.wait(waitCeilingMs) || flood.state() == QLocalSocket::UnconnectedState);
    EXPECT_TRUE(activated.isEmpty());

    QLocalSocket garbage;
    garbage.connectToServer(name());
    ASSERT_TRUE(garbage.waitForConnected(waitCeilingMs));
    // The number and the null are dropped and the string is kept: one unusable element does not
    // discard the whole message.
    garbage.write("{\"addresses\": [1, null, \"http://p/ok.m3u\"]}\n");
    ASSERT_TRUE(activated.wait(waitCeilingMs));
    EXPECT_EQ(activated.takeFirst().at(0).toStringList(), QStringList{u"http://p/ok.m3u"_s});

    // The running instance still answers afterwards.
    EXPECT_TRUE(handOverFromAnotherStart(name(), {}));
}

TEST(SingleInstanceNameTest, FollowsTheRuntimeFolderAndTheDataFolder)
{
    const QString first = SingleInstance::defaultName();
    EXPECT_EQ(first, SingleInstance::defaultName());
    // A null array means the variable was not set, which differs from set but empty. The restore
    // below needs that difference to leave the environment as it was.
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/another-data-home");
    EXPECT_NE(SingleInstance::defaultName(), first);
    if (data.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", data);
}
