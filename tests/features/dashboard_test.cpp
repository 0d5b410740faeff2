/*
 * Tests what the dashboard model offers and what happens when one of its items is opened, against
 * a local fake panel. Data goes in through the repository: snapshots describe items, while
 * favourites, watched channels and resume points refer to them by id. The model turns these into a
 * hero and rows after a delayed notification, so the tests wait before they look. An opening runs
 * as a coroutine that pushes a page on the navigator; the fixture records the page's inputs,
 * closes it and lets the coroutine finish. Openings that fail leave a message on the shared bar
 * and push nothing.
 */
#include "features/dashboard/dashboardmodel.h"
#include "features/dashboard/snapshotopener.h"
#include "playerscreentest.h"
#include "support/panel/httpfetch.h"
#include "ui/navigator.h"
#include "ui/shortmessages.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// Makes the statically linked module available to the import in SetUp.
Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)

namespace {

using RowName = DashboardModel::RowName;

// Compared word for word with the shared bar, which tells this refusal apart from a failed fetch.
const QString cannotResumeText =
    u"This item cannot be resumed. Open it from Series or Movies once and it will work from here afterwards."_s;

// Sets no stream id or extension, so the result stands for an item that was never played. Tests
// that need a played one add them.
MediaSnapshot snapshot(const QString& id, MediaKind kind, const QString& title)
{
    MediaSnapshot s;
    s.id = id;
    s.kind = kind;
    s.title = title;
    return s;
}

// What the player saves for an episode it played: the series id, the episode's stream and the
// series name with the episode label, stored under the episode's item id.
MediaSnapshot savedEpisode()
{
    MediaSnapshot s = snapshot(u"77"_s, MediaKind::series, u"Pilot"_s);
    s.subtitle = u"The Show · S01E01"_s;
    s.poster = u"http://127.0.0.1:1/images/still/5501.png"_s;
    s.streamId = u"5501"_s;
    s.ext = u"mp4"_s;
    return s;
}

// The dashboard on a ready session against the fake panel, inside a QML engine so that its pages
// reach the navigator and its messages the shared bar. Pages are stand-ins that record their inputs.
class DashboardTest : public PlayerScreenTestBase
{
protected:
    void SetUp() override
    {
        PlayerScreenTestBase::SetUp();
        // A fatal failure in the base class only leaves its own SetUp. Without this check the code
        // below would go on with a session that may not exist.
        if (HasFatalFailure())
            return;
        qml.addImportPath(u"qrc:/"_s);
        QQmlComponent imports(&qml);
        imports.setData("import QtQml\nimport Ondril.Ui\nQtObject {}", QUrl(u"qrc:/test/Imports.qml"_s));
        // The object itself is not needed: creating it makes the engine load the module before the
        // navigator and the messages are looked up. Deleting a null result would do nothing.
        delete imports.create();

        model = new DashboardModel;
        // The fixture deletes the model in TearDown. Without this the engine could collect it once
        // it has been handed to QML, and it would be deleted twice.
        qml.setObjectOwnership(model, QQmlEngine::CppOwnership);
        // A model created in C++ has no QML context of its own. This one links it to the engine,
        // through which the two of() calls below find their shared objects.
        QQmlEngine::setContextForObject(model, qml.rootContext());
        model->setSession(session.get());

        navigator = Navigator::of(model);
        messages = ShortMessages::of(model);
        ASSERT_TRUE(navigator && messages);
        page.setData(
            "import QtQml\nQtObject { property var playable; property var session; property var series }",
            QUrl());
        // One component stands in for both pages; its three properties cover the inputs of either.
        navigator->registerPage(Navigator::Page::Player, &page);
        navigator->registerPage(Navigator::Page::SeriesDetail, &page);
        QObject::connect(navigator, &Navigator::pushRequested,
                         [this](QQmlComponent*, const QVariantMap& inputs) { pushed.append(inputs); });
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp failed, so the navigator can still be null.
        // Pages are closed first because an opening waits for its page and may use the model and
        // the session until it ends.
        if (navigator)
            navigator->closeAll();
        // The model goes before the base class tears down the session it points to. A null model,
        // left by a SetUp that stopped early, is fine to delete.
        delete model;
        PlayerScreenTestBase::TearDown();
    }

