/*
 * Drives the QML widgets in a real window: a test loads a snippet, finds items by objectName,
 * sends keys, clicks or property changes, and reads back properties or the counters that the
 * snippet's own handlers keep. load() has to come first, since it builds the view and root that
 * the other helpers use, and a second call replaces both. The debounce tests wait for a timer
 * inside the snippet instead of a fixed sleep. The Placeholder tests at the end call plain C++
 * functions and need no view.
 */
#include "core/failure.h"
#include "support/taskrunner.h"
#include "ui/placeholder.h"
#include "widgettest.h"

#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// A static QML plugin is linked in only when something refers to it. Without this line the import
// of Ondril.Ui, which load() puts before each snippet, would not resolve.
Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)

using namespace Qt::StringLiterals;

TEST_F(WidgetTest, HeldEnterActivatesAFocusedItemRepeatedlyAndOtherKeysDoNot)
{
    load(R"(Item {
        property int activations: 0
        FocusableItem { objectName: "tile"; width: 100; height: 100; focus: true; onActivated: parent.activations++ }
    })");
    // `focus: true` only picks the item within its focus scope; active focus is what makes key
    // events reach it.
    find(u"tile"_s)->forceActiveFocus();
    sendKey(Qt::Key_Return, false);
    // Each call sends a press and a release, both marked as auto-repeat, and must add exactly one
    // activation.
    for (int i = 0; i < 4; ++i)
        sendKey(Qt::Key_Return, true);
    sendKey(Qt::Key_Space, false);
    sendKey(Qt::Key_Select, false);
    sendKey(Qt::Key_A, false);
    // One Return, four repeats, Space and Select make 7; A adds nothing.
    EXPECT_EQ(root->property("activations").toInt(), 7);
}

// A search field beside a QML timer of the field's delay. Started after the last key, the witness
// runs out no earlier than the field's own debounce timer on the same animation clock, so once it
// has fired any search still pending has been reported, however slow the machine.
constexpr char searchWithWitness[] = R"(Item {
    property var searches: []
    SearchField { id: field; objectName: "search"; width: 300; delay: 220; focus: true
                  onSearch: (text) => parent.searches = parent.searches.concat([text]) }
    Timer { objectName: "witness"; interval: field.delay }
})";

TEST_F(WidgetTest, SearchFieldReportsOnceAfterTypingPausesAndClearsAtOnce)
{
    load(searchWithWitness);
    find(u"search"_s)->forceActiveFocus();
    // The signal is declared in QML and has no C++ member to point to, so the spy takes its
    // signature as text.
    QSignalSpy reported(find(u"search"_s), SIGNAL(search(QString)));
    for (char c : {'a', 'b', 'c'})
        QTest::keyClick(view.get(), c);
    // Three quick keys must give one search with the whole text, not "a", "ab" and "abc"; right
    // after typing there is none yet.
    EXPECT_TRUE(root->property("searches").toStringList().isEmpty());
    ASSERT_TRUE(reported.wait(waitCeilingMs));
    EXPECT_EQ(root->property("searches").toStringList(), QStringList{u"abc"_s});

    // Leaves a search for "abcd" pending, which the clear button then has to cancel.
    QTest::keyClick(view.get(), 'd');
    QObject* witness = root->findChild<QObject*>(u"witness"_s);
    ASSERT_TRUE(witness);
    QMetaObject::invokeMethod(witness, "start");
    QQuickItem* clear = find(u"searchClear"_s);
    ASSERT_TRUE(clear && clear->isVisible());
    // Emits the button's signal directly. The handlers run within the call, so the empty search
    // can be read on the next line without waiting.
    QMetaObject::invokeMethod(clear, "clicked");
    EXPECT_EQ(root->property("searches").toStringList(), (QStringList{u"abc"_s, QString()}));
    // The pending search was cancelled: by the time its delay has run out nothing more came.
    QSignalSpy ranOut(witness, SIGNAL(triggered()));
    ASSERT_TRUE(ranOut.wait(waitCeilingMs));
    // Still "abc" and the empty string; a third entry would be the cancelled "abcd".
    EXPECT_EQ(root->property("searches").toStringList().size(), 2);
}

