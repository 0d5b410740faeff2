/*
 * Checks whether the view shows its waiting ring, its content or its failure while a value loads,
 * is previewed, is refreshed or fails. The fixture's loader queues a request in pending and awaits
 * it, so a load stands still until answer() finishes the oldest request with a number or with
 * nothing. The tests alternate reload(), answer() and property changes on the root, and read the
 * result through shown() and caption().
 */
#include "core/failures.h"
#include "data/repo/catalogloadprogress.h"
#include "state/loadable.h"
#include "ui/dialogrequest.h"
#include "support/taskrunner.h"
#include "widgettest.h"

#include <QCoreApplication>
#include <QtQml/qqmlextensionplugin.h>
#include <deque>

// Makes the linker keep the statically linked QML module's plugin. The macro declares a symbol
// defined elsewhere, so it has to stay outside the namespace below.
Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)

using namespace Qt::StringLiterals;

namespace {

// Each load waits until the test answers it: a number is the value, nothing is a failure.
class LoadableViewTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        load(R"(Item {
            property Loadable source: null
            property var progressValue: null
            property bool previewing: false
            LoadableView {
                anchors.fill: parent
                loadable: parent.source
                progress: parent.progressValue
                previewing: parent.previewing
                waitingText: "Loading channels"
                content: Component { Label { objectName: "content"; text: "the list" } }
            }
        })");
        // A class template cannot be a QObject type with its own meta-object, so QML gets the
        // Loadable<int> through its base class.
        root->setProperty("source", QVariant::fromValue<LoadableBase*>(&loadable));
    }

    // A load the test left unanswered fails, so none is left waiting when the test is over.
    void TearDown() override
    {
        while (!pending.empty())
            answer({});
        WidgetTest::TearDown();
    }

    void answer(const QVariant& value)
    {
        // front() on an empty deque is undefined, so a test that answers without a waiting load
        // stops here.
        ASSERT_FALSE(pending.empty());
        // Requests are answered oldest first, and finish() has to come before pop_front(), which
        // destroys the request.
        pending.front()->finish(value);
        pending.pop_front();
        // The awaiting load resumes from the event queue.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void setProgress(const CatalogLoadProgress& progress)
    {
        root->setProperty("progressValue", QVariant::fromValue(progress));
    }
    // Which of the four the view shows.
    QString shown() const
    {
        // Collects every part that is visible, so two at once give, for example, "waiting+content"
        // and fail a comparison with one name.
        QStringList out;
        if (shows(u"loadableWaiting"_s))
            out << u"waiting"_s;
        if (shows(u"content"_s))
            out << u"content"_s;
        if (shows(u"loadableFailure"_s))
            out << u"failure"_s;
        return out.join(u'+');
    }
    QString caption() const { return valueOf(u"loadingLabel"_s, "text").toString(); }

    // Declared before loadable, whose loader adds to it, so it is built first and destroyed last.
    std::deque<std::unique_ptr<DialogRequest>> pending;
    // A QCoro task runs at once up to its first real wait, so the request is already in pending
    // when reload() returns and answer() can follow directly.
    Loadable<int> loadable{[this](bool) -> QCoro::Task<Result<int>> {
        pending.push_back(std::make_unique<DialogRequest>());
        auto waiting = pending.back()->run();
        const QVariant value = co_await std::move(waiting);
        // The {} given to answer() is an invalid QVariant and becomes a failure; a 0 would be a
        // valid value.
        if (!value.isValid())
            co_return Result<int>(Err{Failures::network()});
        co_return Result<int>(Ok(value.toInt()));
    }};
};

} // namespace

TEST_F(LoadableViewTest, BeforeTheFirstLoadARingWithoutText)
{
    EXPECT_EQ(shown(), u"waiting"_s);
    EXPECT_EQ(caption(), QString());
}

TEST_F(LoadableViewTest, AFailedFirstLoadShowsTheFailureAndItsRetryTheProgressAgain)
{
    loadable.reload();
    EXPECT_EQ(shown(), u"waiting"_s);
    EXPECT_EQ(caption(), u"Loading channels"_s);
    answer({});
    ASSERT_TRUE(spinUntil([&] { return shown() == u"failure"_s; }));

    click(u"retryButton"_s);
    // The retry has to start a second load, whose new request is the one that answer(5) finishes.
    EXPECT_TRUE(spinUntil([&] { return shown() == u"waiting"_s; }));
    answer(5);
    EXPECT_TRUE(spinUntil([&] { return shown() == u"content"_s; }));
}

