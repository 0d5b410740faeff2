/*
 * Checks the list models that put shared, constant records (channels, films, series) in front of
 * QML. Small helpers build records, a shared list and a vector of row indexes; a test hands these
 * to a model and reads it back through roles, typed accessors or a real ListView. A row is
 * resolved in two steps, row to index and index to record, so the rows can be reordered while the
 * list stays as it is. Tests about favourites and resume points use a repository loaded from a
 * temporary store; they change it first and then wait, since the model's redraw comes from the
 * event loop.
 */
#include "core/log.h"
#include "data/models/channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "data/repo/userdatarepository.h"
#include "data/store/localstore.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"
#include "ui/models/channellistmodel.h"
#include "ui/models/movielistmodel.h"
#include "ui/models/serieslistmodel.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using std::chrono::minutes;

namespace {

// The category is derived from the id, so "12" gives "cat12"; the role table below relies on that.
Channel channel(const QString& id, const QString& name, qint64 num, std::optional<QString> icon = {},
                bool archive = false)
{
    Channel c;
    c.streamId = id;
    c.name = name;
    c.num = num;
    c.categoryId = u"cat"_s + id;
    c.streamIcon = std::move(icon);
    c.hasArchive = archive;
    return c;
}

// Filled while still mutable, then returned as a pointer to const, so models and tests can share
// one list without changing it.
template <typename T> std::shared_ptr<const RecordList<T>> listOf(std::initializer_list<T> records)
{
    auto list = std::make_shared<RecordList<T>>();
    for (const T& record : records)
        list->push_back(record);
    return list;
}

// The indexes are positions in the record list, not stream ids or channel numbers. They are not
// checked here, which lets a test pass ones that are out of range.
RecordRows rows(std::vector<int> indexes)
{
    return std::make_shared<const std::vector<int>>(std::move(indexes));
}

// Reads through data() and the name role, so the result shows the rows in the order a delegate
// would get them.
QStringList names(const QAbstractItemModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row, 0), RecordListModel::NameRole).toString();
    return out;
}

// The numbers 3, 1, 0 run against the list order, so sorting by number cannot be mistaken for
// leaving the list alone. Only News has a logo and an archive.
const auto channels = listOf<Channel>({channel(u"10"_s, u"News"_s, 3, u"http://logo/10.png"_s, true),
                                       channel(u"11"_s, u"Sport"_s, 1), channel(u"12"_s, u"Films"_s, 0)});

// A viewer's data in a temporary store, loaded.
class WithUserData : public TempDirTest
{
protected:
    // If the store does not open, the assertion ends SetUp with userData still null; gtest then
    // skips the test body but still calls TearDown.
    void SetUp() override
    {
        Result<LocalStore> store = runTask(LocalStore::open(path(u"store"_s)));
        ASSERT_TRUE(store.isOk());
        userData = std::make_unique<UserDataRepository>(store.value(), u"v1"_s);
        runTask(userData->load());
    }
    void TearDown() override
    {
        // Null after a failed SetUp, or when a test has dropped the repository itself. Otherwise
        // the pending writes are finished while the repository and its directory still exist.
        if (userData)
            runTask(userData->flushNow());
    }

    std::unique_ptr<UserDataRepository> userData;
};

} // namespace

TEST(RecordListModel, KeepsTheModelContractThroughEveryChange)
{
    ChannelListModel model;
    // The tester checks the model at each change signal and aborts on a broken rule, so the steps
    // below also count as checks where nothing is expected explicitly. Declared after the model,
    // it is destroyed before it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy counts(&model, &RecordListModel::countChanged);

    model.setList(channels);
    EXPECT_EQ(model.count(), 3);
    model.setRows(rows({2, 0}));
    EXPECT_EQ(names(model), (QStringList{u"Films"_s, u"News"_s}));
    // Still two rows, in another order: the content changes but the count stays 2, so countChanged
    // must stay silent.
    model.setRows(rows({0, 1}));
    model.setRows(rows({}));
    EXPECT_EQ(model.count(), 0);
    // The model is already empty here, so neither the default view nor a refresh may notify a
    // count.
    model.setView({});
    model.refreshUserData();
    model.setList(channels, rows({1}));
    EXPECT_EQ(counts.count(), 4); // 3, 2, 0, 1: an equal count does not notify
}

