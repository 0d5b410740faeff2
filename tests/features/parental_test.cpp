/*
 * Checks how the parental PIN guards the app: what counts as a valid new PIN, when the current one
 * is asked for, and which locks and switches depend on it. Questions run as coroutines that wait
 * on a DialogRequest. Tests of the logic answer such a request through a ScriptedDialog, while the
 * dialog tests show the QML and type into it. Most results are read back from the session, which
 * gives access to the settings, the user data and the unlocked state. Apart from the plain PIN
 * rules, a test must connect the session first.
 */
#include "core/zone.h"
#include "data/repo/userdatarepository.h"
#include "features/parental/askparentalpin.h"
#include "features/parental/lockedcategoriesmodel.h"
#include "features/parental/parentalmodel.h"
#include "features/parental/pinrules.h"
#include "shelltest.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)

namespace {

// The order of the members matters. They are destroyed in reverse, so the model goes first, then
// the scripted dialogs, and last the requests that both were given.
class ParentalTest : public ShellTest
{
protected:
    // A ParentalModel whose two dialogs answer from scripts.
    void makeModel()
    {
        // Needs a connected session. The dialogs begin with no scripted answers, which acts as
        // cancelling, so a test sets its answers after this call.
        pin = std::make_unique<ScriptedDialog>(pinRequest);
        newPin = std::make_unique<ScriptedDialog>(newPinRequest);
        model.setSession(session.get());
        // The model gets pointers to the requests, which stay owned by the fixture.
        model.setProperty("pinDialog", QVariant::fromValue(&pinRequest));
        model.setProperty("newPinDialog", QVariant::fromValue(&newPinRequest));
    }

    DialogRequest pinRequest;
    DialogRequest newPinRequest;
    std::unique_ptr<ScriptedDialog> pin;
    std::unique_ptr<ScriptedDialog> newPin;
    ParentalModel model;
};

} // namespace

