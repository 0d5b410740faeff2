/*
 * Checks search at three levels: the index over plain names, the screen model with listings handed
 * to it, and the same model loading its listings from a fake panel. Text passes through a pause
 * before it becomes the query, and the query is then matched against channels, films and series.
 * Most tests call settle() after setText() so that they need not wait for that pause. One test
 * leaves it out on purpose to see the pause itself.
 */
#include "data/repo/catalogrepository.h"
#include "data/repo/userdatarepository.h"
#include "data/secrets/passwordvault.h"
#include "features/search/searchindex.h"
#include "features/search/searchscreenmodel.h"
#include "state/session.h"
#include "support/panel/fakepanel.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "readysession.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a new index for each call and returns positions in the given names, in their order. An
// empty skip function hides nothing.
std::vector<std::size_t> find(const QStringList& names, const QString& query, std::size_t limit = 40,
                              const std::function<bool(std::size_t)>& skip = {})
{
    SearchIndex index;
    index.build(std::size_t(names.size()), [&](std::size_t i) { return names[qsizetype(i)]; });
    return index.find(query, limit, skip);
}

TEST(SearchIndex, MatchesTheQueryAsOneSubstringIgnoringCase)
{
    // The order of the names matters for the cases below. "HD" stands right before "ÉCOLE", and
    // "news" right before "Ab", so a search that ran over the end of a name would find "hdé" and
    // "newsab". The last name has a null character inside, which the literal keeps as part of the
    // text.
    const QStringList names{u"24 News"_s, u"Sports News 24 HD"_s, u"ÉCOLE Française"_s, u"news"_s, u"Ab\0cd"_s};
    const struct
    {
        const char* name;
        QString query;
        std::vector<std::size_t> found;
    } cases[] = {
        {"words in order only", u"news 24"_s, {1}},
        {"case folded both ways", u"NEWS"_s, {0, 1, 3}},
        {"non-ASCII letters fold too", u"école fr"_s, {2}},
        {"no match across two names", u"hd\u00e9"_s, {}},
        {"no match across the end of one name and the start of the next", u"newsab"_s, {}},
        {"empty query", QString(), {}},
    };
    // Results are positions: "news 24" is found in name 1 only, because name 0 has the same words
    // the other way round.
    for (const auto& c : cases)
        EXPECT_EQ(find(names, c.query), c.found) << c.name;
}

TEST(SearchIndex, StopsAtTheLimitAndSkipsHiddenItemsInOrder)
{
    QStringList names;
    for (int i = 0; i < 100; ++i)
        names.append(u"Channel %1"_s.arg(i));
    const std::vector<std::size_t> first40 = find(names, u"chan"_s);
    ASSERT_EQ(first40.size(), 40u);
    EXPECT_EQ(first40.front(), 0u);
    EXPECT_EQ(first40.back(), 39u);
    // Hidden items do not count towards the limit.
    const std::vector<std::size_t> odd = find(names, u"channel"_s, 40, [](std::size_t i) { return i % 2 == 0; });
    ASSERT_EQ(odd.size(), 40u);
    // Even positions are hidden, so the hits are 1, 3, 5 and so on, and the fortieth is 2 * 39 + 1
    // = 79. If hidden items used up the limit, the search would end at 39 with only 20 hits.
    EXPECT_EQ(odd.front(), 1u);
    EXPECT_EQ(odd.back(), 79u);
    // A name with two hits counts once.
    EXPECT_EQ(find({u"aa aa"_s, u"aa"_s}, u"aa"_s), (std::vector<std::size_t>{0, 1}));
}

// Gives the items the ids "1", "2" and so on in list order. The choice is made at compile time
// because the id field has another name in Series than in the other types. No names give an empty
// list, not a null one.
template <typename T>
SharedList<T> listOf(const QStringList& names)
{
    auto list = std::make_shared<RecordList<T>>();
    int id = 1;
    for (const QString& name : names) {
        T item;
        if constexpr (std::is_same_v<T, Series>)
            item.seriesId = QString::number(id++);
        else
            item.streamId = QString::number(id++);
        item.name = name;
        list->push_back(std::move(item));
    }
    return list;
}

TEST(SearchScreenModel, HundredMatchingChannelsListFortyInCatalogueOrder)
{
    QStringList channels;
    for (int i = 0; i < 100; ++i)
        channels.append(u"Sports News 24 HD %1"_s.arg(i));
    // This name has both words in the wrong order and must not match. The other 100 channels all
    // match, so the limit of 40 ends the list at number 39.
    channels.append(u"24 News"_s);
    SearchScreenModel model;
    model.setListings(listOf<Channel>(channels), listOf<Movie>({u"News 24 Film"_s}), listOf<Series>({}));
    model.setText(u"  news 24 "_s);
    model.settle();
    EXPECT_EQ(model.query(), u"news 24"_s);
    ASSERT_EQ(model.channels().size(), 40);
    EXPECT_EQ(model.channels().first().toMap()[u"name"_s], u"Sports News 24 HD 0"_s);
    EXPECT_EQ(model.channels().last().toMap()[u"name"_s], u"Sports News 24 HD 39"_s);
    EXPECT_EQ(model.films().size(), 1);
    EXPECT_TRUE(model.series().isEmpty());
    EXPECT_EQ(model.body(), SearchScreenModel::Body::Results);

    // One character (even amid spaces) matches nothing, and nothing at all is not "no results".
    model.setText(u" n "_s);
    model.settle();
    // An empty list has two meanings here. " n " is trimmed to one character, too short to search,
    // so the body stays at Results. "zz" is long enough and finds nothing, so the body becomes
    // NoResults.
    EXPECT_TRUE(model.channels().isEmpty());
    EXPECT_EQ(model.body(), SearchScreenModel::Body::Results);
    model.setText(u"zz"_s);
    model.settle();
    EXPECT_EQ(model.body(), SearchScreenModel::Body::NoResults);
}