TEST_F(WidgetTest, SearchFieldHiddenBeforeTheDelayReportsNothing)
{
    load(searchWithWitness);
    find(u"search"_s)->forceActiveFocus();
    QTest::keyClick(view.get(), 'a');
    QObject* witness = root->findChild<QObject*>(u"witness"_s);
    ASSERT_TRUE(witness);
    QMetaObject::invokeMethod(witness, "start");
    // The search for "a" is still pending here, and hiding the field has to drop it.
    find(u"search"_s)->setVisible(false);
    // By the time the delay has run out nothing came.
    QSignalSpy ranOut(witness, SIGNAL(triggered()));
    // The witness does not repeat, so it fires once; the spy must be attached before the event
    // loop gets a chance to run it.
    ASSERT_TRUE(ranOut.wait(waitCeilingMs));
    EXPECT_TRUE(root->property("searches").toStringList().isEmpty());
}

TEST_F(WidgetTest, FailureViewShowsTheKindsIconAndTitleAndTryAgainOnlyWhenRetryable)
{
    struct Case
    {
        FailureKind kind;
        QString icon;
        QString title;
        bool retry;
    };
    // Sign-in, storage and not-found failures offer no retry. Three kinds share the icon
    // error_outline and are told apart by their title alone.
    const Case cases[] = {
        {FailureKind::network, u"wifi_off"_s, u"No connection"_s, true},
        {FailureKind::timeout, u"hourglass_disabled"_s, u"The server is slow to answer"_s, true},
        {FailureKind::auth, u"lock"_s, u"Sign-in was refused"_s, false},
        {FailureKind::badResponse, u"error_outline"_s, u"Unexpected response"_s, true},
        {FailureKind::server, u"error_outline"_s, u"The server had a problem"_s, true},
        {FailureKind::playback, u"videocam_off"_s, u"Playback stopped"_s, true},
        {FailureKind::storage, u"sd_card_alert"_s, u"Local storage problem"_s, false},
        {FailureKind::notFound, u"search_off"_s, u"Not found"_s, false},
        {FailureKind::unknown, u"error_outline"_s, u"Something went wrong"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // A new view for each kind, so nothing set for the previous failure can show through.
        load(R"(FailureView { width: 400; height: 300 })");
        const Failure failure(c.kind, u"message"_s);
        root->setProperty("failure", QVariant::fromValue(failure));
        EXPECT_EQ(valueOf(u"failureIcon"_s, "text").toString(), c.icon);
        EXPECT_EQ(valueOf(u"failureTitle"_s, "text").toString(), c.title);
        EXPECT_EQ(valueOf(u"failureBody"_s, "text").toString(), u"message"_s);
        EXPECT_EQ(shows(u"retryButton"_s), c.retry);
        // The snippet does not set hasSecondary, so the second button stays hidden whatever the
        // kind.
        EXPECT_FALSE(shows(u"secondaryButton"_s));
    }
}

TEST_F(WidgetTest, FailureViewActionsAndCompactForm)
{
    load(R"(FailureView {
        width: 400; height: 300; hasSecondary: true
        property int retries: 0
        property int secondaries: 0
        onRetry: retries++
        onSecondary: secondaries++
    })");
    // No secondaryLabel is set yet, so the button falls back to "Back"; setting one later replaces
    // the text in place.
    root->setProperty("failure", QVariant::fromValue(Failure(FailureKind::network, u"down"_s)));
    EXPECT_EQ(valueOf(u"secondaryButton"_s, "text").toString(), u"Back"_s);
    EXPECT_EQ(valueOf(u"retryButton"_s, "text").toString(), u"Try again"_s);
    EXPECT_EQ(valueOf(u"retryButton"_s, "iconName").toString(), u"refresh"_s);
    QMetaObject::invokeMethod(find(u"retryButton"_s), "clicked");
    QMetaObject::invokeMethod(find(u"secondaryButton"_s), "clicked");
    EXPECT_EQ(root->property("retries").toInt(), 1);
    EXPECT_EQ(root->property("secondaries").toInt(), 1);
    root->setProperty("secondaryLabel", u"Playlists"_s);
    EXPECT_EQ(valueOf(u"secondaryButton"_s, "text").toString(), u"Playlists"_s);

    // The normal sizes are read first, so the change to compact is seen on a live view: the icon
    // goes from 48 to 32 and the margin from 32 to 16.
    EXPECT_EQ(valueOf(u"failureIcon"_s, "size").toInt(), 48);
    EXPECT_EQ(root->property("margin").toInt(), 32);
    root->setProperty("compact", true);
    EXPECT_EQ(valueOf(u"failureIcon"_s, "size").toInt(), 32);
    EXPECT_EQ(root->property("margin").toInt(), 16);
    EXPECT_LT(valueOf(u"failureTitle"_s, "font").value<QFont>().pixelSize(), 20);
    // Never wider than 420 however wide the view.
    root->setWidth(1000);
    EXPECT_LE(find(u"failureTitle"_s)->width(), 420);
}

