/*
 * Checks how the guide controller asks for channel guides and keeps them, and how the GuideRows
 * functions judge a list of programmes. The controller is given a fetch function that records each
 * request as a PendingFetch and suspends until the test answers it, so the test decides when and
 * how a request ends. request() asks for the short guide with two fetches at a time and a limited
 * queue, while fullGuide() starts its fetch at once. Answers reach the controller through the
 * event loop, which is why tests spin before they look. The GuideRows tests need no controller and
 * pass plain values.
 */
#include "features/epg/epgcontroller.h"
#include "features/epg/guiderows.h"
#include "support/taskrunner.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QSignalSpy>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One guide fetch the test answers when it likes.
class PendingFetch : public QObject
{
    Q_OBJECT
public:
    PendingFetch(QString id, bool full) : streamId(std::move(id)), full(full) {}
    // The result and the flag are set before the signal, because the coroutine woken by it reads
    // m_result.
    void answer(Result<ChannelGuide> result)
    {
        m_result = std::move(result);
        isAnswered = true;
        Q_EMIT answered();
    }
    // Lets the fixture's destructor pass over fetches that already ended.
    bool isAnswered = false;
    const QString streamId;
    const bool full;
    Result<ChannelGuide> m_result;
Q_SIGNALS:
    void answered();
};

// The pointer is taken by value, so the coroutine keeps the fetch alive while it is suspended. A
// QCoro task starts running when called, so it already listens for the signal when the caller gets
// it back; an answer given before that would be missed.
QCoro::Task<Result<ChannelGuide>> waitFor(std::shared_ptr<PendingFetch> fetch)
{
    co_await qCoro(fetch.get(), &PendingFetch::answered);
    co_return fetch->m_result;
}

// The end is worked out from the length in minutes, so a 60-minute entry ends 3600 s after its
// start.
Programme programme(const QString& title, const QDateTime& start, int minutes, bool archive = false)
{
    Programme p;
    p.channelId = u"c"_s;
    p.title = title;
    p.start = start;
    p.end = start.addSecs(minutes * 60);
    p.hasArchive = archive;
    return p;
}

// Channel "7" gets the guide id "epg.7"; with withGuide false the optional id stays unset.
Channel channel(const QString& id, bool withGuide = true)
{
    Channel c;
    c.streamId = id;
    c.name = u"Channel "_s + id;
    if (withGuide)
        c.epgChannelId = u"epg."_s + id;
    return c;
}

class EpgControllerTest : public ::testing::Test
{
protected:
    EpgControllerTest()
        : controller([this](QString id, bool full, bool) {
              // Recorded before the wait begins, so fetches lists the requests in the order they
              // were made and tests can pick them by position.
              auto fetch = std::make_shared<PendingFetch>(id, full);
              fetches.push_back(fetch);
              return waitFor(fetch);
          })
    {
    }

    // Fetches a test leaves unanswered end as a closed client's would, so no guide request is left
    // waiting when the test is over.
    ~EpgControllerTest() override
    {
        // Comes first because an answer frees a slot: a live controller would then start a queued
        // fetch and add to the list this loop is walking.
        controller.dispose();
        for (const auto& fetch : fetches)
            if (!fetch->isAnswered)
                fetch->answer(Err{Failures::network()});
    }

    QStringList fetchedIds() const
    {
        QStringList ids;
        for (const auto& f : fetches)
            ids.append(f->streamId);
        return ids;
    }
    // Began 10 minutes ago and runs for 60, so it stays on air for another 50. It is built from
    // the real clock, as nowOn() takes no time of its own.
    ChannelGuide onAirGuide() const
    {
        return ChannelGuide::normalised({programme(u"On now"_s, QDateTime::currentDateTime().addSecs(-600), 60)});
    }

    // Declared before the controller, whose fetch function appends to it, so it is created earlier
    // and destroyed later.
    std::vector<std::shared_ptr<PendingFetch>> fetches;
    EpgController controller;
};

