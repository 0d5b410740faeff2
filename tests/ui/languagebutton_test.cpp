/*
 * Runs the language button with a session whose files lie in a temporary folder, and checks that
 * choosing a language reaches the settings and the button's text, that the system row clears it
 * and that Escape changes nothing. The session is started first, then the button is loaded and
 * given the session as a property. openDialog() waits for an earlier list to leave and for the new
 * one to finish entering, so that a test's next click meets an open list.
 */
#include "data/secrets/passwordvault.h"
#include "state/session.h"
#include "support/taskrunner.h"
#include "widgettest.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class LanguageButtonTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        // Store and key file both go in this test's own folder, so it begins with no saved choice.
        session = std::make_unique<Session>(SessionOptions{
            dir.filePath(u"store"_s),
            std::make_shared<PasswordVault>(UserKey::Location{dir.filePath(u"key"_s), false})});
        runTask(session->start());
        load(R"(Item { LanguageButton { objectName: "languageButton" } })", {480, 720});
        find(u"languageButton"_s)->setProperty("session", QVariant::fromValue(session.get()));
    }
    void TearDown() override { session->dispose(); }

    void openDialog()
    {
        // A closing list takes its time to leave.
        ASSERT_TRUE(spinUntil([&] { return !dialogOpen(); }));
        click(u"languageButton"_s);
        ASSERT_TRUE(spinUntil([&] { return shows(u"language_de"_s); }));
        // Opened: its entering transition has finished.
        QObject* dialog = find(u"languageButton"_s)->findChild<QObject*>(u"languageDialog"_s);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(spinUntil([&] { return dialog->property("opened").toBool(); }));
    }
    // A closed popup's items leave the window.
    bool dialogOpen() const { return find(u"languageList"_s) != nullptr; }
    bool checked(const QString& row) const { return valueOf(row, "checkMark").toBool(); }
    // No value means that the app follows the system's language. The settings are read at each
    // call, so the tests can poll this.
    std::optional<QString> chosen() const { return session->settings().localeCode; }

    // Declared before the session, so the folder is removed only after the session has been
    // destroyed.
    QTemporaryDir dir;
    std::unique_ptr<Session> session;
};

} // namespace

TEST_F(LanguageButtonTest, ChoosingALanguageSavesItAndMatchSystemClearsIt)
{
    EXPECT_EQ(valueOf(u"languageButton"_s, "text").toString(), u"Match system"_s);
    EXPECT_EQ(valueOf(u"languageButton"_s, "iconName").toString(), u"language"_s);

    openDialog();
    EXPECT_EQ(valueOf(u"languageList"_s, "count").toInt(), 40);
    EXPECT_EQ(valueOf(u"languageSystem"_s, "subtitle").toString(), u"Language used throughout the app"_s);
    EXPECT_TRUE(checked(u"languageSystem"_s));
    EXPECT_FALSE(checked(u"language_de"_s));
    EXPECT_EQ(valueOf(u"language_de"_s, "text").toString(), u"Deutsch"_s);
    EXPECT_EQ(valueOf(u"language_de"_s, "subtitle").toString(), u"German"_s);

    click(u"language_de"_s);
    // Polled, as the choice need not be in the settings yet when click() returns.
    ASSERT_TRUE(spinUntil([&] { return chosen() == u"de"_s; }));
    EXPECT_TRUE(spinUntil([&] { return !dialogOpen(); }));
    EXPECT_EQ(valueOf(u"languageButton"_s, "text").toString(), u"Deutsch"_s);

    openDialog();
    // The tick must have moved: the row chosen has it, and the system row, ticked at first, has
    // lost it.
    EXPECT_TRUE(checked(u"language_de"_s));
    EXPECT_FALSE(checked(u"languageSystem"_s));
    EXPECT_FALSE(checked(u"language_en"_s));
    click(u"languageSystem"_s);
    ASSERT_TRUE(spinUntil([&] { return !chosen().has_value(); }));
    EXPECT_EQ(valueOf(u"languageButton"_s, "text").toString(), u"Match system"_s);
}

TEST_F(LanguageButtonTest, DismissingTheListChangesNothing)
{
    openDialog();
    sendKey(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !dialogOpen(); }));
    // Nothing was chosen before the list opened, so the starting state must still hold.
    EXPECT_FALSE(chosen().has_value());
    EXPECT_EQ(valueOf(u"languageButton"_s, "text").toString(), u"Match system"_s);
}