TEST(RecordListModel, ChannelRowsReadTheirRecordsThroughTheIndexVector)
{
    ChannelListModel model;
    // Row 0 is Sport, row 1 is News and row 2 is Films; the rows in the table below are meant in
    // this order.
    model.setList(channels, rows({1, 0, 2}));
    const auto at = [&](int row, int role) { return model.data(model.index(row), role); };

    struct Case
    {
        const char* name;
        int row;
        int role;
        QVariant expected;
    };
    // In Qt 6 an empty string and an invalid QVariant are not equal, so the table tells a missing
    // logo (empty string) from a role that channels do not have (invalid).
    const Case cases[] = {
        {"id through the index", 0, RecordListModel::ItemIdRole, u"11"_s},
        {"logo", 1, RecordListModel::ArtworkRole, u"http://logo/10.png"_s},
        {"absent logo is empty", 0, RecordListModel::ArtworkRole, QString()},
        {"number", 1, RecordListModel::NumberRole, qint64(3)},
        {"category", 2, RecordListModel::CategoryIdRole, u"cat12"_s},
        {"catch-up mark", 1, RecordListModel::HasArchiveRole, true},
        {"no viewer data: no favourite", 1, RecordListModel::FavouriteRole, false},
        {"a role channels lack", 1, RecordListModel::RatingRole, QVariant()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.row, c.role), c.expected) << c.name;

    // The last row is 2, so 3 and -1 are the nearest misses on either side; both give null. An
    // unknown id gives row -1, and a row out of range gives an empty id.
    EXPECT_EQ(model.channelAt(2)->name, u"Films"_s);
    EXPECT_EQ(model.channelAt(3), nullptr);
    EXPECT_EQ(model.channelAt(-1), nullptr);
    EXPECT_EQ(model.rowOf(u"12"_s), 2);
    EXPECT_EQ(model.rowOf(u"99"_s), -1);
    EXPECT_EQ(model.itemIdAt(7), QString());
    // QML reserves `id`, so a delegate could not declare a required property of that name.
    EXPECT_TRUE(model.roleNames().values().contains("itemId"));
    EXPECT_FALSE(model.roleNames().values().contains("id"));
}

TEST(RecordListModel, HandsOnItsViewWithoutCopying)
{
    ChannelListModel model;
    const RecordRows order = rows({2, 1});
    model.setList(channels, order);

    // Comparing addresses, not values, proves sharing: list and rows are the very objects passed
    // in, and row 0, which holds index 2, refers to the third record itself.
    const RecordView<Channel> view = model.view();
    EXPECT_EQ(view.list().get(), channels.get());
    EXPECT_EQ(view.rows().get(), order.get());
    EXPECT_EQ(&view[0], &(*channels)[2]);
    EXPECT_EQ(view.findRow([](const Channel& c) { return c.streamId == u"11"_s; }), 1);
}

TEST(RecordListModel, RowsOutsideTheListShowNothing)
{
    ChannelListModel model;
    model.setList(channels);
    // Valid indexes are 0 to 2, so 3 is one past the end and -1 one before the start. In {0, 3}
    // the good index does not save the row: the whole view is refused.
    for (const std::vector<int>& bad : {std::vector<int>{0, 3}, std::vector<int>{-1}}) {
        // Emptied on each pass, so the entry found below was logged for this vector and not for
        // the one before.
        log().clear();
        model.setList(channels, rows(bad));
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_FALSE(log().entries().isEmpty());
    }
}

TEST(RecordListModel, RowHelpersFilterAndSortByRecord)
{
    // The result holds positions, not records: the numbers are 3, 1, 0, so the first two pass and
    // give {0, 1}. Sorting then compares the records behind the positions; number 1 sits at index
    // 1 and comes first, giving {1, 0}.
    std::vector<int> numbered = RecordRowsOf::where(*channels, [](const Channel& c) { return c.num >= 1; });
    EXPECT_EQ(numbered, (std::vector<int>{0, 1}));
    RecordRowsOf::sort(numbered, *channels, [](const Channel& a, const Channel& b) { return a.num < b.num; });
    EXPECT_EQ(numbered, (std::vector<int>{1, 0}));
}

TEST_F(WithUserData, FavouritesFollowTheViewersDataAndRedrawOnlyThatRole)
{
    ChannelListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setList(channels);
    model.setUserData(userData.get());
    // Attached after setUserData, so whatever that call emits is not taken for the answer to a
    // toggle.
    QSignalSpy redraws(&model, &QAbstractItemModel::dataChanged);

    // The film toggled next has id "10", the same as the News channel. News must stay unmarked,
    // because the kind is part of what makes a favourite.
    userData->toggleFavourite(MediaKind::live, u"11"_s);
    userData->toggleFavourite(MediaKind::movie, u"10"_s); // another kind's set
    // wait() counts only signals emitted while it runs, so the redraw has to arrive from the event
    // loop, after both toggles.
    ASSERT_TRUE(redraws.wait());
    EXPECT_EQ(redraws.last().at(2).value<QList<int>>(), QList<int>{RecordListModel::FavouriteRole});
    // The redraw spans the whole list, rows 0 to 2, rather than only the toggled row, but is
    // limited to one role.
    EXPECT_EQ(redraws.last().at(0).toModelIndex().row(), 0);
    EXPECT_EQ(redraws.last().at(1).toModelIndex().row(), 2);
    EXPECT_FALSE(model.data(model.index(0), RecordListModel::FavouriteRole).toBool());
    EXPECT_TRUE(model.data(model.index(1), RecordListModel::FavouriteRole).toBool());

    // The session replaces the viewer's data; the old one may be gone before the model learns it.
    runTask(userData->flushNow());
    userData.reset();
    // The model was not told that the repository went. It has to notice by itself and answer false
    // instead of reaching the destroyed object.
    EXPECT_FALSE(model.data(model.index(1), RecordListModel::FavouriteRole).toBool());
}

