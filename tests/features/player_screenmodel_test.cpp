/*
 * Checks the model behind the player screen: stepping through channels, resuming, remembering what
 * was played, favourites, warnings, subtitle style and failures. A test opens a model for an item,
 * optionally with a channel list and a position in it, then drives the model or its fake engine.
 * Results are read from the engine's recorded calls and from the user data store, which keeps its
 * contents while models come and go within a test. The tests address engine() right after open(),
 * as the engine of the model opened last. Closing a model saves its resume point and disposes of
 * the engine.
 */
#include "playerscreentest.h"

#include "support/qtprinters.h"

#include <QSignalSpy>

namespace {

using PlayerScreenModelTest = PlayerScreenTestBase;

// Gives the last path part of a recorded open: an address ending in "/103.ts" yields "103.ts". The
// default -1 counts from the end and so means the newest open; with no open at all the result is
// empty. Any other nth must exist, since at() does not accept a position outside the list.
QString openedStream(const FakeMediaEngine& engine, int nth = -1)
{
    const QStringList opens = engine.callsStartingWith(u"open "_s);
    if (opens.isEmpty())
        return {};
    // Five characters are the length of "open ", which leaves the bare address.
    const QString url = opens.at(nth < 0 ? opens.size() + nth : nth).mid(5);
    return QUrl(url).path().section(u'/', -1);
}

} // namespace

