/*
 * Drives the film and series detail models against a ready session on a fake panel and checks what
 * a detail page reads from them: title, facts, credits, progress, next episode and the item to
 * play. A test takes an entry from the catalogue, gives the model the session and then the entry,
 * and spins the event loop until the detail load settles. Resume points and favourites live in the
 * session's user data, so a test writes them there and the model has to follow. Faults set on the
 * panel replace the answer to one action for the failure and no-episodes cases.
 */
#include "data/repo/catalogrepository.h"
#include "data/repo/userdatarepository.h"
#include "data/secrets/passwordvault.h"
#include "features/detail/moviedetailmodel.h"
#include "features/detail/seriesdetailmodel.h"
#include "player/playable.h"
#include "state/session.h"
#include "support/panel/fakepanel.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "readysession.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The detail models on a ready session against the fake panel's generated catalogue.
class DetailModelTest : public TempDirTest
{
protected:
    // A failed ASSERT here makes the test framework skip the test body, so the tests use panel and
    // session without checking them again.
    void SetUp() override
    {
        // The tests further down look through the 60 series for certain season layouts. The film
        // length of 5400 s is 90 minutes, which the film test expects to read as "1h 30m".
        panel = FakePanel::start({.scenario = QJsonObject{{u"sizes"_s, QJsonObject{{u"series"_s, 60}}},
                                                          {u"media"_s, QJsonObject{{u"film_s"_s, 5400}}}}});
        ASSERT_TRUE(panel);
        // Store and key sit under the test's own directory. Tests count on starting with nothing
        // stored: one expects no start position, another exactly one favourite.
        const SessionOptions options{path(u"store"_s),
                                     std::make_shared<PasswordVault>(UserKey::Location{path(u"key"_s), false})};
        session = readySession(*panel, options);
        ASSERT_TRUE(session);
        ASSERT_EQ(session->phase(), Session::Phase::Ready);
    }
    // Runs even when SetUp() stopped early, so the session may still be null.
    void TearDown() override
    {
        if (session)
            session->dispose();
    }

    // Uses EXPECT because ASSERT works only in functions returning void. The catalogue must hold
    // at least one film for front().
    Movie firstFilm()
    {
        Result<SharedList<Movie>> films = runTask(session->catalog().movies());
        EXPECT_TRUE(films.isOk());
        return films.value()->front();
    }

    // False for a null load, for one that failed without a value, and for one that still loads
    // while holding an earlier value. A wait on this therefore runs to its limit when the fetch
    // fails.
    static bool settled(const LoadableBase* load) { return load && load->hasValue() && !load->isLoading(); }

    // Flattens the facts into strings that are easy to compare. A fact with a key becomes
    // "key=count", such as "vod.seasons=3"; one without gives its plain text, such as "1h 30m".
    QStringList factTexts(const DetailPageModel& model) const
    {
        QStringList out;
        for (const QVariant& fact : model.facts()) {
            const QVariantMap m = fact.toMap();
            out.append(m.contains(u"key"_s) ? m[u"key"_s].toString() + u"="_s + m[u"count"_s].toString()
                                            : m[u"text"_s].toString());
        }
        return out;
    }

    // Declared before the session so that it is destroyed after it; the session talks to this
    // panel.
    std::unique_ptr<FakePanel> panel;
    std::unique_ptr<Session> session;
};