TEST_F(WidgetTest, EmptyViewShowsItsButtonOnlyWithALabelAndTheButtonRunsTheAction)
{
    load(R"(EmptyView {
        width: 400; height: 300
        message: "No playlists yet"
        property int actions: 0
        onAction: actions++
    })");
    EXPECT_EQ(valueOf(u"emptyMessage"_s, "text").toString(), u"No playlists yet"_s);
    // The label alone decides: a connected onAction handler is not enough to show the button.
    EXPECT_FALSE(shows(u"emptyAction"_s));
    root->setProperty("actionLabel", u"Add one"_s);
    ASSERT_TRUE(shows(u"emptyAction"_s));
    QQuickItem* button = find(u"emptyAction"_s);
    // mouseClick expects window coordinates, so the button's centre is mapped to the scene. Unlike
    // invoking `clicked`, this click must hit the button where it is drawn.
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_EQ(root->property("actions").toInt(), 1);
    EXPECT_GE(button->height(), 48);
}

TEST_F(WidgetTest, ArtworkWithoutAnAddressShowsThePlaceholderAndRequestsNothing)
{
    // A title of spaces yields no initials, so the icon has to stand in for both picture and
    // letters.
    load(R"(Artwork { width: 120; height: 180; title: "   " })");
    EXPECT_EQ(find(u"artworkImage"_s)->property("source").toUrl(), QUrl());
    EXPECT_EQ(find(u"artworkImage"_s)->property("status").toInt(), 0) << "Image.Null: nothing loaded";
    EXPECT_TRUE(find(u"artworkIcon"_s)->isVisible());
    EXPECT_FALSE(find(u"artworkInitials"_s)->isVisible());
}

TEST(Placeholder, Initials)
{
    struct Case
    {
        QString title;
        QString expected;
    };
    // Two words give the first letter of each, a single word its first two. Letters are counted as
    // the reader sees them: an e with a combining accent, or an emoji made of two UTF-16 units, is
    // one letter and must not be split.
    const Case cases[] = {
        {u"breaking bad"_s, u"BB"_s},
        {u"fox"_s, u"FO"_s},
        {u"x"_s, u"X"_s},
        {u"   "_s, QString()},
        {u"  the   wire  "_s, u"TW"_s},
        {u"e\u0301cole"_s, u"E\u0301C"_s},
        {u"\U0001F600 smile"_s, u"\U0001F600S"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Placeholder::initials(c.title), c.expected) << c.title.toStdString();
}

TEST(Placeholder, TintIsAFixedFunctionOfTheTitle)
{
    // h = 7, then h = (h * 31 + unit) & 0xFFFFFF: "A" gives 7 * 31 + 65 = 282, so the hue is 282.
    const QColor a = Placeholder::tint(u"A"_s, Qt::black);
    EXPECT_EQ(a.hslHue(), 282);
    EXPECT_NEAR(a.hslSaturationF(), 0.28, 0.01);
    EXPECT_NEAR(a.lightnessF(), 0.24, 0.01);
    EXPECT_EQ(Placeholder::tint(u"Breaking Bad"_s, Qt::black),
              Placeholder::tint(u"Breaking Bad"_s, Qt::black));
    // The last letters, d (100) and t (116), enter h without being multiplied, so h differs by 16
    // and the tints must differ too.
    EXPECT_NE(Placeholder::tint(u"Breaking Bad"_s, Qt::black),
              Placeholder::tint(u"Breaking Bat"_s, Qt::black));
    // An empty title gets the given fallback colour unchanged, not a tint made from the starting
    // value 7.
    EXPECT_EQ(Placeholder::tint(QString(), Qt::red), QColor(Qt::red));
    // A title of spaces still gets its own colour.
    EXPECT_NE(Placeholder::tint(u"   "_s, Qt::red), QColor(Qt::red));
}
