#include "support/taskrunner.h"
#include "ui/navigator.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

// A caller awaiting a page hears how it closed; a page still open when the navigator goes answers
// empty, later, from the event loop (so no caller is left waiting and none runs inside teardown).
TEST(NavigatorTest, ACallerHearsTheResultOrAnEmptyAnswerWhenTheNavigatorGoes)
{
    QQmlEngine engine;
    QQmlComponent page(&engine);
    page.setData("import QtQuick\nItem {}", QUrl(u"qrc:/test/Page.qml"_s));
    std::unique_ptr<Navigator> navigator(Navigator::create(&engine, nullptr));
    navigator->registerPage(Navigator::Page::Player, &page);

    std::optional<QVariant> answer;
    auto await = [&]() -> QCoro::Task<void> { answer = co_await navigator->show(Navigator::Page::Player, {}); };
    auto first = await();
    EXPECT_EQ(navigator->depth(), 1);
    navigator->close(7);
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->toInt(), 7);
    EXPECT_EQ(navigator->depth(), 0);

    answer.reset();
    auto second = await();
    navigator.reset();
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->isValid());
}
