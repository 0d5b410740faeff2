/*
 * Checks the diagnostics model and its screen against the program's log: entries are logged, the
 * list shows them newest first, and copying puts them on the clipboard as text. The log and the
 * clipboard are shared by the whole process, so the model tests clear the log on both sides of
 * each test. Entries logged after a model or screen was made reach it through the event loop and
 * have to be waited for. The copied text runs the other way from the list: title, empty line, then
 * oldest to newest.
 */
#include "core/log.h"
#include "features/diagnostics/diagnosticsmodel.h"
#include "shelltest.h"
#include "support/qtprinters.h"
#include "ui/shortmessages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)

namespace {

// The first line of what is copied. The model tests pass in only the name, so the model adds the
// rest itself; if that part changes, it must change here too.
const QString title = u"Talvero Ondril 1.2.0 (3)"_s;

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

class DiagnosticsTest : public ::testing::Test
{
protected:
    // Entries left by an earlier test would change the counts and the copied text.
    void SetUp() override { log().clear(); }
    void TearDown() override { log().clear(); }
};

} // namespace

TEST_F(DiagnosticsTest, CopyAllOfAnEmptyLogIsTheTitleAndAnEmptyLine)
{
    DiagnosticsModel model;
    model.setAppName(u"Talvero Ondril"_s);
    EXPECT_TRUE(model.isEmpty());
    model.copyAll();
    // Title and empty line are joined by a single newline, so the text ends right after it.
    EXPECT_EQ(clipboardText(), title + u"\n"_s);
}

TEST_F(DiagnosticsTest, AnErrorWithACauseCopiesAsTwoLines)
{
    log().info(u"session"_s, u"phase Ready"_s);
    log().error(u"xtream:get_live_streams"_s, u"HTTP 503 from the panel"_s);
    DiagnosticsModel model;
    model.setAppName(u"Talvero Ondril"_s);
    model.copyAll();
    const QStringList lines = clipboardText().split(u'\n');
    // Title, empty line, the info entry, the error entry and its cause make five lines.
    ASSERT_EQ(lines.size(), 5) << clipboardText().toStdString();
    EXPECT_EQ(lines.at(0), title);
    EXPECT_EQ(lines.at(1), QString());
    // Only the end of the line is compared, because the part in front of the level is not fixed.
    EXPECT_TRUE(lines.at(2).endsWith(u" [INFO] session: phase Ready"_s));
    EXPECT_TRUE(lines.at(3).endsWith(u" [ERROR] xtream:get_live_streams: HTTP 503 from the panel"_s));
    // The error was logged with one text, which serves both as its message and as its cause, here
    // indented by two spaces.
    EXPECT_EQ(lines.at(4), u"  cause: HTTP 503 from the panel"_s);

    // One entry copies its own text form, the newest first in the list.
    model.copyEntry(0);
    // The log keeps its entries oldest first, so its last entry is the model's row 0.
    EXPECT_EQ(clipboardText(), log().entries().last().toText());
    EXPECT_EQ(model.data(model.index(0), DiagnosticsModel::LevelRole).value<DiagnosticsModel::Level>(),
              DiagnosticsModel::Level::Error);
}

TEST_F(DiagnosticsTest, NewEntriesComeFirstAndThe501stPushesTheOldestOut)
{
    DiagnosticsModel model;
    // The loop includes the upper bound and so logs one entry more than fits: "entry 0" to "entry
    // 500" are 501, and "entry 0" drops out.
    for (int i = 0; i <= Logger::capacity; ++i)
        log().debug(u"test"_s, u"entry %1"_s.arg(i));
    // The model was made before the entries, so it catches up in the event loop.
    ASSERT_TRUE(spinUntil([&] { return model.count() == Logger::capacity; }));
    EXPECT_EQ(model.data(model.index(0), DiagnosticsModel::MessageRole).toString(), u"entry 500"_s);
    EXPECT_EQ(model.data(model.index(Logger::capacity - 1), DiagnosticsModel::MessageRole).toString(), u"entry 1"_s);

    model.copyAll();
    const QStringList lines = clipboardText().split(u'\n');
    // Each debug entry takes one line, after the title and the empty line: 502 in all.
    ASSERT_EQ(lines.size(), 2 + Logger::capacity);
    EXPECT_TRUE(lines.at(2).endsWith(u"test: entry 1"_s));
    EXPECT_TRUE(lines.last().endsWith(u"test: entry 500"_s));
}

namespace {

class DiagnosticsQmlTest : public ShellTest
{
protected:
    // The Loader holds the screen back until Texts.code has a value; the binding that reads it is
    // also what brings Texts into being.
    void showDiagnostics()
    {
        // The program's frame makes Texts before any page; a screen's qsTrId() needs it made.
        show("Item { id: host; property Session session\n property string language: Texts.code\n"
             " Loader { anchors.fill: parent; active: host.language.length > 0\n"
             " sourceComponent: DiagnosticsScreen {} } }",
             {800, 600});
    }
};

} // namespace

TEST_F(DiagnosticsQmlTest, TheListFollowsTheLogWhileOpen)
{
    showDiagnostics();
    ASSERT_TRUE(waitFor(u"diagnosticsEmpty"_s));
    EXPECT_EQ(textOf(u"diagnosticsEmpty"_s), u"Nothing logged yet."_s);
    click(u"copyAllButton"_s);
    EXPECT_EQ(clipboardText(), title + u"\n"_s);
    EXPECT_EQ(ShortMessages::of(find(u"diagnosticsScreen"_s))->last(), u"Diagnostics copied to the clipboard."_s);

    log().info(u"session"_s, u"phase Ready"_s);
    log().warn(u"player"_s, u"stalled for 5 s"_s);
    // Rows count from the newest, so row 1 exists only once both entries have arrived. It is the
    // older of the two, "phase Ready".
    ASSERT_TRUE(waitFor(u"logEntry_1"_s));
    EXPECT_FALSE(shows(u"diagnosticsEmpty"_s));
    QQuickItem* newest = find(u"logEntry_0"_s);
    // Searched below the row's own item, as every row has children with these names.
    EXPECT_EQ(QuickItems::find(*view, u"entryMessage"_s, newest)->property("text").toString(), u"stalled for 5 s"_s);
    EXPECT_TRUE(QuickItems::find(*view, u"entrySubtitle"_s, newest)->property("text").toString().endsWith(u" · player"_s));
    EXPECT_EQ(QuickItems::find(*view, u"levelIcon"_s, newest)->property("name").toString(), u"warning"_s);

    click(u"logEntry_1"_s);
    // Clicking a row copies that entry alone; row 1 of two is the log's first.
    EXPECT_EQ(clipboardText(), log().entries().first().toText());

    click(u"clearLogButton"_s);
    EXPECT_TRUE(waitFor(u"diagnosticsEmpty"_s));
    // The button empties the log itself and not only the list on the screen.
    EXPECT_TRUE(log().entries().isEmpty());
}