    // Lets the data's coalesced notification reach the dashboard.
    bool settle(const std::function<bool()>& condition) { return spinUntil(condition); }

    // Starts an opening that should open a page, closes the page once it is open and answers
    // the page's inputs.
    std::optional<QVariantMap> pageOf(const std::function<QCoro::Task<void>()>& start)
    {
        // Counted before start(), because the coroutine begins running at once and may push its
        // page before it first suspends.
        const qsizetype before = pushed.size();
        QCoro::Task<void> opening = start();
        // The opening does not finish while its page is open, so running the task first would wait
        // for a close that nobody makes. If no page opens in time, the task is still run to its
        // end and the result is empty.
        if (spinUntil([&] { return navigator->depth() > 0; }, 10000))
            navigator->close();
        runTask(std::move(opening));
        if (pushed.size() == before)
            return std::nullopt;
        return pushed.last();
    }
    // The same for the player page: the item it got.
    std::optional<Playable> played(const std::function<QCoro::Task<void>()>& start)
    {
        // The result is empty both when no page was pushed and when the playable input does not
        // convert. A test that must know which looks at the recorded inputs.
        const std::optional<QVariantMap> inputs = pageOf(start);
        return inputs ? Playable::fromVariant(inputs->value(u"playable"_s)) : std::nullopt;
    }

    // The first element of a panel listing.
    QJsonObject firstOf(const QString& action) const
    {
        // An empty list gives an empty object, from which an id reads as an empty string. The
        // callers assert against that before they use the id.
        const QJsonArray list = fetch(panel->apiUrl(action)).json().array();
        return list.isEmpty() ? QJsonObject() : list.first().toObject();
    }