TEST_F(PlayerScreenModelTest, StepsThroughTheCallersChannelsWithWrapAround)
{
    struct Case
    {
        const char* name;
        int start;
        QList<int> steps;
        int expected;
    };
    // The list has five channels, so index 4 plus one comes round to 0, and 0 minus one to 4. Five
    // steps forward from 0 pass through 1, 2, 3 and 4 and land on 0 again.
    const Case cases[] = {
        {"forward from the last plays the first", 4, {+1}, 0},
        {"back from the first plays the last", 0, {-1}, 4},
        {"five quick forward steps end on the fifth channel", 0, {+1, +1, +1, +1, +1}, 0},
        {"forward then back returns", 2, {+1, -1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = open(live(c.start), channels(5), c.start);
        ASSERT_TRUE(model->canChangeChannel());
        for (int step : c.steps)
            step > 0 ? model->next() : model->previous();
        EXPECT_EQ(model->channelIndex(), c.expected);
        // The index, the controller's item and the engine's address are checked separately,
        // because a step has to move all three together. No wait is needed: without a property
        // delay the open has reached the engine by the time the step returns.
        EXPECT_EQ(model->controller()->playable()->id(), u"live:"_s + channel(c.expected).streamId);
        EXPECT_EQ(openedStream(*engine()), channel(c.expected).streamId + u".ts"_s);
        // A stepped channel has no programme line and is the newest recently watched one.
        EXPECT_EQ(model->subtitle(), QString());
        EXPECT_EQ(data().recentChannelIds().value(0), channel(c.expected).streamId);
        EXPECT_EQ(data().snapshotFor(u"live:"_s + channel(c.expected).streamId)->title, channel(c.expected).name);
        model->close();
    }
}

TEST_F(PlayerScreenModelTest, StepsFollowTheRowsTheCallerShowsWithoutCopyingRecords)
{
    auto list = std::make_shared<RecordList<Channel>>();
    for (int n = 0; n < 6; ++n)
        list->push_back(channel(n));
    // The caller shows channels 5, 1 and 3, in that order.
    const auto rows = std::make_shared<const std::vector<int>>(std::vector<int>{5, 1, 3});
    const ChannelSequence shown(list, rows);
    // The index is a place in the shown rows, not in the listing: rows[1] is channel 1. The next
    // step goes to rows[2], channel 3, and the one after wraps to rows[0], channel 5.
    auto model = open(live(1), shown, 1);
    // The sequence handed back by the model still points at the caller's record list, so stepping
    // needs no copy of it.
    ASSERT_TRUE(ChannelSequence::fromVariant(model->channelsValue())->sharesRecordsWith(list));
    model->next();
    EXPECT_EQ(model->title(), channel(3).name);
    model->next();
    EXPECT_EQ(model->title(), channel(5).name);
}

TEST_F(PlayerScreenModelTest, OffersNoChannelChangeWithoutTwoChannelsOrForItemsThatAreNotLive)
{
    struct Case
    {
        const char* name;
        std::function<Playable()> playable;
        std::optional<ChannelSequence> list;
        int index;
    };
    // Each row breaks one condition for stepping: a list, at least two channels in it, a valid
    // position, a live item, and rows that stay within the records. Row 7 of a listing with three
    // channels fails the last one. Catch-up does not count as live even though its own channel is
    // in the list.
    const Case cases[] = {
        {"no list", [&] { return live(0); }, std::nullopt, -1},
        {"a list of one", [&] { return live(0); }, channels(1), 0},
        {"no position in the list", [&] { return live(0); }, channels(3), -1},
        {"catch-up", [&] { return catchup(); }, channels(3), 2},
        {"a film", [&] { return film(); }, channels(3), 0},
        {"rows outside the listing", [&] { return live(0); },
         channels(3, std::make_shared<const std::vector<int>>(std::vector<int>{0, 7})), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = open(c.playable(), c.list, c.index);
        EXPECT_FALSE(model->canChangeChannel());
        // The steps are called although they are not offered: they must leave the one open and the
        // title as they are.
        model->next();
        model->previous();
        EXPECT_EQ(engine()->openCount(), 1);
        EXPECT_EQ(model->title(), c.playable().title());
    }
}

TEST_F(PlayerScreenModelTest, AStepWhileAnOpenIsStillRunningAbandonsThatOpen)
{
    // Set before opening. Each property now takes time, so the steps below arrive while an open is
    // still working through its properties.
    propertyDelay = 30ms;
    // Eight channels leave room for five steps from 0 without wrapping, so the target is index 5.
    auto model = open(live(0), channels(8), 0);
    // Channel 0 has to reach the engine first; that makes it the first of the two opens counted
    // below.
    ASSERT_TRUE(spinUntil([&] { return engine()->openCount() == 1; }));
    for (int i = 0; i < 5; ++i)
        model->next();
    // Nothing waited for the engine: the steps returned at once.
    EXPECT_EQ(model->channelIndex(), 5);
    // The abandoned opens started their equal property delays earlier, so any that still reached the
    // engine did so before the newest one.
    ASSERT_TRUE(spinUntil([&] { return openedStream(*engine()) == channel(5).streamId + u".ts"_s; }));
    // Channel 0 and channel 5. The opens for channels 1 to 4 were given up before they got to the
    // engine.
    EXPECT_EQ(engine()->openCount(), 2);
    // Only the newest open is still setting properties, so only it went past "start".
    EXPECT_EQ(engine()->callsStartingWith(u"set start="_s).size(), 2);
}

TEST_F(PlayerScreenModelTest, ResumesAtAStoredPointOnlyWhenItIsResumable)
{
    struct Case
    {
        const char* name;
        qint64 position;
        qint64 duration;
        QString start;
    };
    // 900000 of 3000000 ms is 30 %, 2880000 is 96 %, and 50000 lies below the 60000 of the first
    // minute. The engine takes the start in seconds, so 900000 ms is written as "900.000", and
    // "none" is set explicitly when there is nothing to resume.
    const Case cases[] = {
        {"30 % and past the first minute", 900000, 3000000, u"900.000"_s},
        {"96 % watched starts from the beginning", 2880000, 3000000, u"none"_s},
        {"within the first minute starts from the beginning", 50000, 3000000, u"none"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A point at 95 % or more is dropped when saved, so nothing is left to resume.
        data().saveResume(episode().id(), u"Pilot"_s, std::chrono::milliseconds(c.position),
                          std::chrono::milliseconds(c.duration));
        auto model = open(episode());
        EXPECT_EQ(engine()->callsStartingWith(u"set start="_s).value(0), u"set start="_s + c.start);
        model->close();
    }
    // A live channel never takes a stored point; an item with its own point keeps it.
    data().saveResume(film().id(), u"Film"_s, 600000ms, 3000000ms);
    // The stored point would have given 600.000; the item's own 120000 ms takes precedence.
    auto own = open(film(120000ms));
    EXPECT_EQ(engine()->callsStartingWith(u"set start="_s).value(0), u"set start=120.000"_s);
}

TEST_F(PlayerScreenModelTest, RemembersAnEpisodeUnderItsKeyWithTheSeriesAsId)
{
    auto model = open(episode());
    // The key names the episode, while the id and kind inside describe its series; the episode's
    // own number is kept as the stream id.
    const std::optional<MediaSnapshot> snapshot = data().snapshotFor(u"episode:5501"_s);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->id, u"77"_s);
    EXPECT_EQ(snapshot->kind, MediaKind::series);
    EXPECT_EQ(snapshot->title, u"Pilot"_s);
    EXPECT_EQ(snapshot->subtitle, u"The Show · S01E01"_s);
    EXPECT_EQ(snapshot->streamId, u"5501"_s);
    EXPECT_EQ(snapshot->ext, u"mp4"_s);

    // A film's id and extension come from its address; a live channel's from its channel.
    EXPECT_EQ(PlayerScreenModel::snapshotOf(film()).id, u"900"_s);
    EXPECT_EQ(PlayerScreenModel::snapshotOf(film()).ext, u"mkv"_s);
    EXPECT_EQ(PlayerScreenModel::snapshotOf(live(3)).id, u"103"_s);
    // Left unset for a live channel, whose id is already that of its stream.
    EXPECT_FALSE(PlayerScreenModel::snapshotOf(live(3)).streamId);
}

TEST_F(PlayerScreenModelTest, RemembersAgainWithWhatPlaysOnceThePositionMoves)
{
    auto model = open(film());
    // Opening has already stored the film. Overwriting that entry by hand makes a second write by
    // the model visible: the first frame does not cause one, the first movement of the position
    // does.
    data().remember(MediaSnapshot{u"x"_s, MediaKind::movie, u"Replaced"_s}, film().id());
    engine()->showFirstFrame();
    EXPECT_EQ(data().snapshotFor(film().id())->title, u"Replaced"_s);
    engine()->setPosition(500);
    EXPECT_EQ(data().snapshotFor(film().id())->title, u"The Film"_s);
    // Only once per item.
    data().remember(MediaSnapshot{u"x"_s, MediaKind::movie, u"Replaced"_s}, film().id());
    engine()->setPosition(900);
    EXPECT_EQ(data().snapshotFor(film().id())->title, u"Replaced"_s);
}

TEST_F(PlayerScreenModelTest, SavesTheResumePointPeriodicallyWhenInactiveAndOnClose)
{
    auto model = open(film());
    model->setResumeSaveInterval(50ms);
    // Without a duration no resume point is saved. 200000 of 3000000 ms is past the first minute
    // and well below 95 %, so the point is kept.
    engine()->setDuration(3000000);
    engine()->showFirstFrame();
    engine()->setPosition(200000);
    ASSERT_TRUE(spinUntil([&] { return data().resumeFor(film().id()).has_value(); }));
    EXPECT_EQ(data().resumeFor(film().id())->position, 200000ms);
    EXPECT_EQ(data().resumeFor(film().id())->label, u"The Film"_s);

    // Nothing spins the event loop from here to the check, so the periodic timer gets no turn and
    // the new point has to come from close().
    engine()->setPosition(260000);
    model->close();
    EXPECT_EQ(data().resumeFor(film().id())->position, 260000ms);
    EXPECT_TRUE(engine()->calls.contains(u"dispose"_s));
    // Nothing after close.
    engine()->setPosition(300000);
    EXPECT_EQ(data().resumeFor(film().id())->position, 260000ms);
}

TEST_F(PlayerScreenModelTest, SavesNothingForLiveOrBeforeTheDurationIsKnown)
{
    auto channel = open(live(0), channels(3), 0);
    engine()->setDuration(100000);
    engine()->setPosition(50000);
    // Saving is tried in three ways: directly, by stepping to another channel and by closing. The
    // duration and position are set so that only being live stands in the way.
    channel->saveResume();
    channel->next();
    channel->close();
    EXPECT_FALSE(data().resumeFor(live(0).id()));

    auto movie = open(film());
    // Past the first minute, so the missing duration is what prevents the save.
    engine()->setPosition(120000);
    movie->close();
    EXPECT_FALSE(data().resumeFor(film().id()));

    // Catch-up is not live: it keeps a resume point.
    auto recording = open(catchup());
    engine()->setDuration(1800000);
    engine()->setPosition(600000);
    recording->close();
    ASSERT_TRUE(data().resumeFor(catchup().id()));
    EXPECT_EQ(data().resumeFor(catchup().id())->position, 600000ms);
}

TEST_F(PlayerScreenModelTest, TheHeartBelongsToItemsWithAChannel)
{
    auto catchUp = open(catchup());
    EXPECT_TRUE(catchUp->hasFavourite());
    EXPECT_FALSE(catchUp->isFavourite());
    QSignalSpy redraws(catchUp.get(), &PlayerScreenModel::favouriteChanged);
    catchUp->toggleFavourite();
    EXPECT_TRUE(catchUp->isFavourite());
    EXPECT_EQ(redraws.size(), 1);
    // The heart of a recording stands for its channel: it is the live channel that becomes a
    // favourite, not the programme.
    EXPECT_TRUE(data().isFavourite(MediaKind::live, channel(2).streamId));

    auto movie = open(film());
    EXPECT_FALSE(movie->hasFavourite());
    // Without a heart the toggle has no effect, so no film ends up among the favourites.
    movie->toggleFavourite();
    EXPECT_TRUE(data().favourites(MediaKind::movie).isEmpty());
}

TEST_F(PlayerScreenModelTest, WarningsBecomeTheBannerTextKeys)
{
    auto model = open(live(0));
    // Put in place before the first frame, so that the first readings already see software
    // decoding of a large picture.
    engine()->properties = {{u"hwdec-current"_s, u"no"_s},
                            {u"video-format"_s, u"hevc"_s},
                            {u"width"_s, u"2560"_s},
                            {u"height"_s, u"1440"_s}};
    engine()->showFirstFrame();
    engine()->setPosition(1000);
    ASSERT_TRUE(spinUntil([&] { return !model->warningKey().isEmpty(); }));
    EXPECT_EQ(model->warningKey(), u"player.softwareWarning"_s);
    EXPECT_EQ(model->warningValues().value(u"resolution"_s), u"2560x1440"_s);
    model->controller()->dismissWarning();
    EXPECT_EQ(model->warningKey(), QString());

    auto quiet = open(live(1));
    // This now sets up the second model's engine. An empty width means that no picture size is
    // known.
    engine()->properties = {{u"hwdec-current"_s, u"no"_s}, {u"width"_s, u""_s}};
    engine()->showFirstFrame();
    engine()->setPosition(1000);
    // No picture on two readings: reopened in software; still none: audio only.
    ASSERT_TRUE(spinUntil([&] { return !quiet->warningKey().isEmpty(); }));
    EXPECT_EQ(quiet->warningKey(), u"player.warning.audioOnly"_s);
    EXPECT_TRUE(quiet->warningValues().isEmpty());
}

TEST_F(PlayerScreenModelTest, SubtitleStyleFollowsTheSettingsAndIsRebuiltOnlyWhenTheyChange)
{
    struct Case
    {
        SubtitleSize size;
        double fontSize;
    };
    // Sizes are compared as doubles because "large" is not a whole number.
    for (const Case& c : {Case{SubtitleSize::small, 24}, Case{SubtitleSize::medium, 32},
                          Case{SubtitleSize::large, 43.2}, Case{SubtitleSize::huge, 56}})
        EXPECT_DOUBLE_EQ(SubtitleStyleBuilder::build(c.size, SubtitleBackground::none, false).fontSize, c.fontSize);
    EXPECT_EQ(SubtitleStyleBuilder::build(SubtitleSize::medium, SubtitleBackground::translucent, true).backgroundColor,
              QColor(0, 0, 0, 0xAA));
    EXPECT_EQ(SubtitleStyleBuilder::build(SubtitleSize::medium, SubtitleBackground::solid, true).backgroundColor,
              QColor(0, 0, 0, 0xFF));
    EXPECT_EQ(SubtitleStyleBuilder::build(SubtitleSize::medium, SubtitleBackground::none, true).backgroundColor.alpha(), 0);
    // The last argument switches the shadow: offset 2 with it, 0 without.
    EXPECT_EQ(SubtitleStyleBuilder::build(SubtitleSize::medium, SubtitleBackground::none, true).shadowOffset, 2);
    EXPECT_EQ(SubtitleStyleBuilder::build(SubtitleSize::medium, SubtitleBackground::none, false).shadowOffset, 0);

    auto model = open(film());
    EXPECT_EQ(model->subtitleStyleBuilds(), 1);
    QSignalSpy rebuilt(model.get(), &PlayerScreenModel::subtitleStyleChanged);
    // The theme has no part in the subtitle style, so this change must neither rebuild it nor emit
    // the signal.
    runTask(session->updateSettings(session->settings().copyWith({.themeMode = AppThemeMode::light})));
    EXPECT_EQ(model->subtitleStyleBuilds(), 1);
    runTask(session->updateSettings(session->settings().copyWith({.subtitleSize = SubtitleSize::huge})));
    EXPECT_EQ(model->subtitleStyleBuilds(), 2);
    // The spy was attached after the first build, so the one signal belongs to the size change.
    EXPECT_EQ(rebuilt.size(), 1);
    EXPECT_DOUBLE_EQ(model->subtitleStyle().fontSize, 56);
}

TEST_F(PlayerScreenModelTest, AFailureShowsUntilRetriedAndClosingLeavesFullScreen)
{
    auto model = open(film());
    QSignalSpy failures(model.get(), &PlayerScreenModel::failureChanged);
    engine()->fail(u"loading failed: http: HTTP error 404 Not Found"_s);
    ASSERT_TRUE(spinUntil([&] { return model->showsFailure(); }));
    EXPECT_EQ(model->controller()->failure()->messageKey(), u"failure.playback.gone"_s);
    // The variant holds the Failure itself, not a text made from it.
    EXPECT_EQ(model->failureValue().metaType(), QMetaType::fromType<Failure>());
    model->retry();
    EXPECT_FALSE(model->showsFailure());
    EXPECT_EQ(engine()->openCount(), 2);
    // One signal when the failure appears and one when retry() clears it.
    EXPECT_EQ(failures.size(), 2);

    // The model is destroyed below without a call to close(), so its destruction alone has to end
    // full screen.
    Fullscreen::instance().set(true);
    ASSERT_TRUE(Fullscreen::instance().isOn());
    model.reset(); // the page goes away
    EXPECT_FALSE(Fullscreen::instance().isOn());
}
