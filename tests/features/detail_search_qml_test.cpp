/*
 * Builds the film detail and search screens from QML in an offscreen view and checks what they
 * show for a session on the fake panel. A test connects the session first, prepares stored points,
 * locks or faults, and then calls showWith(), which hands the session to the screen and returns
 * once the window is exposed. From there it finds items by name or reads the model behind the
 * root's "model" property. Answers and searches finish later in the event loop, so checks on them
 * wait with spinUntil() or waitFor().
 */
#include "data/repo/catalogrepository.h"
#include "data/repo/userdatarepository.h"
#include "player/playable.h"
#include "shelltest.h"

#include <algorithm>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML modules are registered only if their plugins are imported like this;
// without it the import lines in showWith() would not resolve.
Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_PlayerPlugin)

using namespace std::chrono_literals;

namespace {

// The detail and search pages drawn offscreen over a session on the fake panel.
class DetailSearchQmlTest : public ShellTest
{
protected:
    // Builds `qml` with the session and the extra initial properties.
    void showWith(const QByteArray& qml, const QVariantMap& extra, QSize size = {1200, 800})
    {
        // Each call makes a new view with its own engine, so a test can show several screens in
        // turn without sharing QML state.
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(u"qrc:/"_s);
        QQmlComponent component(view->engine());
        // The import lines are put in front of the caller's text, so a test passes only the
        // element. They also shift the line numbers in error messages down by three.
        component.setData("import QtQuick\nimport Ondril.Ui\nimport Ondril.Features\n" + qml,
                          QUrl(u"qrc:/test/Screen.qml"_s));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The session goes in after the extras, so it replaces any "session" entry they hold.
        QVariantMap properties = extra;
        properties.insert(u"session"_s, QVariant::fromValue(session.get()));
        // Initial properties are set while the object is created, so bindings see the session and
        // the extras from the start. The cast gives null if creation fails or the root is not an
        // Item.
        root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        view->setContent(QUrl(), nullptr, root);
        view->resize(size);
        // By default a QQuickView follows its root's size and does not stretch the root, so both
        // get the same size here.
        root->setSize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // The index counts in catalogue order and must be below the number of films.
    Movie film(int index = 0)
    {
        Result<SharedList<Movie>> films = runTask(session->catalog().movies());
        EXPECT_TRUE(films.isOk());
        return (*films.value())[std::size_t(index)];
    }
};

TEST_F(DetailSearchQmlTest, FilmPageOffersResumeFromAndStartOver)
{
    connect();
    const Movie movie = film();
    // Saved before the page is built, so the page has to offer the resume point when it opens.
    // 59:05 of two hours is a little under half.
    session->userData().saveResume(Playable::movieId(movie.streamId), std::nullopt, 59min + 5s, 2h);
    showWith("MovieDetailScreen {}", {{u"movie"_s, QVariant::fromValue(movie)}});
    ASSERT_TRUE(waitFor(u"resumeButton"_s));
    EXPECT_EQ(textOf(u"resumeButton"_s), u"Resume from 59:05"_s);
    EXPECT_TRUE(shows(u"startOverButton"_s));
    EXPECT_TRUE(shows(u"posterProgress"_s));
    EXPECT_EQ(textOf(u"detailTitle"_s), movie.name);
    // The details arrive: the loading bar goes and the plot shows.
    EXPECT_TRUE(spinUntil([&] { return !shows(u"detailLoading"_s) && shows(u"detailPlot"_s); }, 20000));
    EXPECT_FALSE(shows(u"detailFailure"_s));
}

TEST_F(DetailSearchQmlTest, FailedDetailsReplaceThePageUntilRetried)
{
    connect();
    // Only the film details fail; the listing that film(1) needs is another action and still
    // answers.
    panel->setFaults(QJsonArray{QJsonObject{{u"action"_s, u"get_vod_info"_s}, {u"status"_s, 500}, {u"times"_s, 20}}});
    showWith("MovieDetailScreen {}", {{u"movie"_s, QVariant::fromValue(film(1))}});
    ASSERT_TRUE(spinUntil([&] { return shows(u"detailFailure"_s); }, 30000));
    // A failure takes the place of the whole page, Play button included, and is not just a message
    // added to it.
    EXPECT_FALSE(shows(u"detailPage"_s));
    EXPECT_FALSE(shows(u"playButton"_s));
}

TEST_F(DetailSearchQmlTest, SearchLeavesLockedCategoriesOutUntilUnlocked)
{
    connect(false, withPin(u"2468"_s, false));
    Result<SharedList<Channel>> channels = runTask(session->catalog().channels());
    ASSERT_TRUE(channels.isOk());
    const Channel locked = channels.value()->front();
    // The category is optional and is dereferenced below, so the test needs a channel that has
    // one.
    ASSERT_TRUE(locked.categoryId);
    session->userData().setCategoryLocked(MediaKind::live, *locked.categoryId, true);
    // Confirms the lock in the session first, so that a wrong result further down points to the
    // search and not to the lock.
    ASSERT_TRUE(session->hidesCategory(MediaKind::live, locked.categoryId));

    showWith("SearchScreen {}", {});
    // The box has the keyboard when the page opens.
    ASSERT_TRUE(spinUntil([&] { return find(u"searchField"_s) && find(u"searchField"_s)->hasActiveFocus(); }));
    // Names hold letters the test's key events cannot type; the box takes the text as pasted.
    find(u"searchField"_s)->setProperty("text", locked.name);
    // Without this wait, "not listed" below could hold merely because no channels had been loaded.
    ASSERT_TRUE(spinUntil([&] { return root->property("model").value<QObject*>()->property("loaded").toBool(); }, 30000));
    QObject* model = root->property("model").value<QObject*>();
    // Reads the model's rows afresh on every call, which lets it serve both as a single check and
    // as a wait condition.
    const auto listed = [&] {
        for (const QVariant& row : model->property("channels").toList())
            if (row.toMap()[u"name"_s] == locked.name)
                return true;
        return false;
    };
    // The query follows the text with a delay and without outer spaces. The check after it means
    // something only once the query has arrived.
    EXPECT_TRUE(spinUntil([&] { return model->property("query").toString() == locked.name.trimmed(); }));
    EXPECT_FALSE(listed());
    // The text is not typed again: unlocking alone has to bring the channel into the results.
    session->unlockParental();
    EXPECT_TRUE(spinUntil(listed));
    ASSERT_TRUE(waitFor(u"searchSection_0"_s));
    // The header counts the rows listed, at most 40.
    const auto matching = std::count_if(channels.value()->begin(), channels.value()->end(), [&](const Channel& c) {
        // Counts independently of the model, straight from the catalogue: the trimmed name
        // anywhere in a channel's name, in any letter case.
        return c.name.contains(locked.name.trimmed(), Qt::CaseInsensitive);
    });
    // With 7 matches the header says 7; with 55 it says 40, because the list stops there.
    EXPECT_EQ(textOf(u"searchSection_0"_s), u"Live TV · %1"_s.arg(std::min<qsizetype>(40, matching)));
}

TEST_F(DetailSearchQmlTest, OpeningAChannelFromSearchMakesItRecentlyWatched)
{
    connect();
    Result<SharedList<Channel>> channels = runTask(session->catalog().channels());
    ASSERT_TRUE(channels.isOk());
    const Channel channel = (*channels.value())[3];
    showWith("SearchScreen {}", {});
    find(u"searchField"_s)->setProperty("text", channel.name);
    QObject* model = root->property("model").value<QObject*>();
    ASSERT_TRUE(spinUntil([&] { return !model->property("channels").toList().isEmpty(); }, 30000));
    // openChannel() below takes a row number, so the wanted channel must be the first row.
    ASSERT_EQ(model->property("channels").toList().first().toMap()[u"name"_s], channel.name);
    // Called by name through the meta-object; the result is false if no method with that name and
    // argument exists.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "openChannel", Q_ARG(int, 0)));
    // value(0) gives an empty id when the list is empty, so a missing entry fails the comparison
    // and does not crash.
    EXPECT_EQ(session->userData().recentChannelIds().value(0), channel.streamId);
    // The Home section lists recent channels from their snapshots.
    const QList<MediaSnapshot> recent = session->userData().recentChannelSnapshots();
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent.first().title, channel.name);
}

TEST_F(DetailSearchQmlTest, SearchHintNamesWhatThePlaylistHas)
{
    // The hint depends on the kind of playlist: an M3U one is offered a search in channels only.
    const struct
    {
        bool m3u;
        QString hint;
    } cases[] = {{false, u"Search channels, films and series"_s}, {true, u"Search channels"_s}};
    for (const auto& c : cases) {
        // The second case connects anew, so the first one's session is closed before it is
        // replaced.
        if (session)
            session->dispose();
        connect(c.m3u);
        showWith("SearchScreen {}", {});
        EXPECT_EQ(find(u"searchField"_s)->property("placeholderText").toString(), c.hint) << c.m3u;
    }
}

} // namespace
