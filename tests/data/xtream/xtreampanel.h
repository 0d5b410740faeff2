#pragma once

#include "data/xtream/xtreamclient.h"
#include "support/panel/fakepanel.h"
#include "support/qtprinters.h"
#include "support/taskrunner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A fake panel and a client signed in to it with the panel's first account. Retries pause briefly
// unless a test asks for the real pauses.
class XtreamPanelTest : public ::testing::Test
{
protected:
    void startPanel(QJsonObject scenario = {})
    {
        panel = FakePanel::start({.scenario = std::move(scenario)});
        ASSERT_TRUE(panel);
    }

    Profile profileFor(const QUrl& baseUrl, const QString& username, const QString& password) const
    {
        Profile profile;
        profile.id = u"p1"_s;
        profile.name = u"Panel"_s;
        profile.kind = PlaylistKind::xtream;
        profile.baseUrl = baseUrl;
        profile.username = username;
        profile.password = password;
        return profile;
    }

    XtreamClient& makeClient(XtreamTiming timing = quickTiming())
    {
        client = std::make_unique<XtreamClient>(profileFor(panel->baseUrl(), panel->username(), panel->password()),
                                                timing);
        return *client;
    }

    static XtreamTiming quickTiming()
    {
        XtreamTiming timing;
        timing.retryBase = 20ms;
        return timing;
    }

    // Keeps the body but answers the failure's message and key as one text for table tests.
    static QString describe(const Failure& failure)
    {
        return failureKindName(failure.kind()) + u" | "_s + failure.message() + u" | "_s +
               failure.messageKey().value_or(u"-"_s);
    }

    std::unique_ptr<FakePanel> panel;
    std::unique_ptr<XtreamClient> client;
};