    // Comes before the component because members are destroyed in reverse order, and a component
    // must not outlive its engine.
    QQmlEngine qml;
    QQmlComponent page{&qml};
    DashboardModel* model = nullptr;
    QPointer<Navigator> navigator;
    QPointer<ShortMessages> messages;
    // Inputs of the pushed pages, in order. Nothing clears the list during a test, so checks
    // compare its size with a known count or look at the last entry.
    QList<QVariantMap> pushed;
};

// Searches everything the log holds and not just its last entry, so a message that was logged
// earlier in the test also counts.
bool logged(const QString& message)
{
    for (const LogEntry& entry : log().entries())
        if (entry.level == LogLevel::info && entry.tag == u"resume"_s && entry.message == message)
            return true;
    return false;
}

QStringList rowNames(const DashboardModel& model)
{
    QStringList names;
    for (const QVariant& row : model.rows())
        names.append(row.toMap().value(u"name"_s).toString());
    return names;
}

// The model answers null for a row that is not there. That gives an empty list, so a missing row
// fails the comparison instead of crashing the test.
QStringList titles(const DashboardModel::Row* row)
{
    QStringList titles;
    if (row)
        for (const MediaSnapshot& s : row->snapshots)
            titles.append(s.title);
    return titles;
}

TEST_F(DashboardTest, RowsFollowTheViewersDataWithoutAHeroUntilSomethingIsResumable)
{
    EXPECT_TRUE(model->empty());
    EXPECT_EQ(model->searchKey(), u"home.searchEverything"_s);

    // Favourites and a watched channel, nothing played partway: no hero, no Continue watching.
    data().remember(snapshot(u"7"_s, MediaKind::live, u"News"_s));
    data().remember(snapshot(u"8"_s, MediaKind::live, u"Sport"_s));
    data().remember(snapshot(u"31"_s, MediaKind::movie, u"Heat"_s));
    data().remember(snapshot(u"44"_s, MediaKind::series, u"Dark"_s));
    data().toggleFavourite(MediaKind::series, u"44"_s);
    data().toggleFavourite(MediaKind::movie, u"31"_s);
    data().toggleFavourite(MediaKind::live, u"8"_s);
    data().toggleFavourite(MediaKind::live, u"99"_s); // no snapshot: left out
    data().noteChannelWatched(u"7"_s);
    // Favourites 8, 31 and 44 and the watched channel 7 give one row each. Waiting for all four
    // avoids looking at a half-updated model.
    ASSERT_TRUE(settle([&] { return model->rows().size() == 4; }));
    EXPECT_FALSE(model->empty());
    EXPECT_FALSE(model->hero().isValid());
    // The order does not follow the order of the changes: the series was marked first, yet its row
    // comes last.
    EXPECT_EQ(rowNames(*model), (QStringList{u"favouriteChannels"_s, u"recentChannels"_s,
                                             u"favouriteMovies"_s, u"favouriteSeries"_s}));
    EXPECT_EQ(titles(model->row(RowName::FavouriteChannels)), QStringList{u"Sport"_s});
    EXPECT_EQ(model->rows()[2].toMap()[u"titleKeys"_s].toStringList(),
              (QStringList{u"common.favourites"_s, u"home.movies"_s}));
    EXPECT_TRUE(model->rows()[0].toMap()[u"channelStyle"_s].toBool());
    EXPECT_FALSE(model->rows()[2].toMap()[u"channelStyle"_s].toBool());

    // Points that are not resumable show nowhere: finished (never stored), or within the first minute.
    data().saveResume(u"movie:1"_s, u"Finished"_s, 2900s, 3000s);
    // Exactly 60 s is the upper end of the first minute. The point before it is at 2900 of 3000 s,
    // about 97 %, and counts as finished.
    data().saveResume(u"movie:2"_s, u"Just started"_s, 60s, 3000s);
    // A resumable point without a snapshot: the hero carries its label but cannot resume; no card.
    data().saveResume(u"movie:3"_s, u"Lost Film"_s, 600s, 3000s);
    ASSERT_TRUE(settle([&] { return model->hero().isValid(); }));
    QVariantMap hero = model->hero().toMap();
    EXPECT_EQ(hero[u"title"_s], u"Lost Film"_s);
    EXPECT_FALSE(hero[u"canResume"_s].toBool());
    // 600 of 3000 s is 0.2.
    EXPECT_DOUBLE_EQ(hero[u"fraction"_s].toDouble(), 0.2);
    EXPECT_FALSE(model->row(RowName::ContinueWatching));
    // With nothing to play, the task has to run to its end without waiting for a page.
    runTask(model->resumeAsync());
    EXPECT_TRUE(pushed.isEmpty());

    // The player's snapshot under the item id: the hero takes its title, the row its card with progress.
    MediaSnapshot film = snapshot(u"4"_s, MediaKind::movie, u"Alien"_s);
    film.streamId = u"4"_s;
    film.ext = u"mkv"_s;
    // The key carries the kind, unlike the plain id 4 inside the snapshot, and must equal the id
    // of the resume point.
    data().remember(film, u"movie:4"_s);
    data().saveResume(u"movie:4"_s, u"Alien"_s, 1500s, 3000s);
    ASSERT_TRUE(settle([&] { return model->row(RowName::ContinueWatching) != nullptr; }));
    hero = model->hero().toMap();
    // The newer point replaces Lost Film as the hero.
    EXPECT_EQ(hero[u"title"_s], u"Alien"_s);
    EXPECT_TRUE(hero[u"canResume"_s].toBool());
    const DashboardModel::Row* continuing = model->row(RowName::ContinueWatching);
    // Two resumable points are stored now, but only the one with a snapshot gives a card.
    EXPECT_EQ(titles(continuing), QStringList{u"Alien"_s});
    // Progress is looked up by the card's position in the row: 1500 of 3000 s gives 0.5. The -1
    // makes a missing value fail the comparison.
    EXPECT_DOUBLE_EQ(continuing->progress.value(0).value_or(-1), 0.5);
    EXPECT_EQ(rowNames(*model).first(), u"continueWatching"_s);
}

TEST_F(DashboardTest, OpensSavedSnapshotsAsThePlayerSavedThem)
{
    // A resumable point for the film, so the hero's resume and a card's plain opening differ.
    MediaSnapshot film = snapshot(u"900"_s, MediaKind::movie, u"The Film"_s);
    film.streamId = u"900"_s;
    film.ext = u"mkv"_s;
    film.poster = u"http://127.0.0.1:1/p.png"_s;
    data().remember(film, u"movie:900"_s);
    data().saveResume(u"movie:900"_s, u"The Film"_s, 700s, 3000s);
    data().remember(snapshot(u"7"_s, MediaKind::live, u"News"_s));
    data().toggleFavourite(MediaKind::live, u"7"_s);
    ASSERT_TRUE(settle([&] { return model->row(RowName::FavouriteChannels) != nullptr; }));

    std::optional<Playable> resumed = played([&] { return model->resumeAsync(); });
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->id(), u"movie:900"_s);
    // The file name is built from the saved stream id and extension, 900 and mkv.
    EXPECT_EQ(resumed->url().path().section(u'/', -1), u"900.mkv"_s);
    EXPECT_EQ(resumed->artwork(), film.poster);
    // The stored 700 s travel with the item as 700000 ms, so the player does not have to look the
    // point up.
    EXPECT_EQ(resumed->resumeFrom(), std::optional(700000ms));
    EXPECT_TRUE(logged(u"movie:900: 700s"_s));