TEST_F(EpgControllerTest, TwoHundredRowsQueueTheNewestSixtyAndFetchTwoAtATime)
{
    // The event loop does not run during these calls. Of ids 2 to 199, which have to wait, only
    // the newest 60 remain: 140 to 199.
    for (int i = 0; i < 200; ++i)
        controller.request(channel(QString::number(i)));
    // The first two left at once; of the rest only the 60 most recent wait.
    EXPECT_EQ(fetchedIds(), (QStringList{u"0"_s, u"1"_s}));
    EXPECT_EQ(controller.inFlight(), 2);
    const QStringList queued = controller.queued();
    ASSERT_EQ(queued.size(), EpgController::maxQueued);
    EXPECT_EQ(queued.first(), u"140"_s);
    EXPECT_EQ(queued.last(), u"199"_s);

    // A dropped row drawn again is asked for again; a queued one is not queued twice.
    controller.request(channel(u"5"_s));
    // Id 5 joined at the end and pushed out 140, leaving 141 to 199 and then 5. Asking for 199
    // again does not move it either, so 5 stays last.
    controller.request(channel(u"199"_s));
    EXPECT_EQ(controller.queued().size(), EpgController::maxQueued);
    EXPECT_EQ(controller.queued().last(), u"5"_s);

    // Each answer frees a slot for the oldest waiting id.
    fetches[0]->answer(Ok(onAirGuide()));
    ASSERT_TRUE(spinUntil([&] { return fetches.size() == 3; }));
    // 141 and not 140, since 140 gave up its place to 5. Waiting ids leave from the front while
    // new ones join at the back.
    EXPECT_EQ(fetches[2]->streamId, u"141"_s);
    fetches[1]->answer(Ok(onAirGuide()));
    ASSERT_TRUE(spinUntil([&] { return fetches.size() == 4; }));
    EXPECT_EQ(fetches[3]->streamId, u"142"_s);
    EXPECT_EQ(controller.inFlight(), 2);
    // Row requests ask for the short guide only.
    EXPECT_FALSE(fetches[2]->full);
}

TEST_F(EpgControllerTest, ChannelsWithoutGuideIdAreNeverAsked)
{
    controller.request(channel(u"1"_s, false));
    Channel blank = channel(u"2"_s);
    // An id that is set but empty counts as no guide, just like an unset one.
    blank.epgChannelId = QString();
    controller.request(blank);
    EXPECT_TRUE(fetches.empty());
    EXPECT_FALSE(controller.nowOn(u"1"_s));
    EXPECT_TRUE(controller.nowFor(u"1"_s).isNull());
}

TEST_F(EpgControllerTest, GuideArrivesNotifiesAndGivesWhatIsOnNow)
{
    QSignalSpy changed(&controller, &EpgController::changed);
    controller.request(channel(u"1"_s));
    fetches[0]->answer(Ok(onAirGuide()));
    // wait() sees only signals that come after it is called, so the change has to arrive from the
    // event loop and not from inside answer().
    ASSERT_TRUE(changed.wait(waitCeilingMs));
    ASSERT_TRUE(controller.nowOn(u"1"_s));
    EXPECT_EQ(controller.nowOn(u"1"_s)->title, u"On now"_s);
    EXPECT_EQ(controller.nowFor(u"1"_s).toMap()[u"title"_s], u"On now"_s);
    // A guide already there is not fetched again.
    controller.request(channel(u"1"_s));
    EXPECT_EQ(fetches.size(), 1u);
}

TEST_F(EpgControllerTest, AFailedGuideStaysFailedUntilClear)
{
    controller.request(channel(u"1"_s));
    fetches[0]->answer(Err{Failures::network()});
    ASSERT_TRUE(spinUntil([&] { return controller.hasFailed(u"1"_s); }));
    controller.request(channel(u"1"_s));
    controller.request(channel(u"1"_s));
    // A row that is drawn again does not repeat a failed request, which keeps scrolling from
    // asking over and over.
    EXPECT_EQ(fetches.size(), 1u);

    QSignalSpy changed(&controller, &EpgController::changed);
    controller.clear();
    // clear() reports the change itself, before the event loop runs. It also lifts the failed
    // mark, so the next request goes out at once.
    EXPECT_EQ(changed.count(), 1);
    controller.request(channel(u"1"_s));
    EXPECT_EQ(fetches.size(), 2u);
}

TEST_F(EpgControllerTest, FullGuideReplacesTheShortOneAndClearsTheFailure)
{
    controller.request(channel(u"1"_s));
    fetches[0]->answer(Err{Failures::timeout()});
    ASSERT_TRUE(spinUntil([&] { return controller.hasFailed(u"1"_s); }));

    // Goes ahead although the channel is marked as failed; that mark holds back only request().
    // The task runs up to its fetch as soon as it is called, so the fetch can be answered before
    // runTask() collects the result.
    auto task = controller.fullGuide(u"1"_s, true);
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_TRUE(fetches[1]->full);
    fetches[1]->answer(Ok(onAirGuide()));
    const Result<ChannelGuide> result = runTask(std::move(task));
    ASSERT_TRUE(result.isOk());
    EXPECT_FALSE(controller.hasFailed(u"1"_s));
    EXPECT_TRUE(controller.hasGuide(u"1"_s));

    // An empty full guide is handed back but not kept.
    auto empty = controller.fullGuide(u"2"_s, false);
    fetches[2]->answer(Ok(ChannelGuide::empty()));
    EXPECT_TRUE(runTask(std::move(empty)).isOk());
    EXPECT_FALSE(controller.hasGuide(u"2"_s));
}