TEST_F(DetailModelTest, FilmShowsListingAtOnceThenDetailsWithRunningTimeAndCredits)
{
    const Movie film = firstFilm();
    MovieDetailModel model;
    model.setSession(session.get());
    // Passed as a QVariant here and as a plain Movie in the next test, so both ways of calling are
    // covered.
    model.setMovie(QVariant::fromValue(film));
    // The listing's name and poster before the answer arrives.
    EXPECT_EQ(model.title(), film.name);
    // The event loop has not run since setMovie(), so the answer cannot have been handled yet.
    EXPECT_TRUE(model.loading());
    EXPECT_FALSE(model.resumable());
    ASSERT_TRUE(spinUntil([&] { return settled(model.detailLoad()); }, 20000));
    EXPECT_FALSE(model.loading());
    EXPECT_TRUE(model.failure().isNull());
    // The panel's films run 5400 s; the year leads, the running time follows.
    const QStringList facts = factTexts(model);
    ASSERT_GE(facts.size(), 2);
    EXPECT_TRUE(facts.contains(u"1h 30m"_s)) << facts.join(u" | "_s).toStdString();
    EXPECT_EQ(facts.indexOf(u"1h 30m"_s), 1) << "year first";
    EXPECT_FALSE(model.credits().isEmpty());
    // Credits are checked by their text key, which does not depend on the language shown.
    EXPECT_EQ(model.credits().first().toMap()[u"key"_s], u"vod.director"_s);
    EXPECT_FALSE(model.backdrop().isEmpty());
    EXPECT_FALSE(model.plot().isEmpty());
    // Nothing stored: Play with no start, the player decides.
    EXPECT_EQ(model.startPosition(false), std::nullopt);
    const std::optional<Playable> item = model.playable(false);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id(), Playable::movieId(film.streamId));
    EXPECT_TRUE(item->url().path().startsWith(u"/movie/"_s));
}

// One model lives through all the cases, so each saved point has to replace the one before. The
// last case also shows a resumable film turning back into one that is not, once the point is only
// 60 s in.
TEST_F(DetailModelTest, FilmResumeFromStampAndStartOver)
{
    const Movie film = firstFilm();
    UserDataRepository& data = session->userData();
    MovieDetailModel model;
    model.setSession(session.get());
    model.setMovie(film);
    ASSERT_TRUE(spinUntil([&] { return settled(model.detailLoad()); }, 20000));

    const struct
    {
        const char* name;
        std::chrono::milliseconds position;
        bool resumable;
        QString stamp;
    } cases[] = {
        {"59:05 of 1h 30m", 59min + 5s, true, u"59:05"_s},
        {"1:02:03 of 1h 30m", 1h + 2min + 3s, true, u"1:02:03"_s},
        {"first minute is not resumable", 60s, false, QString()},
    };
    for (const auto& c : cases) {
        // Made anew for each case and before the save, so its count starts at zero and no signal
        // from the save is missed.
        QSignalSpy changed(&model, &DetailPageModel::changed);
        data.saveResume(Playable::movieId(film.streamId), std::nullopt, c.position, 90min);
        ASSERT_TRUE(spinUntil([&] { return changed.count() > 0; })) << c.name;
        EXPECT_EQ(model.resumable(), c.resumable) << c.name;
        EXPECT_EQ(model.resumeStamp(), c.stamp) << c.name;
        if (c.resumable) {
            // Progress is the stored point over the length saved with it: 59:05 is 3545 s of 5400
            // s, about 0.656, and 1:02:03 is 3723 s, about 0.689.
            EXPECT_DOUBLE_EQ(model.progress(), double(c.position.count()) / double(std::chrono::milliseconds(90min).count())) << c.name;
            // Resume plays from the stored point, Start over from an explicit zero.
            EXPECT_EQ(model.startPosition(false), c.position) << c.name;
            EXPECT_EQ(model.playable(false)->resumeFrom(), c.position) << c.name;
            EXPECT_EQ(model.playable(true)->resumeFrom(), 0ms) << c.name;
        } else {
            // A film that cannot be resumed reports -1, not 0, so "no bar" stays distinct from a
            // bar at the very start.
            EXPECT_EQ(model.progress(), -1) << c.name;
            EXPECT_EQ(model.startPosition(false), std::nullopt) << c.name;
        }
    }
}

// Does not wait for the details: the favourite has to work from the listing alone, so the
// snapshot's title is the listing's name.
TEST_F(DetailModelTest, FilmFavouriteStoresTheSnapshotFirst)
{
    const Movie film = firstFilm();
    MovieDetailModel model;
    model.setSession(session.get());
    model.setMovie(film);
    EXPECT_FALSE(model.favourite());
    model.toggleFavourite();
    EXPECT_TRUE(model.favourite());
    const QList<MediaSnapshot> favourites = session->userData().favouriteSnapshots(MediaKind::movie);
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_EQ(favourites[0].id, film.streamId);
    EXPECT_EQ(favourites[0].title, film.name);
    // A film's own id goes into id, and streamId stays unset.
    EXPECT_EQ(favourites[0].streamId, std::nullopt);
}

