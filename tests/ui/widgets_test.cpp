#include "core/failure.h"
#include "support/taskrunner.h"
#include "ui/placeholder.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)

using namespace Qt::StringLiterals;

namespace {

// A widget or two in an offscreen view, with the counters the test reads.
class WidgetTest : public ::testing::Test
{
protected:
    void load(const QByteArray& qml)
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(u"qrc:/"_s);
        QQmlComponent component(view->engine());
        component.setData("import QtQuick\nimport Ondril.Ui\n" + qml, QUrl(u"qrc:/test/Widget.qml"_s));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root = qobject_cast<QQuickItem*>(component.create());
        ASSERT_TRUE(root);
        view->setContent(QUrl(), nullptr, root);
        view->resize(400, 300);
        view->show();
    }

    QQuickItem* find(const QString& name) const { return root->findChild<QQuickItem*>(name); }

    void sendKey(Qt::Key key, bool autoRepeat)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(view.get(), &press);
    }

    std::unique_ptr<QQuickView> view;
    QQuickItem* root = nullptr;
};

} // namespace

TEST_F(WidgetTest, HeldEnterActivatesAFocusedItemRepeatedlyAndOtherKeysDoNot)
{
    load(R"(Item {
        property int activations: 0
        FocusableItem { objectName: "tile"; width: 100; height: 100; focus: true; onActivated: parent.activations++ }
    })");
    find(u"tile"_s)->forceActiveFocus();
    sendKey(Qt::Key_Return, false);
    for (int i = 0; i < 4; ++i)
        sendKey(Qt::Key_Return, true);
    sendKey(Qt::Key_Space, false);
    sendKey(Qt::Key_Select, false);
    sendKey(Qt::Key_A, false);
    EXPECT_EQ(root->property("activations").toInt(), 7);
}

TEST_F(WidgetTest, SearchFieldReportsOnceAfterTypingPausesAndClearsAtOnce)
{
    load(R"(Item {
        property var searches: []
        SearchField { objectName: "search"; width: 300; delay: 220; focus: true
                      onSearch: (text) => parent.searches = parent.searches.concat([text]) }
    })");
    find(u"search"_s)->forceActiveFocus();
    for (char c : {'a', 'b', 'c'}) {
        QTest::keyClick(view.get(), c);
        QTest::qWait(50);
    }
    EXPECT_TRUE(root->property("searches").toStringList().isEmpty());
    QTest::qWait(400);
    EXPECT_EQ(root->property("searches").toStringList(), QStringList{u"abc"_s});

    QTest::keyClick(view.get(), 'd');
    QQuickItem* clear = find(u"searchClear"_s);
    ASSERT_TRUE(clear && clear->isVisible());
    QMetaObject::invokeMethod(clear, "clicked");
    EXPECT_EQ(root->property("searches").toStringList(), (QStringList{u"abc"_s, QString()}));
    QTest::qWait(400);
    EXPECT_EQ(root->property("searches").toStringList().size(), 2) << "the pending search was cancelled";
}

TEST_F(WidgetTest, FailureViewOffersTryAgainOnlyWhenRetryable)
{
    struct Case
    {
        const char* name;
        FailureKind kind;
        bool retry;
    };
    const Case cases[] = {{"network", FailureKind::network, true}, {"auth", FailureKind::auth, false}};
    for (const Case& c : cases) {
        load(R"(FailureView { width: 400; height: 300 })");
        root->setProperty("failure", QVariant::fromValue(Failure(c.kind, u"message"_s)));
        EXPECT_EQ(find(u"retryButton"_s)->isVisible(), c.retry) << c.name;
        EXPECT_FALSE(find(u"secondaryButton"_s)->isVisible()) << c.name;
        EXPECT_EQ(find(u"failureBody"_s)->property("text").toString(), u"message"_s) << c.name;
    }
}

TEST_F(WidgetTest, ArtworkWithoutAnAddressShowsThePlaceholderAndRequestsNothing)
{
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
    EXPECT_EQ(Placeholder::tint(u"Breaking Bad"_s, Qt::black), Placeholder::tint(u"Breaking Bad"_s, Qt::black));
    EXPECT_NE(Placeholder::tint(u"Breaking Bad"_s, Qt::black), Placeholder::tint(u"Breaking Bat"_s, Qt::black));
    EXPECT_EQ(Placeholder::tint(QString(), Qt::red), QColor(Qt::red));
    // A title of spaces still gets its own colour.
    EXPECT_NE(Placeholder::tint(u"   "_s, Qt::red), QColor(Qt::red));
}