// Errors come back as keys, and an empty string means that the pair is accepted. "12a4" has a
// valid length, so it is refused for its letter alone. "0000" is accepted because a PIN is text,
// not a number, and zeros count as digits.
TEST(PinRulesTest, NewPinsNeedFourToEightDigitsTypedTwice)
{
    struct Case
    {
        const char* name;
        QString pin;
        QString repeat;
        QString error;
    };
    const QList<Case> cases{
        {"three digits", u"123"_s, u"123"_s, u"parental.pinFormat"_s},
        {"letters", u"12a4"_s, u"12a4"_s, u"parental.pinFormat"_s},
        {"eight digits, other repeat", u"12345678"_s, u"12345679"_s, u"parental.pinMismatch"_s},
        {"four digits twice", u"0000"_s, u"0000"_s, QString()},
        {"eight digits twice", u"12345678"_s, u"12345678"_s, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinRules::newPinError(c.pin, c.repeat), c.error) << c.name;
}

// Follows five questions and counts the openings. Without a PIN the answer is yes and no dialog
// opens. With one set, an unanswered dialog gives no (first opening), a null request gives no
// without a dialog, and a confirmed one gives yes (second opening) and unlocks the session. The
// last question is then answered yes without asking, so the count stays at 2.
TEST_F(ParentalTest, AskParentalPinAsksOnlyWhenAPinIsSetAndStillLocked)
{
    connect();
    DialogRequest request;
    ScriptedDialog dialog(request);
    EXPECT_TRUE(runTask(askParentalPin(session.get(), &request)));
    EXPECT_EQ(dialog.openings, 0);

    runTask(session->updateSettings(withPin(u"2468"_s, false)));
    EXPECT_FALSE(runTask(askParentalPin(session.get(), &request)));
    EXPECT_FALSE(runTask(askParentalPin(session.get(), nullptr)));
    dialog.answers = {true};
    EXPECT_TRUE(runTask(askParentalPin(session.get(), &request)));
    EXPECT_TRUE(session->isParentalUnlocked());
    EXPECT_TRUE(runTask(askParentalPin(session.get(), &request)));
    EXPECT_EQ(dialog.openings, 2);
}

TEST_F(ParentalTest, ThePinDialogConfirmsOnlyTheRightPinAndTakesAtMostEightDigits)
{
    connect(false, withPin(u"2468"_s, false));
    // The host item takes the session as a property and passes it on to the dialog.
    show("Item { id: host; property Session session\n PinDialog { session: host.session } }");
    auto* dialog = root->findChild<QObject*>(u"pinDialog"_s);
    ASSERT_TRUE(dialog);
    auto* request = dialog->property("request").value<DialogRequest*>();
    ASSERT_TRUE(request);

    std::optional<bool> answer;
    // The lambda is a coroutine, and its captures live in the lambda object, not in the coroutine
    // itself, so the object is named to outlive the wait. While the question is open answer stays
    // empty, which tells a wrong PIN apart from a refusal.
    auto asking = [&]() -> QCoro::Task<void> {
        auto a = askParentalPin(session.get(), request);
        answer = co_await std::move(a);
    };
    // Detached because the test itself has to type the answer. Waiting for the result here would
    // keep it from ever getting that far.
    runDetached(asking());
    ASSERT_TRUE(waitFor(u"pinField"_s));
    // Being visible is not enough: keys sent before the field has focus would not reach it.
    ASSERT_TRUE(spinUntil([&] { return find(u"pinField"_s)->hasActiveFocus(); }));

    // The two letters are refused and the ninth digit is dropped, which leaves eight.
    type(u"12ab3456789"_s);
    EXPECT_EQ(textOf(u"pinField"_s), u"12345678"_s);
    // A wrong PIN shows the error and empties the field but keeps the question open for another
    // try.
    key(Qt::Key_Return);
    EXPECT_TRUE(waitFor(u"pinError"_s));
    EXPECT_EQ(textOf(u"pinField"_s), QString());
    EXPECT_FALSE(answer);

    // One key is enough to clear the error. The other three digits then complete 2468 in the
    // emptied field.
    type(u"2"_s);
    EXPECT_FALSE(shows(u"pinError"_s));
    type(u"468"_s);
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_TRUE(session->isParentalUnlocked());
}

TEST_F(ParentalTest, EscapeOnThePinDialogAnswersNo)
{
    connect(false, withPin(u"2468"_s, false));
    show("Item { id: host; property Session session\n PinDialog { session: host.session } }");
    auto* request = root->findChild<QObject*>(u"pinDialog"_s)->property("request").value<DialogRequest*>();
    std::optional<bool> answer;
    auto asking = [&]() -> QCoro::Task<void> {
        auto a = askParentalPin(session.get(), request);
        answer = co_await std::move(a);
    };
    runDetached(asking());
    ASSERT_TRUE(waitFor(u"pinField"_s));
    ASSERT_TRUE(spinUntil([&] { return find(u"pinField"_s)->hasActiveFocus(); }));
    key(Qt::Key_Escape);
    // Escape must end the question with a definite false; otherwise the caller would wait on it
    // for good.
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
}

TEST_F(ParentalTest, TheNewPinDialogNamesWhatIsWrongUntilTheNextKey)
{
    connect();
    // Unlike the PIN dialog, this one is given no session. Its answer is the PIN itself instead of
    // a yes, as the last check shows.
    show("Item { property Session session\n NewPinDialog {} }");
    auto* request = root->findChild<QObject*>(u"newPinDialog"_s)->property("request").value<DialogRequest*>();
    std::optional<QVariant> answer;
    auto asking = [&]() -> QCoro::Task<void> {
        auto a = request->run();
        answer = co_await std::move(a);
    };
    runDetached(asking());
    ASSERT_TRUE(waitFor(u"newPinField"_s));
    ASSERT_TRUE(spinUntil([&] { return find(u"newPinField"_s)->hasActiveFocus(); }));

    // The repeat field is still empty here, yet the error named is the one about the format, so
    // that rule is reported ahead of the mismatch.
    type(u"123"_s);
    click(u"newPinSave"_s);
    EXPECT_TRUE(waitFor(u"newPinError"_s));
    EXPECT_EQ(textOf(u"newPinError"_s), u"Use 4 to 8 digits"_s);
    find(u"newPinField"_s)->forceActiveFocus();
    // Typed after the 123 already there, so the field now holds 12345678. The repeat entered next
    // differs from it in the last digit alone.
    type(u"45678"_s);
    EXPECT_FALSE(shows(u"newPinError"_s));
    find(u"repeatPinField"_s)->forceActiveFocus();
    type(u"12345679"_s);
    click(u"newPinSave"_s);
    EXPECT_EQ(textOf(u"newPinError"_s), u"The two entries do not match"_s);
    // Replaces the whole text, where typing would add to the wrong entry.
    find(u"repeatPinField"_s)->setProperty("text", u"12345678"_s);
    click(u"newPinSave"_s);
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, QVariant(u"12345678"_s));
}

TEST_F(ParentalTest, ChangingThePinAsksForTheOldOneFirst)
{
    connect(false, withPin(u"2468"_s, false));
    makeModel();
    // The new PIN is ready from the start, so newPin staying closed in the first round can only
    // come from the old PIN not being confirmed.
    newPin->answers = {u"1357"_s};

    runTask(model.setPinAsync());
    EXPECT_EQ(pin->openings, 1);
    EXPECT_EQ(newPin->openings, 0);
    EXPECT_TRUE(session->settings().parental.pin->matches(u"2468"_s));

    // This true stands for a correctly entered old PIN. It unlocks the session, which must still
    // be unlocked after the PIN has changed.
    pin->answers = {true};
    runTask(model.setPinAsync());
    EXPECT_EQ(newPin->openings, 1);
    EXPECT_TRUE(session->settings().parental.pin->matches(u"1357"_s));
    EXPECT_TRUE(session->isParentalUnlocked());
}