TEST_F(DetailModelTest, FailedFetchShowsTheFailureAndRetryRecovers)
{
    // The fault names one action only, so the film listing that firstFilm() fetches below still
    // gets its normal answer.
    panel->setFaults(QJsonArray{QJsonObject{{u"action"_s, u"get_vod_info"_s}, {u"status"_s, 500}, {u"times"_s, 20}}});
    MovieDetailModel model;
    model.setSession(session.get());
    model.setMovie(firstFilm());
    ASSERT_TRUE(spinUntil([&] { return !model.failure().isNull(); }, 30000));
    EXPECT_FALSE(model.loading());
    // Must come before retry(), or the new request would meet the same fault.
    panel->setFaults({});
    model.retry();
    // Checked without running the event loop in between, so retry() itself has to drop the old
    // failure, not the answer that comes later.
    EXPECT_TRUE(model.failure().isNull()) << "the retry runs without the old failure";
    ASSERT_TRUE(spinUntil([&] { return settled(model.detailLoad()); }, 20000));
    EXPECT_TRUE(model.failure().isNull());
}

// The first series of the panel whose seasons are exactly 0, 1 and 2.
std::optional<Series> seriesWithSpecials(Session& session)
{
    Result<SharedList<Series>> all = runTask(session.catalog().series());
    // A failed listing ends as nullopt, the same as no match; the caller asserts on the result.
    if (!all.isOk())
        return std::nullopt;
    // Asks for the details of one series after another and stops at the first match, so the cost
    // grows with how far down the catalogue the match lies.
    for (const Series& s : *all.value()) {
        Result<SeriesDetail> detail = runTask(session.catalog().seriesDetail(s.seriesId));
        // The comparison covers order and length: seasons 1 and 2 alone do not match, nor do 0 to
        // 3. A series whose details fail is passed over and the search goes on.
        if (detail.isOk() && detail.value().seasons() == QList<qint64>{0, 1, 2})
            return s;
    }
    return std::nullopt;
}

TEST_F(DetailModelTest, SeriesSeasonChipsNextUpAndEpisodeProgress)
{
    const std::optional<Series> series = seriesWithSpecials(*session);
    ASSERT_TRUE(series) << "the panel's catalogue has no series with seasons 0, 1 and 2";
    SeriesDetailModel model;
    model.setSession(session.get());
    model.setSeries(QVariant::fromValue(*series));
    ASSERT_TRUE(spinUntil([&] { return settled(model.detailLoad()); }, 20000));
    // Refers into the value held by the model's load, so it is good only while the model keeps
    // that value. Nothing below sets another series or retries.
    const SeriesDetail& detail = *model.detailLoad()->value();

    // Each chip is flattened to its text key and number. Season 0 has a key of its own, the others
    // share one.
    QStringList chips;
    for (const QVariant& chip : model.seasons())
        chips.append(chip.toMap()[u"key"_s].toString() + u" "_s + chip.toMap()[u"number"_s].toString());
    EXPECT_EQ(chips, (QStringList{u"vod.specials 0"_s, u"vod.season 1"_s, u"vod.season 2"_s}));
    // Nothing watched: the first special is next and Specials is shown.
    const Episode firstSpecial = detail.episodesOf(0)->first();
    EXPECT_EQ(model.nextLabel(), firstSpecial.label());
    EXPECT_EQ(model.shownSeason(), 0);
    EXPECT_EQ(model.episodes().size(), detail.episodesOf(0)->size());
    // Specials count as a season here: 0, 1 and 2 make three.
    EXPECT_EQ(factTexts(model).first(), u"vod.seasons=3"_s);
    EXPECT_FALSE(model.noEpisodes());

    // Half of the first special watched: its row shows progress, it stays next and resumes.
    UserDataRepository& data = session->userData();
    data.saveResume(Playable::episodeId(firstSpecial.id), std::nullopt, 5min, 10min);
    ASSERT_TRUE(spinUntil([&] { return model.episodes().first().toMap()[u"progress"_s].toDouble() > 0; }));
    // 5 of 10 minutes gives 0.5.
    EXPECT_DOUBLE_EQ(model.episodes().first().toMap()[u"progress"_s].toDouble(), 0.5);
    EXPECT_EQ(model.nextLabel(), firstSpecial.label());
    // Row -1 stands for the next episode; 0 and up pick a row of the season shown, as playable(0)
    // does further down.
    EXPECT_EQ(model.playable(-1)->resumeFrom(), 5min);

    // At exactly 95 % it is finished: its point goes, so its row has no bar, and with nothing stored
    // it counts as not started and stays next.
    data.saveResume(Playable::episodeId(firstSpecial.id), std::nullopt, 9min + 30s, 10min);
    // The row showed 0.5 until now, so this wait cannot pass before the model has taken in the new
    // save. 9:30 of 10:00 is 570 s of 600 s, just the 0.95 at which the point is dropped.
    ASSERT_TRUE(spinUntil([&] { return model.episodes().first().toMap()[u"progress"_s].toDouble() < 0; }));
    EXPECT_EQ(model.nextLabel(), firstSpecial.label());
    EXPECT_EQ(model.playable(-1)->resumeFrom(), std::nullopt);

    // A chosen season stays chosen; its rows play its episodes.
    model.chooseSeason(2);
    EXPECT_EQ(model.shownSeason(), 2);
    EXPECT_EQ(model.episodes().size(), detail.episodesOf(2)->size());
    const std::optional<Playable> second = model.playable(0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id(), Playable::episodeId(detail.episodesOf(2)->first().id));
    // Only the first special ever had a point saved, so this episode has none.
    EXPECT_EQ(second->resumeFrom(), std::nullopt);
}