TEST(SearchScreenModel, TheQueryFollowsTheTextOnlyAfterThePause)
{
    SearchScreenModel model;
    model.setListings(listOf<Channel>({u"Alpha"_s}), listOf<Movie>({}), listOf<Series>({}));
    model.setText(u"al"_s);
    model.settle();
    ASSERT_EQ(model.channels().size(), 1);
    // Cleared: the old results stay until the pause ends.
    QSignalSpy changed(&model, &SearchScreenModel::changed);
    model.setText(QString());
    EXPECT_EQ(model.channels().size(), 1);
    ASSERT_TRUE(changed.wait(waitCeilingMs));
    EXPECT_TRUE(model.query().isEmpty());
    EXPECT_TRUE(model.channels().isEmpty());
}

// The page against the fake panel: the listings load once, on the first query of two characters.
class SearchSessionTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        panel = FakePanel::start();
        ASSERT_TRUE(panel);
        const SessionOptions options{path(u"store"_s),
                                     std::make_shared<PasswordVault>(UserKey::Location{path(u"key"_s), false})};
        session = readySession(*panel, options);
        ASSERT_TRUE(session);
        ASSERT_EQ(session->phase(), Session::Phase::Ready);
    }
    // Runs even when SetUp() stopped early, so the session may be null.
    void TearDown() override
    {
        if (session)
            session->dispose();
    }

    std::unique_ptr<FakePanel> panel;
    std::unique_ptr<Session> session;
};

TEST_F(SearchSessionTest, LoadsOnceFromTwoCharactersAndFindsAllThreeKinds)
{
    SearchScreenModel model;
    model.setSession(session.get());
    EXPECT_TRUE(model.hasVod());
    model.setText(u"a"_s);
    model.settle();
    // One character is below the length that starts a load, so the model stays idle.
    EXPECT_EQ(model.loadsStarted(), 0);
    EXPECT_FALSE(model.loading());

    model.setText(u"an"_s);
    model.settle();
    EXPECT_EQ(model.loadsStarted(), 1);
    // The load has begun but cannot have finished, since the test has not let the event loop run
    // to an answer.
    EXPECT_EQ(model.body(), SearchScreenModel::Body::Loading);
    // Typing on while the listings load starts no second load.
    model.setText(u"ann"_s);
    model.settle();
    model.setText(u"an"_s);
    model.settle();
    EXPECT_EQ(model.loadsStarted(), 1);
    ASSERT_TRUE(spinUntil([&] { return model.loaded(); }, 30000));
    EXPECT_EQ(model.loadsStarted(), 1);
    // Counted before the test itself asks the catalogue for channels below, so that this call
    // cannot change the numbers. One request for each kind confirms loadsStarted() from the
    // panel's side.
    EXPECT_EQ(panel->apiRequests(u"get_live_streams"_s).size(), 1);
    EXPECT_EQ(panel->apiRequests(u"get_vod_streams"_s).size(), 1);
    EXPECT_EQ(panel->apiRequests(u"get_series"_s).size(), 1);

    // A name from each listing finds its own item.
    const auto channels = runTask(session->catalog().channels());
    const QString name = channels.value()->front().name;
    model.setText(name.toUpper());
    model.settle();
    ASSERT_FALSE(model.channels().isEmpty());
    // The name belongs to the first channel of the listing, and results keep the listing order, so
    // it has to come first even if later names contain it too. The query is in upper case to go
    // through case folding.
    EXPECT_EQ(model.channels().first().toMap()[u"name"_s], name);
    for (const QVariant& row : model.channels())
        EXPECT_TRUE(row.toMap()[u"name"_s].toString().contains(name, Qt::CaseInsensitive));
}

TEST_F(SearchSessionTest, FailedListingsCountAsEmpty)
{
    // The faults are set before the first query, because that query starts the load. They cover
    // films and series only, so the channel listing still arrives.
    panel->setFaults(QJsonArray{QJsonObject{{u"action"_s, u"get_vod_streams"_s}, {u"status"_s, 404}, {u"times"_s, 50}},
                                QJsonObject{{u"action"_s, u"get_series"_s}, {u"status"_s, 404}, {u"times"_s, 50}}});
    SearchScreenModel model;
    model.setSession(session.get());
    model.setText(u"zzzz-none"_s);
    model.settle();
    ASSERT_TRUE(spinUntil([&] { return model.loaded(); }, 30000));
    // The model counts as loaded although two listings failed, so the page does not stay at
    // Loading. The channel search that follows shows that the listing that did arrive can still be
    // used.
    EXPECT_EQ(model.body(), SearchScreenModel::Body::NoResults);
    const auto channels = runTask(session->catalog().channels());
    model.setText(channels.value()->front().name);
    model.settle();
    EXPECT_FALSE(model.channels().isEmpty());
    EXPECT_TRUE(model.films().isEmpty());
}

} // namespace