TEST_F(ParentalTest, SettingTheFirstPinAsksNothingAndKeepsTheSwitches)
{
    AppSettings settings;
    // A switch can be on in the settings while no PIN is set. Choosing the first PIN must leave it
    // on.
    settings.parental.lockSettings = true;
    connect(false, settings);
    makeModel();
    newPin->answers = {u"0000"_s};
    runTask(model.setPinAsync());
    EXPECT_EQ(pin->openings, 0);
    ASSERT_TRUE(model.hasPin());
    EXPECT_TRUE(session->settings().parental.pin->matches(u"0000"_s));
    EXPECT_TRUE(model.lockSettings());
}

TEST_F(ParentalTest, RemovingThePinTurnsTheSwitchesOffAndUnlocksEveryCategory)
{
    AppSettings settings = withPin(u"2468"_s, true);
    settings.parental.lockFlagged = true;
    connect(false, settings);
    // Category locks are kept in the user data, while the PIN and the switches are in the
    // settings. Removal has to clear both places, hence the two checks at the end: default
    // ParentalControls and a locked count of 0.
    session->userData().setCategoryLocked(MediaKind::live, u"1"_s, true);
    session->userData().setCategoryLocked(MediaKind::series, u"4"_s, true);
    makeModel();
    EXPECT_EQ(model.lockedCount(), 2);

    // No answer is scripted yet, so this attempt is cancelled and must leave the PIN in place.
    runTask(model.removePinAsync());
    EXPECT_TRUE(model.hasPin()) << "cancelled";

    pin->answers = {true};
    runTask(model.removePinAsync());
    EXPECT_EQ(session->settings().parental, ParentalControls{});
    EXPECT_EQ(model.lockedCount(), 0);
}

TEST_F(ParentalTest, WithoutAPinTheSwitchesAndTheCategoryListAreOff)
{
    connect();
    show("ParentalScreen {}");
    ASSERT_TRUE(waitFor(u"needsPinNote"_s));
    for (const QString& name : {u"lockedCategoriesTile"_s, u"lockFlaggedTile"_s, u"lockSettingsTile"_s})
        EXPECT_FALSE(find(name)->isEnabled()) << name.toStdString();
    EXPECT_FALSE(shows(u"removePinTile"_s));
    EXPECT_EQ(find(u"setPinTile"_s)->property("text").toString(), u"Set a PIN"_s);

    // The screen is not shown again, so it has to follow the changed settings by itself, both in
    // what is enabled and in the text of the PIN tile.
    runTask(session->updateSettings(withPin(u"2468"_s, false)));
    EXPECT_FALSE(shows(u"needsPinNote"_s));
    EXPECT_TRUE(find(u"lockSettingsTile"_s)->isEnabled());
    EXPECT_EQ(find(u"setPinTile"_s)->property("text").toString(), u"Change PIN"_s);
}

TEST_F(ParentalTest, ASearchKeepsMatchingCategoriesUnderTheirKindsHeading)
{
    connect();
    LockedCategoriesModel categories;
    categories.setSession(session.get());
    runTask(categories.loadAsync());
    ASSERT_GT(categories.rowCount(), 3);
    // The model is one flat list in which heading rows stand among the categories. A heading has
    // its text in KindRole and a category in NameRole, so the flag in each pair says which role
    // was read. Reading is repeated on each call because a query changes the rows.
    const auto rows = [&] {
        QList<std::pair<bool, QString>> out;
        for (int row = 0; row < categories.rowCount(); ++row) {
            const QModelIndex index = categories.index(row);
            const bool heading = categories.data(index, LockedCategoriesModel::HeadingRole).toBool();
            out.append({heading, categories.data(index, heading ? LockedCategoriesModel::KindRole
                                                                : LockedCategoriesModel::NameRole).toString()});
        }
        return out;
    };
    EXPECT_EQ(rows().first(), std::pair(true, u"live"_s));

    // Only the films and series lists have the panel's "Adult 18+ | VOD" category.
    categories.setQuery(u"  vod "_s);
    // The query is trimmed and matched ignoring case, so "  vod " finds "VOD". A kind without a
    // match loses its heading too, which is why live is absent from the expected headings.
    QStringList headings;
    for (const auto& [heading, text] : rows()) {
        if (heading)
            headings << text;
        else
            EXPECT_TRUE(text.toLower().contains(u"vod"_s)) << text.toStdString();
    }
    EXPECT_EQ(headings, (QStringList{u"movie"_s, u"series"_s}));
    categories.setQuery(QString());

    // Ticking locks the category for the active viewer.
    const int row = 1;
    // Row 0 is the live heading, so row 1 is the first live category. This holds only because the
    // query was cleared above; under the search, row 1 would belong to the films.
    const QString id = categories.data(categories.index(row), LockedCategoriesModel::CategoryIdRole).toString();
    categories.setLocked(row, true);
    EXPECT_TRUE(session->userData().isCategoryLocked(MediaKind::live, id));
    EXPECT_TRUE(categories.data(categories.index(row), LockedCategoriesModel::LockedRole).toBool());
}
