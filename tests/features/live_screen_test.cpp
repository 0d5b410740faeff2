/*
 * Tests LiveScreenModel against a fake panel, without drawing the screen. SetUp() brings up the
 * panel, a ready session, the QML engine and the model in that order, and returns when the channel
 * listing is loaded. The tests then change the selection and read the rows from channels(), follow
 * a play request through the Navigator, and open a guide sheet. Favourites, recent channels and
 * the kept first rows live in the session and its store, so one step's effect is visible to the
 * next, and in one test to a second session.
 */
#include "core/log.h"
#include "data/models/parentalpin.h"
#include "data/models/serverurl.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/profilerepository.h"
#include "data/repo/userdatarepository.h"
#include "data/secrets/passwordvault.h"
#include "features/live/livescreenmodel.h"
#include "features/player/channelsequence.h"
#include "player/playable.h"
#include "state/session.h"
#include "support/panel/fakepanel.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include "ui/navigator.h"
#include "readysession.h"

Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)

using namespace Qt::StringLiterals;

namespace {

// The Live TV model on a ready session against the fake panel, inside a QML engine so that playing
// reaches the navigator.
class LiveScreenTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        log().clear();
        panel = FakePanel::start();
        ASSERT_TRUE(panel);
        session = readySession(*panel, options());
        ASSERT_TRUE(session);
        ASSERT_EQ(session->phase(), Session::Phase::Ready);

        // The navigator is a singleton of the Ondril.Ui module: the engine registers it on first import.
        engine.addImportPath(u"qrc:/"_s);
        QQmlComponent imports(&engine);
        imports.setData("import QtQml\nimport Ondril.Ui\nQtObject {}", QUrl(u"qrc:/test/Imports.qml"_s));
        // Only the import matters here, so the object created along the way is deleted at once.
        delete imports.create();

        model = new LiveScreenModel;
        // TearDown() deletes the model itself, so the engine must not take ownership and collect
        // it.
        engine.setObjectOwnership(model, QQmlEngine::CppOwnership);
        // The context ties the model to this engine; Navigator::of(model) depends on that link to
        // find the navigator.
        QQmlEngine::setContextForObject(model, engine.rootContext());
        model->setSession(session.get());
        // A value alone does not show that loading has ended, so both conditions are checked
        // before a test starts.
        ASSERT_TRUE(spinUntil([&] { return model->channelLoad()->hasValue() && !model->channelLoad()->isLoading(); },
                              20000));
        ASSERT_GT(model->channels()->rowCount(), 10);
    }

    // The model goes first because it works on the session. This also runs when SetUp() stopped
    // halfway, so the session may be null, and deleting a null model does nothing.
    void TearDown() override
    {
        delete model;
        if (session)
            session->dispose();
    }

    // Built from the same paths at each call, so a second session in the same test opens the store
    // and the key left by the first.
    SessionOptions options()
    {
        return {path(u"store"_s), std::make_shared<PasswordVault>(UserKey::Location{path(u"key"_s), false})};
    }

    QStringList shownIds() const
    {
        QStringList ids;
        for (int row = 0; row < model->channels()->rowCount(); ++row)
            ids.append(model->channels()->itemIdAt(row));
        return ids;
    }

    // Members are destroyed in reverse order: first the engine, then the session, and last the
    // panel the session talks to.
    std::unique_ptr<FakePanel> panel;
    std::unique_ptr<Session> session;
    QQmlEngine engine;
    LiveScreenModel* model = nullptr;
};