TEST_F(LoadableViewTest, APreviewShowsTheContentWithAProgressBarUntilTheValueComes)
{
    loadable.reload();
    root->setProperty("previewing", true);
    setProgress(CatalogLoadProgress::parsing(2000, 50, 200));
    EXPECT_EQ(shown(), u"content"_s);
    EXPECT_TRUE(shows(u"loadablePreviewProgress"_s));
    // 50 of 200 read gives 0.25; the 2000 items do not enter into it.
    EXPECT_DOUBLE_EQ(valueOf(u"loadablePreviewProgress"_s, "value").toDouble(), 0.25);
    QQuickItem* content = find(u"content"_s);

    // The screen stops previewing (the value is on its way, or the preview no longer fits): the
    // waiting view; then the value, in the content made for the preview.
    root->setProperty("previewing", false);
    EXPECT_EQ(shown(), u"waiting"_s);
    EXPECT_FALSE(shows(u"loadablePreviewProgress"_s));
    // Finishes the load begun at the top of the test, which has been waiting through the whole
    // preview.
    answer(1);
    ASSERT_TRUE(spinUntil([&] { return shown() == u"content"_s; }));
    EXPECT_EQ(find(u"content"_s), content) << "the content was built again";
}

TEST_F(LoadableViewTest, ARefreshKeepsTheContentAlsoWhenItFails)
{
    loadable.reload();
    answer(1);
    ASSERT_TRUE(spinUntil([&] { return shown() == u"content"_s; }));
    QQuickItem* content = find(u"content"_s);

    loadable.reload(true);
    EXPECT_EQ(shown(), u"content"_s);
    answer({});
    // The view looks the same before and after the failure, so shown() cannot tell when it has
    // arrived; the loadable is asked instead.
    ASSERT_TRUE(spinUntil([&] { return loadable.failure() && !loadable.isLoading(); }));
    EXPECT_EQ(shown(), u"content"_s);
    EXPECT_EQ(find(u"content"_s), content) << "the content was built again";
}

TEST_F(LoadableViewTest, TheCaptionFollowsTheCatalogsProgress)
{
    // Left unanswered so that the waiting view stays up; TearDown() ends the load.
    loadable.reload();
    struct Case
    {
        const char* name;
        CatalogLoadProgress progress;
        QString caption;
        double fraction;
    };
    // 3 of 12 MB gives 0.25, and 512 × 1024 bytes read as 0.5 MB. A fraction of −1 means that no
    // total is known, and with 0 items read the caption falls back to waitingText.
    const QList<Case> cases{
        {"download of known size", CatalogLoadProgress::download(3 * 1024 * 1024, 12 * 1024 * 1024),
         u"Downloading… 3.0 MB"_s, 0.25},
        {"download of unknown size", CatalogLoadProgress::download(512 * 1024, std::nullopt),
         u"Downloading… 0.5 MB"_s, -1},
        {"2000 items read", CatalogLoadProgress::parsing(2000), u"Reading 2000 items…"_s, -1},
        {"a quarter of the stored file read", CatalogLoadProgress::parsing(2000, 50, 200), u"Reading 2000 items…"_s,
         0.25},
        {"parsing, nothing read yet", CatalogLoadProgress::parsing(0), u"Loading channels"_s, -1},
    };
    for (const Case& c : cases) {
        // All cases run on the same view, so each one also has to replace what the one before it
        // left, such as −1 after 0.25.
        setProgress(c.progress);
        EXPECT_EQ(caption(), c.caption) << c.name;
        EXPECT_DOUBLE_EQ(valueOf(u"loadableWaiting"_s, "fraction").toDouble(), c.fraction) << c.name;
    }
    // An invalid QVariant reaches QML as undefined, not as the null the property starts with, and
    // must give the waiting text too.
    root->setProperty("progressValue", QVariant());
    EXPECT_EQ(caption(), u"Loading channels"_s);
}

TEST_F(LoadableViewTest, AnAnswerAfterDisposeChangesNothing)
{
    loadable.reload();
    loadable.dispose();
    // The loader still resumes and returns its value, but the disposed loadable must drop it;
    // otherwise the content would appear.
    answer(3);
    EXPECT_EQ(shown(), u"waiting"_s);
}