    // The card leaves resuming to the player screen.
    std::optional<Playable> card = played([&] { return model->openAsync(0, 0); });
    ASSERT_TRUE(card);
    EXPECT_EQ(card->id(), u"movie:900"_s);
    // The point is still found, as the log line below shows, but it is not put on the item.
    EXPECT_FALSE(card->resumeFrom());
    EXPECT_TRUE(logged(u"movie:900: 700s (not resuming)"_s));

    // A channel plays live and moves to the front of the recent channels.
    data().noteChannelWatched(u"3"_s);
    // Row 1 is the favourite channels, since Continue watching takes row 0.
    std::optional<Playable> channel = played([&] { return model->openAsync(1, 0); });
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->id(), u"live:7"_s);
    EXPECT_TRUE(channel->isLive());
    EXPECT_EQ(channel->title(), u"News"_s);
    // Channel 3 was noted just before, so finding 7 in front shows that opening the channel
    // recorded it as watched.
    EXPECT_EQ(data().recentChannelIds().value(0), u"7"_s);
}

TEST_F(DashboardTest, EarlierMovieIdFormPlaysTheMkvAddressWithTheMp4Alternate)
{
    // There is no stream id or extension here, so the address has to come from the part of the id
    // after the colon, 123, with mkv first and mp4 as the alternate.
    MediaSnapshot old = snapshot(u"movie:123"_s, MediaKind::movie, u"Old Film"_s);
    old.poster = u"http://127.0.0.1:1/old.png"_s;
    old.subtitle = u"2001"_s;
    const std::optional<Playable> playable =
        played([&] { return SnapshotOpener::open(session.get(), model, old, true); });
    ASSERT_TRUE(playable);
    EXPECT_EQ(playable->id(), u"movie:123"_s);
    EXPECT_EQ(playable->url(), panel->streamUrl(u"movie"_s, u"123"_s, u"mkv"_s));
    EXPECT_EQ(playable->alternateUrl(), std::optional(panel->streamUrl(u"movie"_s, u"123"_s, u"mp4"_s)));
    EXPECT_EQ(playable->subtitle(), old.subtitle);
    EXPECT_EQ(playable->artwork(), old.poster);
    EXPECT_FALSE(playable->isLive());
    // No point is stored for this film, so the item carries no start position.
    EXPECT_FALSE(playable->resumeFrom());
    EXPECT_TRUE(logged(u"movie:movie:123: nothing stored (not resuming)"_s));

    // The episode form uses the episode address; any other id with ":" cannot be resumed.
    const std::optional<Playable> episode = played([&] {
        return SnapshotOpener::open(session.get(), model,
                                    snapshot(u"episode:55"_s, MediaKind::series, u"Ep"_s), false);
    });
    ASSERT_TRUE(episode);
    // Only the number after the prefix goes into the address: episode:55 becomes stream 55 under
    // series.
    EXPECT_EQ(episode->url(), panel->streamUrl(u"series"_s, u"55"_s, u"mkv"_s));
    EXPECT_EQ(episode->kind(), MediaKind::series);

    const qsizetype before = pushed.size();
    runTask(SnapshotOpener::open(session.get(), model, snapshot(u"catchup:1:2"_s, MediaKind::movie, u"X"_s),
                                 false));
    // A missing snapshot is accepted as input and ends in the message checked below, without a
    // page.
    runTask(SnapshotOpener::open(session.get(), model, std::nullopt, true));
    EXPECT_EQ(pushed.size(), before);
    EXPECT_EQ(messages->last(), cannotResumeText);
}

