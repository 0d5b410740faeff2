/*
 * Tests the inhibitor over real D-Bus, on a daemon started for each test so that the desktop's own
 * session bus is never touched. The inhibitor talks through one connection and the fake screen
 * saver answers on another, both served by the test's event loop. Calls and answers therefore
 * arrive only while the loop spins, which is why expectations wait in spinUntil first.
 */
#include "core/log.h"
#include "player/screensaverinhibitor.h"
#include "support/taskrunner.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the desktop's screen saver on a private bus and remembers what it was asked.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList calls;
    // Raised before it is returned, so the first cookie is 42, the number the tests expect back in
    // UnInhibit.
    uint nextCookie = 41;

public Q_SLOTS:
    // The slot's name and signature are what callers see on the bus, so renaming it would break
    // the calls.
    uint Inhibit(const QString& application, const QString& reason)
    {
        calls.append(u"Inhibit %1 (%2)"_s.arg(application, reason));
        return ++nextCookie;
    }
    void UnInhibit(uint cookie) { calls.append(u"UnInhibit %1"_s.arg(cookie)); }
};

class ScreenSaverInhibitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // Without forking, the daemon stays the child that TearDown can kill. It prints its
        // address to standard output, and waiting for that line also waits until it is up.
        daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
        ASSERT_TRUE(daemon.waitForReadyRead(10000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, u"client"_s));
        ASSERT_TRUE(client->isConnected());
    }

    void TearDown() override
    {
        // Qt keeps connections by name for the whole process. If these stayed, the next test's
        // connectToBus would get the old ones, tied to a daemon that is gone.
        QDBusConnection::disconnectFromBus(u"client"_s);
        QDBusConnection::disconnectFromBus(u"service"_s);
        daemon.kill();
        daemon.waitForFinished();
    }

    void offerService()
    {
        // The object is registered before the name, so whoever finds the service also finds the
        // object. The connection outlives this local copy because Qt holds it under its name.
        QDBusConnection service = QDBusConnection::connectToBus(address, u"service"_s);
        ASSERT_TRUE(service.registerObject(u"/org/freedesktop/ScreenSaver"_s, &screenSaver,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(u"org.freedesktop.ScreenSaver"_s));
    }

    QProcess daemon;
    QString address;
    std::unique_ptr<QDBusConnection> client;
    FakeScreenSaver screenSaver;
};

TEST_F(ScreenSaverInhibitorTest, inhibitsWhilePlayingAndReleasesWithTheSameCookie)
{
    offerService();
    QCoreApplication::setApplicationName(u"Talvero Ondril"_s);
    ScreenSaverInhibitor inhibitor(*client);

    inhibitor.setActive(true);
    ASSERT_TRUE(spinUntil([&] { return inhibitor.isHeld(); }));
    EXPECT_EQ(screenSaver.calls, QStringList{u"Inhibit Talvero Ondril (Playing video)"_s});

    inhibitor.setActive(false);
    ASSERT_TRUE(spinUntil([&] { return screenSaver.calls.size() == 2; }));
    EXPECT_EQ(screenSaver.calls.last(), u"UnInhibit 42"_s);
    EXPECT_FALSE(inhibitor.isHeld());
}

TEST_F(ScreenSaverInhibitorTest, stoppingBeforeTheAnswerStillReleases)
{
    offerService();
    ScreenSaverInhibitor inhibitor(*client);
    inhibitor.setActive(true);
    inhibitor.setActive(false);
    // The cookie is not known yet when playback stops, so the release can be sent only after the
    // answer to Inhibit has come in.
    ASSERT_TRUE(spinUntil([&] { return screenSaver.calls.size() == 2; }));
    EXPECT_EQ(screenSaver.calls.last(), u"UnInhibit 42"_s);
    EXPECT_FALSE(inhibitor.isHeld());
}

TEST_F(ScreenSaverInhibitorTest, goingAwayReleases)
{
    offerService();
    auto inhibitor = std::make_unique<ScreenSaverInhibitor>(*client);
    inhibitor->setActive(true);
    ASSERT_TRUE(spinUntil([&] { return inhibitor->isHeld(); }));
    inhibitor.reset();
    // The inhibitor no longer exists here, so the release shows only in the fake's list of calls.
    ASSERT_TRUE(spinUntil([&] { return screenSaver.calls.size() == 2; }));
    EXPECT_EQ(screenSaver.calls.last(), u"UnInhibit 42"_s);
}

TEST_F(ScreenSaverInhibitorTest, withoutTheServiceOnlyNotesItInTheLog)
{
    ScreenSaverInhibitor inhibitor(*client);
    // The log is shared and not cleared by this fixture, so a new entry is recognised by the count
    // growing.
    const int before = int(log().entries().size());
    inhibitor.setActive(true);
    ASSERT_TRUE(spinUntil([&] { return int(log().entries().size()) > before; }));
    const LogEntry entry = log().entries().last();
    EXPECT_EQ(entry.level, LogLevel::debug);
    EXPECT_TRUE(entry.message.startsWith(u"screen saver not inhibited"_s)) << qPrintable(entry.message);
    EXPECT_FALSE(inhibitor.isHeld());
    inhibitor.setActive(false);
}

} // namespace

#include "screensaverinhibitor_test.moc"