TEST_F(LiveScreenTest, ChannelRowsFollowCategoryQueryFilterAndFavourites)
{
    // Checks the model's signals and indexes at every change the test makes, and aborts on the
    // first breach.
    QAbstractItemModelTester tester(model->channels(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int all = model->channels()->rowCount();
    // The first three entries are the fixed ones: all, favourites and recent. The provider's own
    // categories start at index 3, which the size check guards.
    const QVariantList categories = model->categories();
    ASSERT_GT(categories.size(), 3);
    EXPECT_EQ(categories[0].toMap()[u"id"_s], u"__all__"_s);
    EXPECT_EQ(categories[1].toMap()[u"nameKey"_s], u"common.favourites"_s);
    EXPECT_EQ(categories[2].toMap()[u"id"_s], u"__recent__"_s);

    // A provider category shows only its channels.
    const QString category = categories[3].toMap()[u"id"_s].toString();
    model->setCategory(category);
    const int inCategory = model->channels()->rowCount();
    EXPECT_LT(inCategory, all);
    for (int row = 0; row < inCategory; ++row)
        EXPECT_EQ(model->channels()->data(model->channels()->index(row), RecordListModel::CategoryIdRole), category);

    // No favourites yet: the hint; after the heart, the channel.
    model->setCategory(u"__favourites__"_s);
    EXPECT_EQ(model->empty(), LiveScreenModel::Empty::NoFavourites);
    model->setCategory(u"__all__"_s);
    const QString first = model->channels()->itemIdAt(0);
    // wait() sees only signals emitted after it begins. The test therefore counts on changed
    // arriving through the event loop and not from within toggleFavourite().
    QSignalSpy changed(&session->userData(), &UserDataRepository::changed);
    model->toggleFavourite(0);
    ASSERT_TRUE(changed.wait(waitCeilingMs));
    // The heart does not rebuild the list under the user.
    EXPECT_EQ(model->channels()->itemIdAt(0), first);
    EXPECT_TRUE(model->channels()->data(model->channels()->index(0), RecordListModel::FavouriteRole).toBool());
    // Selecting the category builds the rows anew, and this is where the new favourite shows up.
    model->setCategory(u"__favourites__"_s);
    EXPECT_EQ(shownIds(), QStringList{first});

    // A query searches every channel whatever the category; nothing found quotes the query.
    const QString name = model->channels()->data(model->channels()->index(0), RecordListModel::NameRole).toString();
    model->setCategory(category);
    model->setQuery(u"zzzz-nothing"_s);
    EXPECT_EQ(model->empty(), LiveScreenModel::Empty::NoResults);
    // Capitals and outer spaces must not matter. The check asks only that the channel is among the
    // rows, since other names may contain the same text.
    model->setQuery(u"  "_s + name.toUpper() + u" "_s);
    EXPECT_TRUE(shownIds().contains(first));
    // The category set before the query was kept all along, so clearing the query brings back the
    // same number of rows.
    model->setQuery(QString());
    EXPECT_EQ(model->channels()->rowCount(), inCategory);

    // The filter narrows the list and counts for the badge.
    CatalogFilter filter;
    filter.onlyArchive = true;
    filter.only4k = true;
    model->setCategory(u"__all__"_s);
    model->setFilter(filter);
    EXPECT_EQ(model->filterCount(), 2);
    EXPECT_LT(model->channels()->rowCount(), all);
    model->setFilter(CatalogFilter());
    EXPECT_EQ(model->filterCount(), 0);
    EXPECT_EQ(model->channels()->rowCount(), all);
}

TEST_F(LiveScreenTest, AReturnVisitDrawsTheKeptFirstChannelsUntilTheListingIsRead)
{
    // The first visit kept the head of the whole list.
    const QStringList head = shownIds().mid(0, 40);
    // The head is saved in the background. Ending the session before it is stored would leave the
    // second visit nothing to draw.
    ASSERT_TRUE(spinUntil([&] { return runTask(session->catalog().channelHead()).size() == head.size(); }, 10000));
    // Copied out of the channel, because the model that owns the row is deleted two steps later.
    const std::optional<QString> lockedCategory = model->channels()->channelAt(0)->categoryId;
    ASSERT_TRUE(lockedCategory);
    delete model;
    // Cleared so that TearDown() does not delete the old model again if a check fails before the
    // new one is made.
    model = nullptr;
    session->dispose();
    session.reset();

    // The next visit finds no listing and downloads it slowly; a category of the head is locked.
    for (const QString& file : QDir(path(u"store"_s)).entryList({u"*live_all*"_s}, QDir::Files))
        ASSERT_TRUE(QFile::remove(path(u"store/"_s + file)));
    // Only the request for live channels is slowed, by 4000 ms. That leaves time to look at the
    // kept rows while the listing is still under way.
    panel->setFaults(QJsonArray{QJsonObject{{u"action"_s, u"get_live_streams"_s}, {u"delay_ms"_s, 4000}}});
    session = std::make_unique<Session>(options());
    runTask(session->start());
    AppSettings settings;
    settings.parental.pin = ParentalPin::create(u"2468"_s);
    runTask(session->updateSettings(settings));
    // The PIN and the lock are in place before the new model exists, so even its first rows must
    // leave the locked category out.
    session->userData().setCategoryLocked(MediaKind::live, *lockedCategory, true);
    model = new LiveScreenModel;
    QQmlEngine::setContextForObject(model, engine.rootContext());
    model->setSession(session.get());

    ASSERT_TRUE(spinUntil([&] { return model->previewing(); }));
    EXPECT_TRUE(model->channelLoad()->isLoading());
    QStringList visible;
    for (int row = 0; row < model->channels()->rowCount(); ++row) {
        EXPECT_NE(model->channels()->channelAt(row)->categoryId, lockedCategory);
        visible.append(model->channels()->itemIdAt(row));
    }
    ASSERT_FALSE(visible.isEmpty());
    // The locked category is that of the head's first channel, so at least one row has to be
    // missing.
    ASSERT_LT(visible.size(), head.size());
    for (const QString& id : visible)
        EXPECT_TRUE(head.contains(id));
    EXPECT_EQ(model->empty(), LiveScreenModel::Empty::None);

    // A heart on a kept row leaves the rows where they are.
    const auto keptRows = model->channels()->view().list();
    QSignalSpy changed(&session->userData(), &UserDataRepository::changed);
    model->toggleFavourite(1);
    ASSERT_TRUE(changed.wait(waitCeilingMs));
    EXPECT_EQ(model->channels()->view().list(), keptRows);

    // Another category has no kept rows: it waits for the listing.
    model->setCategory(u"__favourites__"_s);
    EXPECT_FALSE(model->previewing());
    EXPECT_EQ(model->channels()->rowCount(), 0);
    // The kept rows belong to the whole list, so they return when it is selected again while the
    // download is still running.
    model->setCategory(u"__all__"_s);
    EXPECT_TRUE(model->previewing());

    // The listing takes over, its first rows those drawn before.
    ASSERT_TRUE(spinUntil([&] { return model->channelLoad()->hasValue() && !model->channelLoad()->isLoading(); },
                          30000));
    EXPECT_FALSE(model->previewing());
    EXPECT_GT(model->channels()->rowCount(), visible.size());
    // The rows already on screen must stay in front in the same order, so that nothing jumps when
    // the listing takes over.
    EXPECT_EQ(shownIds().mid(0, visible.size()), visible);
}

TEST_F(LiveScreenTest, PlayingHandsThePlayerTheVisibleListAndTheIndex)
{
    Navigator* navigator = Navigator::of(model);
    ASSERT_TRUE(navigator);
    QQmlComponent page(&engine);
    // Takes the place of the player page and declares the three properties that playing fills in.
    page.setData("import QtQml\nQtObject { property var playable; property var channels; property int channelIndex: -1 }",
                 QUrl());
    navigator->registerPage(Navigator::Page::Player, &page);
    QVariantMap inputs;
    // Keeps a copy of the inputs handed over with the push, so they can be checked after the page
    // is closed.
    QObject::connect(navigator, &Navigator::pushRequested, [&](QQmlComponent*, const QVariantMap& given) {
        inputs = given;
    });

    model->setCategory(model->categories()[3].toMap()[u"id"_s].toString());
    const int rows = model->channels()->rowCount();
    ASSERT_GT(rows, 2);
    const QString chosen = model->channels()->itemIdAt(2);
    // The task is held while the test waits for the push and closes the page, and only then is it
    // run to its end.
    auto played = model->playAsync(2);
    ASSERT_TRUE(spinUntil([&] { return !inputs.isEmpty(); }));
    navigator->close();
    runTask(std::move(played));

    const std::optional<ChannelSequence> channels = ChannelSequence::fromVariant(inputs[u"channels"_s]);
    ASSERT_TRUE(channels);
    EXPECT_EQ(channels->size(), rows);
    EXPECT_EQ(inputs[u"channelIndex"_s].toInt(), 2);
    EXPECT_EQ(channels->at(2).streamId, chosen);
    // The player gets the same records the list shows and not a copy of a possibly long listing.
    EXPECT_TRUE(channels->sharesRecordsWith(model->channels()->view().list()));
    const QVariant given = inputs[u"playable"_s];
    // The cast below trusts the type blindly, so it is checked first; reading another type as a
    // Playable would be undefined behaviour.
    ASSERT_EQ(given.metaType(), QMetaType::fromType<Playable>());
    EXPECT_EQ(static_cast<const Playable*>(given.constData())->id(), Playable::liveId(chosen));
    EXPECT_EQ(session->userData().recentChannelIds().value(0), chosen);

    // Recently watched now lists it.
    model->setCategory(u"__recent__"_s);
    // The store was new for this test, so the channel just played is the only one in the recent
    // list.
    EXPECT_EQ(shownIds(), QStringList{chosen});
}

TEST_F(LiveScreenTest, GuideSheetShowsTheFullGuideWithCatchupOnArchivedChannels)
{
    int row = -1;
    for (int r = 0; r < model->channels()->rowCount() && row < 0; ++r) {
        const Channel* c = model->channels()->channelAt(r);
        if (c->hasArchive && c->epgChannelId && !c->epgChannelId->isEmpty())
            row = r;
    }
    ASSERT_GE(row, 0) << "the demo panel lists a channel with catch-up and a guide";
    GuideSheetModel* sheet = model->openGuide(row);
    ASSERT_TRUE(sheet);
    // openGuide() returns at once with a sheet that is still loading; its rows follow through the
    // event loop.
    EXPECT_EQ(sheet->state(), GuideSheetModel::State::Loading);
    ASSERT_TRUE(spinUntil([&] { return sheet->state() != GuideSheetModel::State::Loading; }));
    ASSERT_EQ(sheet->state(), GuideSheetModel::State::Entries);
    QAbstractItemModelTester tester(sheet, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_GE(sheet->nowRow(), 0);
    // Catch-up is counted over all rows and needs to be offered on at least one, as not each entry
    // must have it.
    int catchups = 0;
    for (int r = 0; r < sheet->rowCount(); ++r)
        catchups += sheet->data(sheet->index(r), GuideSheetModel::CatchupRole).toBool() ? 1 : 0;
    EXPECT_GT(catchups, 0);
    // The first row always opens a day, so it must carry a heading.
    EXPECT_FALSE(sheet->data(sheet->index(0), GuideSheetModel::DayHeadingRole).toString().isEmpty());
    // The full guide feeds the row's now line too.
    EXPECT_TRUE(model->guides()->nowOn(sheet->channel().streamId));
    // Handed back last, after the final read from the sheet.
    model->release(sheet);
}

} // namespace