TEST_F(DashboardTest, FavouriteFilmNeverPlayedIsFetchedAndPlayed)
{
    // Taking the id from the panel's own listing ensures that its info request can answer for it.
    // Going through a variant accepts the id as a JSON number as well as a string.
    const QJsonObject listed = firstOf(u"get_vod_streams"_s);
    const QString id = listed.value(u"stream_id"_s).toVariant().toString();
    ASSERT_FALSE(id.isEmpty());
    data().remember(snapshot(id, MediaKind::movie, u"Favourite"_s));
    data().toggleFavourite(MediaKind::movie, id);
    ASSERT_TRUE(settle([&] { return model->row(RowName::FavouriteMovies) != nullptr; }));

    // Cleared after the listing was fetched, so the count below covers the opening alone.
    panel->resetLog();
    const std::optional<Playable> playable = played([&] { return model->openAsync(0, 0); });
    ASSERT_TRUE(playable);
    // The snapshot names no stream, so the opening has to ask the panel for the film, and does so
    // once.
    EXPECT_EQ(panel->apiRequests(u"get_vod_info"_s).size(), 1);
    EXPECT_EQ(playable->id(), Playable::movieId(id));
    // The part after the dot is left out of the comparison, as the snapshot holds no extension to
    // expect.
    EXPECT_EQ(playable->url().path().section(u'/', -1).section(u'.', 0, 0), id);
    EXPECT_FALSE(playable->resumeFrom());

    // A film the provider no longer knows: its failure, nothing played.
    panel->addFault(QJsonObject{{u"action"_s, u"get_vod_info"_s}, {u"status"_s, 404}});
    const qsizetype before = pushed.size();
    runTask(model->openAsync(0, 0));
    EXPECT_EQ(pushed.size(), before);
    EXPECT_FALSE(messages->last().isEmpty());
    // A failed fetch keeps its own text and is not reported as an item that cannot be resumed.
    EXPECT_NE(messages->last(), cannotResumeText);
}

