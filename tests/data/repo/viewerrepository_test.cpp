/*
 * Checks how the viewer repository fills itself from a stored document, hands out colours, tracks
 * the active viewer and saves changes. The tests get their repository from the loaded helper,
 * which can plant a viewers document and then runs load to its end; one test skips it to look at
 * the state before loading. A later call to loaded builds a new repository, so what it shows was
 * read from the store and not kept in memory. Counting the changed signal tells calls that altered
 * something from calls that had no effect.
 */
#include "data/repo/viewerrepository.h"
#include "repotestbase.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

class ViewerRepositoryTest : public StoreTest
{
protected:
    // An empty document plants nothing, so load then reads whatever the test has already stored;
    // the restart checks depend on that.
    std::unique_ptr<ViewerRepository> loaded(const QByteArray& document = {}) const
    {
        if (!document.isEmpty())
            plantDocument(u"viewers"_s, document);
        auto repository = std::make_unique<ViewerRepository>(openStore());
        runTask(repository->load());
        return repository;
    }

    static QStringList ids(const ViewerRepository& repository)
    {
        QStringList ids;
        for (const Viewer& viewer : repository.viewers())
            ids << viewer.id;
        return ids;
    }
};

TEST_F(ViewerRepositoryTest, loadingRules)
{
    const struct
    {
        const char* name;
        QByteArray document;
        QStringList ids;
        QString active;
    } cases[] = {
        {"missingDocument", {}, {u""_s}, u""_s},
        {"activeStillThere",
         R"({"active": "m1", "viewers": [{"id": "", "name": ""}, {"id": "m1", "name": "A"}]})",
         {u""_s, u"m1"_s},
         u"m1"_s},
        {"activeGone",
         R"({"active": "m9", "viewers": [{"id": "", "name": ""}, {"id": "m1", "name": "A"}]})",
         {u""_s, u"m1"_s},
         u""_s},
        {"defaultMissing",
         R"({"active": "m2", "viewers": [{"id": "m1", "name": "A"}, {"id": "m2", "name": "B"}]})",
         {u""_s, u"m1"_s, u"m2"_s},
         u"m2"_s},
        {"unusableEntriesSkipped",
         R"({"viewers": [{"id": "m1"}, {"name": "B"}, 5, {"id": "m3", "name": "C"}]})",
         {u""_s, u"m3"_s},
         u""_s},
        {"notAnObject", R"([1, 2])", {u""_s}, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A row with an empty document plants nothing, so a file left by an earlier row would be
        // read in its place.
        QFile::remove(documentPath(u"viewers"_s));
        const auto repository = loaded(c.document);
        EXPECT_TRUE(repository->isLoaded());
        EXPECT_EQ(ids(*repository), c.ids);
        EXPECT_EQ(repository->active().id, c.active);
    }
}

TEST_F(ViewerRepositoryTest, beforeLoadTheDefaultViewerIsActive)
{
    // Without load the list is empty, yet active still gives a default viewer, so it can be asked
    // for at any time.
    ViewerRepository repository(store);
    EXPECT_FALSE(repository.isLoaded());
    EXPECT_TRUE(repository.viewers().isEmpty());
    EXPECT_TRUE(repository.active().isDefault());
}

TEST_F(ViewerRepositoryTest, addGivesColoursInTurnUpToEight)
{
    auto repository = loaded();
    QSignalSpy changed(repository.get(), &ViewerRepository::changed);
    const auto second = runTask(repository->add(u"Ann"_s, false));
    const auto third = runTask(repository->add(u"Bo"_s, true));
    // An add that was refused gives an empty result, which must not be dereferenced below.
    ASSERT_TRUE(second && third);
    EXPECT_EQ(second->colour, 1);
    EXPECT_EQ(third->colour, 2);
    EXPECT_TRUE(third->restricted);
    EXPECT_NE(second->id, third->id);
    EXPECT_FALSE(second->id.contains(QRegularExpression(u"[^0-9a-z]"_s)));
    // Two viewers were added above, and i from 3 to 7 adds five more: with the default viewer that
    // makes 8, and 2 + 5 = 7 signals.
    for (int i = 3; i < 8; ++i)
        ASSERT_TRUE(runTask(repository->add(u"V"_s + QString::number(i), false)));
    EXPECT_EQ(repository->viewers().size(), 8);
    EXPECT_EQ(changed.count(), 7);
    // At the limit add gives nothing back, keeps the list as it was and stays silent.
    EXPECT_FALSE(runTask(repository->add(u"Ninth"_s, false)));
    EXPECT_EQ(repository->viewers().size(), 8);
    EXPECT_EQ(changed.count(), 7);
}

TEST_F(ViewerRepositoryTest, removeAndSetActive)
{
    auto repository = loaded();
    const Viewer ann = *runTask(repository->add(u"Ann"_s, false));
    // Created after the add, so that only the setActive calls are counted.
    QSignalSpy changed(repository.get(), &ViewerRepository::changed);
    runTask(repository->setActive(ann.id));
    // Repeating the active id and naming an unknown one both change nothing, so the count stays at
    // 1.
    runTask(repository->setActive(ann.id));
    runTask(repository->setActive(u"nobody"_s));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(repository->active(), ann);

    runTask(repository->remove(QString()));
    EXPECT_EQ(repository->viewers().size(), 2);
    runTask(repository->remove(ann.id));
    EXPECT_EQ(ids(*repository), QStringList{u""_s});
    EXPECT_TRUE(repository->active().isDefault());
    // A new repository ends on the default viewer too, whether the stored choice was reset or
    // names a viewer that is gone, as in the activeGone row.
    EXPECT_TRUE(loaded()->active().isDefault());
}

TEST_F(ViewerRepositoryTest, viewersSurviveARestart)
{
    auto repository = loaded();
    const Viewer ann = *runTask(repository->add(u"Ann"_s, false));
    const Viewer bo = *runTask(repository->add(u"Bo"_s, false));
    runTask(repository->update(bo.copyWith(u"Bob"_s, true)));
    // The default viewer renamed on the viewers screen keeps its name.
    runTask(repository->update(repository->viewers().first().copyWith(u"Dad"_s, false)));
    runTask(repository->setActive(bo.id));

    const auto next = loaded();
    // The order is the default viewer, then the others as added, and an update keeps the id and
    // the colour given by add.
    EXPECT_EQ(next->viewers(), (QList<Viewer>{Viewer{QString(), u"Dad"_s, 0, false}, ann,
                                              Viewer{bo.id, u"Bob"_s, bo.colour, true}}));
    EXPECT_EQ(next->active().id, bo.id);
}

} // namespace