TEST_F(EpgControllerTest, AfterDisposeNothingIsAskedOrStored)
{
    controller.request(channel(u"1"_s));
    controller.request(channel(u"2"_s));
    // Two fetches are already running, so this one waits in the queue that dispose() has to empty.
    controller.request(channel(u"3"_s));
    QSignalSpy changed(&controller, &EpgController::changed);
    controller.dispose();
    EXPECT_TRUE(controller.queued().isEmpty());
    fetches[0]->answer(Ok(onAirGuide()));
    fetches[1]->answer(Ok(onAirGuide()));
    // The fetches resume from the event queue; drain it before looking.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller.hasGuide(u"1"_s));
    // The two answers freed both slots, yet neither the dropped id 3 nor any other fetch was
    // started.
    EXPECT_EQ(fetches.size(), 2u);
    controller.request(channel(u"4"_s));
    EXPECT_EQ(fetches.size(), 2u);
    EXPECT_EQ(changed.count(), 0);
}

TEST(GuideRows, DayHeadingsCompareDayAndMonthButNotYear)
{
    const auto at = [](int y, int m, int d, int h) { return QDateTime(QDate(y, m, d), QTime(h, 0)); };
    const QList<Programme> programmes{
        programme(u"a"_s, at(2025, 1, 31, 22), 60),  programme(u"b"_s, at(2025, 1, 31, 23), 60),
        programme(u"c"_s, at(2025, 2, 1, 0), 60),    programme(u"d"_s, at(2025, 2, 1, 6), 60),
        programme(u"e"_s, at(2025, 3, 1, 6), 60),    programme(u"f"_s, at(2025, 12, 31, 23), 60),
        programme(u"g"_s, at(2026, 1, 1, 0), 60),    programme(u"h"_s, at(2027, 1, 1, 8), 60),
    };
    // 31 January and 1 February part; 1 February and 1 March part (same day, other month); 1 January
    // of two years shares one heading.
    EXPECT_EQ(GuideRows::headings(programmes), (std::vector<bool>{true, false, true, false, true, true, true, false}));
    // An empty list gives an empty result: there is one flag for each programme and none to spare.
    EXPECT_TRUE(GuideRows::headings({}).empty());
}

TEST(GuideRows, CatchupNeedsArchivedChannelFinishedProgrammeAndArchivedEntry)
{
    // A fixed time keeps the boundary cases exact, whatever the clock says.
    const QDateTime now = QDateTime(QDate(2025, 5, 5), QTime(20, 0));
    Channel archived = channel(u"1"_s);
    archived.hasArchive = true;
    const Channel plain = channel(u"2"_s);
    struct Case
    {
        const char* name;
        // Only refers to the channel, so archived and plain must outlive the table.
        const Channel& channel;
        Programme programme;
        bool available;
    };
    // Each programme lasts 60 minutes. One that started 3660 s ago ended 60 s ago and is
    // available; one that started 3600 s ago ends exactly now and is not, so the end must lie
    // strictly in the past. The other rows each change one thing about the first.
    const Case cases[] = {
        {"ended a minute ago, archived", archived, programme(u"p"_s, now.addSecs(-3660), 60, true), true},
        {"ended exactly now is not yet finished", archived, programme(u"p"_s, now.addSecs(-3600), 60, true), false},
        {"channel without archive", plain, programme(u"p"_s, now.addSecs(-3660), 60, true), false},
        {"entry not archived", archived, programme(u"p"_s, now.addSecs(-3660), 60, false), false},
        {"on air", archived, programme(u"p"_s, now.addSecs(-600), 60, true), false},
        {"in the future", archived, programme(u"p"_s, now.addSecs(600), 60, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuideRows::catchupAvailable(c.channel, c.programme, now), c.available);
    }
}

TEST(GuideRows, NowRowIsTheFirstOnAir)
{
    const QDateTime now = QDateTime(QDate(2025, 5, 5), QTime(20, 0));
    QList<Programme> programmes;
    // Half-hour entries back to back, placed so that entry 80 starts exactly now and entry 79 ends
    // exactly now. The expected row 80 shows that the start counts as on air and the end does not.
    for (int i = 0; i < 100; ++i)
        programmes.append(programme(QString::number(i), now.addSecs((i - 80) * 1800), 30));
    EXPECT_EQ(GuideRows::nowRow(programmes, now), 80);
    // The first ten entries ended more than a day earlier, so none is on air and the result is -1.
    EXPECT_EQ(GuideRows::nowRow(programmes.mid(0, 10), now), -1);
}

} // namespace

#include "epg_controller_test.moc"