TEST_F(DashboardTest, FavouriteSeriesOpensItsPageOrSaysItCannotBeResumed)
{
    const QString id = firstOf(u"get_series"_s).value(u"series_id"_s).toVariant().toString();
    ASSERT_FALSE(id.isEmpty());
    const MediaSnapshot favourite = snapshot(id, MediaKind::series, u"Favourite Show"_s);

    // Without a stream id the snapshot stands for the series as a whole, so the opening leads to
    // the detail page and not to the player.
    const std::optional<QVariantMap> page =
        pageOf([&] { return SnapshotOpener::open(session.get(), model, favourite, false); });
    ASSERT_TRUE(page);
    EXPECT_EQ(page->value(u"session"_s).value<QObject*>(), session.get());
    const QVariant series = page->value(u"series"_s);
    // The exact type is asserted before the static_cast below, which would read foreign data as a
    // Series if the variant held anything else.
    ASSERT_EQ(series.metaType(), QMetaType::fromType<Series>());
    EXPECT_EQ(static_cast<const Series*>(series.constData())->seriesId, id);

    struct Case
    {
        const char* name;
        QJsonObject fault;
        bool cannotResume;
    };
    // Both cases end without a page but differ in the message: an answer that lists no episodes
    // counts as not resumable, while a 404 is reported as a failure of the fetch.
    const Case cases[] = {
        {"no episodes listed",
         QJsonObject{{u"action"_s, u"get_series_info"_s},
                     {u"body"_s, QJsonObject{{u"info"_s, QJsonObject{{u"name"_s, u"Empty"_s}}},
                                             {u"episodes"_s, QJsonArray()}}}},
         true},
        {"fetch fails", QJsonObject{{u"action"_s, u"get_series_info"_s}, {u"status"_s, 404}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->setFaults(QJsonArray{c.fault});
        runTask(SnapshotOpener::open(session.get(), model, favourite, false));
        // The one push is the page opened at the top of the test; neither case may add to it.
        EXPECT_EQ(pushed.size(), 1);
        EXPECT_EQ(messages->last() == cannotResumeText, c.cannotResume) << messages->last().toStdString();
        EXPECT_FALSE(messages->last().isEmpty());
    }
}

TEST_F(DashboardTest, ResumingAnEpisodeAgainAndAgainKeepsItsStoredLook)
{
    const MediaSnapshot saved = savedEpisode();
    data().remember(saved, u"episode:5501"_s);
    data().saveResume(u"episode:5501"_s, u"Pilot"_s, 1200s, 2700s);
    ASSERT_TRUE(settle([&] { return model->hero().isValid(); }));

    // Each round starts where the one before it stopped: 1200 s to 1210 s, then 1210 s to 1220 s,
    // then 1220 s to 1230 s. A subtitle or poster lost in one save would therefore show up in the
    // next round.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::optional<Playable> playable;
        // pageOf() does not fit here because it closes the page at once. The task is kept instead,
        // so that the page stays open while the player screen runs.
        auto resuming = model->resumeAsync();
        ASSERT_TRUE(spinUntil([&] { return pushed.size() == round + 1; }));
        playable = Playable::fromVariant(pushed.last().value(u"playable"_s));
        ASSERT_TRUE(playable);
        EXPECT_EQ(playable->id(), u"episode:5501"_s);
        EXPECT_EQ(playable->seriesId(), std::optional(u"77"_s));
        EXPECT_EQ(playable->subtitle(), saved.subtitle);
        EXPECT_EQ(playable->artwork(), saved.poster);
        EXPECT_EQ(playable->url(), panel->streamUrl(u"series"_s, u"5501"_s, u"mp4"_s));

        // The real player screen plays it, remembers what plays and saves a point on closing.
        auto screen = open(*playable);
        ASSERT_TRUE(spinUntil([&] { return engine() && engine()->openCount() == 1; }));
        // The engine gets the start in seconds with three decimals: 1200.000 in the first round,
        // 1210.000 in the second.
        EXPECT_EQ(engine()->callsStartingWith(u"set start="_s).value(0),
                  u"set start="_s + QString::number(1200 + 10 * round) + u".000"_s);
        // In milliseconds, and equal to the 2700 s stored with the point. The positions stay below
        // 46 % of it, so the episode never counts as finished.
        engine()->setDuration(2700000);
        engine()->showFirstFrame();
        engine()->setPosition(1200000 + 10000 * (round + 1));
        // Closing before the controller has taken in the position would leave no new point to
        // save.
        ASSERT_TRUE(spinUntil([&] { return screen->controller()->position() > 0; }));
        // The order matters: closing the screen saves the point, closing the navigator ends the
        // page the opening waits for, and only then can the task run to its end.
        screen->close();
        navigator->close();
        runTask(std::move(resuming));

        const std::optional<MediaSnapshot> stored = data().snapshotFor(u"episode:5501"_s);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->title, saved.title);
        EXPECT_EQ(stored->subtitle, saved.subtitle);
        EXPECT_EQ(stored->poster, saved.poster);
        // The snapshot is found by the episode's item id, while its own id has to stay that of the
        // series, 77.
        EXPECT_EQ(stored->id, saved.id);
        // The next round must not start before the model has the new point, or it would resume
        // from the old one. After the first round this is 1210000 ms.
        ASSERT_TRUE(settle([&] {
            return model->heroData() && model->heroData()->point.position ==
                                            std::chrono::milliseconds(1200000 + 10000 * (round + 1));
        }));
    }
}

} // namespace