TEST_F(WithUserData, FilmTilesShowResumableProgressAndRating)
{
    Movie started;
    started.streamId = u"7"_s;
    started.name = u"Started"_s;
    started.rating = 7.5;
    Movie barely = started;
    barely.streamId = u"8"_s;
    barely.rating.reset();

    MovieListModel model;
    model.setList(listOf<Movie>({started, barely}));
    model.setUserData(userData.get());
    // The key is the kind, a colon and the stream id. 30 of 90 minutes gives a progress of 1/3; 45
    // seconds would be about 0.008 but is reported as 0.
    userData->saveResume(u"movie:7"_s, u"Started"_s, minutes(30), minutes(90));
    userData->saveResume(u"movie:8"_s, u"Barely"_s, std::chrono::seconds(45),
                         minutes(90)); // not past a minute
    QSignalSpy redraws(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(redraws.wait());

    EXPECT_EQ(redraws.last().at(2).value<QList<int>>(),
              (QList<int>{RecordListModel::FavouriteRole, RecordListModel::ProgressRole}));
    EXPECT_NEAR(model.data(model.index(0), RecordListModel::ProgressRole).toDouble(), 1.0 / 3, 1e-9);
    EXPECT_EQ(model.data(model.index(1), RecordListModel::ProgressRole).toDouble(), 0.0);
    EXPECT_EQ(model.data(model.index(0), RecordListModel::RatingRole).toDouble(), 7.5);
    // The second film's rating was reset, and an absent rating reads as 0.
    EXPECT_EQ(model.data(model.index(1), RecordListModel::RatingRole).toDouble(), 0.0);
}

// The artwork role has a different source for each record type: `cover` here, `streamIcon` for
// channels.
TEST(RecordListModel, SeriesTilesUseTheCover)
{
    Series series;
    series.seriesId = u"s1"_s;
    series.name = u"Saga"_s;
    series.cover = u"http://covers/s1.jpg"_s;
    SeriesListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setList(listOf<Series>({series}));
    EXPECT_EQ(model.data(model.index(0), RecordListModel::ItemIdRole).toString(), u"s1"_s);
    EXPECT_EQ(model.data(model.index(0), RecordListModel::ArtworkRole).toString(), u"http://covers/s1.jpg"_s);
    EXPECT_EQ(model.seriesAt(0)->name, u"Saga"_s);
}

TEST(RecordListModel, DelegatesTakeTheRolesAsRequiredProperties)
{
    ChannelListModel model;
    model.setList(channels, rows({0, 2}));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // A delegate with a required property that no role fills is not created, so each name declared
    // here must match a role. The objectName joins the values into one string for comparison;
    // categoryId is left out of it and only has to exist.
    component.setData(R"(
        import QtQuick
        ListView {
            width: 300; height: 300
            delegate: Item {
                required property string itemId
                required property string name
                required property string artwork
                required property string categoryId
                required property bool favourite
                required property int number
                required property bool hasArchive
                objectName: itemId + "|" + name + "|" + artwork + "|" + number + "|" + hasArchive + "|" + favourite
                width: 300; height: 72
            }
        })",
                      QUrl());
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{u"model"_s, QVariant::fromValue(&model)}}));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    // Without a window nothing polishes the view; laying it out makes its delegates.
    QMetaObject::invokeMethod(view.get(), "forceLayout");
    QStringList drawn;
    for (int row = 0; row < 2; ++row) {
        QQuickItem* item = nullptr;
        // Gives null for a row without a delegate. Two rows of 72 fit in the height of 300, so
        // both must have one.
        QMetaObject::invokeMethod(view.get(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
        ASSERT_TRUE(item) << row;
        drawn << item->objectName();
    }
    drawn.sort();
    // Films has no logo, which shows as the two bars with nothing between them.
    EXPECT_EQ(drawn,
              (QStringList{u"10|News|http://logo/10.png|3|true|false"_s, u"12|Films||0|false|false"_s}));
}