TEST_F(DetailModelTest, SeriesWithOneSeasonHasNoChips)
{
    Result<SharedList<Series>> all = runTask(session->catalog().series());
    ASSERT_TRUE(all.isOk());
    std::optional<Series> single;
    for (const Series& s : *all.value()) {
        Result<SeriesDetail> detail = runTask(session->catalog().seriesDetail(s.seriesId));
        // Any single season will do, whatever its number.
        if (detail.isOk() && detail.value().seasons().size() == 1) {
            single = s;
            break;
        }
    }
    ASSERT_TRUE(single);
    SeriesDetailModel model;
    model.setSession(session.get());
    model.setSeries(*single);
    ASSERT_TRUE(spinUntil([&] { return settled(model.detailLoad()); }, 20000));
    // With one season there is nothing to choose between, so the chips stay away while the
    // episodes are listed as usual. The fact below also switches to the singular key.
    EXPECT_TRUE(model.seasons().isEmpty());
    EXPECT_FALSE(model.episodes().isEmpty());
    EXPECT_EQ(factTexts(model).first(), u"vod.seasonsOne=1"_s);
}

TEST_F(DetailModelTest, SeriesWithoutEpisodesSaysSoAndOffersNoPlay)
{
    // Fetched before the fault is set; the fault then changes only the answer for the details.
    Result<SharedList<Series>> all = runTask(session->catalog().series());
    ASSERT_TRUE(all.isOk());
    panel->setFaults(QJsonArray{QJsonObject{
        {u"action"_s, u"get_series_info"_s},
        {u"body"_s, uR"({"seasons":[],"info":{"name":"Empty","genre":"Drama,  , Crime"},"episodes":[]})"_s}}});
    SeriesDetailModel model;
    model.setSession(session.get());
    model.setSeries(all.value()->front());
    // The replaced answer is valid, only empty, so the load settles with a value and does not end
    // as a failure.
    ASSERT_TRUE(spinUntil([&] { return settled(model.detailLoad()); }, 20000));
    EXPECT_TRUE(model.noEpisodes());
    EXPECT_TRUE(model.nextLabel().isEmpty());
    // With no episodes there is no next one, so row -1 yields nothing to play.
    EXPECT_FALSE(model.playable(-1));
    EXPECT_TRUE(model.episodes().isEmpty());
    // The blank genre gets no chip.
    EXPECT_TRUE(factTexts(model).contains(u"Drama"_s));
    EXPECT_TRUE(factTexts(model).contains(u"Crime"_s));
    // A null and an empty QString compare equal, so this finds a blank chip in either form.
    // "Drama,  , Crime" splits at the commas into three parts, and the middle one is only spaces.
    EXPECT_FALSE(factTexts(model).contains(QString()));
}

} // namespace
