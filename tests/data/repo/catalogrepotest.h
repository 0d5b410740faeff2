/*
 * Runs catalog repositories against a fake panel and a store folder that outlives each of them.
 * startPanel has to come first, because profile and launch take the address and login from the
 * panel it starts. Each launch builds a new client and repository over the same store, so a later
 * one can find the cache files of an earlier one. Tests then judge a launch by those files, by the
 * log entries and by the requests the panel has recorded.
 */
#pragma once

#include "core/log.h"
#include "data/repo/catalogrepository.h"
#include "data/xtream/xtreamclient.h"
#include "repotestbase.h"
#include "support/panel/fakepanel.h"
#include "support/panel/httpfetch.h"
#include "support/qtprinters.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A real store folder and a fake panel, with repositories over real Xtream clients for the profile
// "p1", as each launch of the program would make them.
class CatalogRepoTest : public StoreTest
{
protected:
    static constexpr std::chrono::seconds daily{86400};

    // The log is shared by the whole process, so entries from an earlier test could otherwise
    // satisfy logged().
    void SetUp() override { log().clear(); }

    void startPanel(QJsonObject scenario = {})
    {
        panel = FakePanel::start({.scenario = std::move(scenario)});
        ASSERT_TRUE(panel);
    }

    Profile profile() const
    {
        Profile profile;
        profile.id = u"p1"_s;
        profile.name = u"Panel"_s;
        profile.baseUrl = panel->baseUrl();
        profile.username = panel->username();
        profile.password = panel->password();
        return profile;
    }

    std::unique_ptr<CatalogRepository> launch(std::optional<std::chrono::seconds> refreshInterval = daily)
    {
        XtreamTiming timing;
        // A short retry base keeps tests with failing requests from waiting long between attempts.
        timing.retryBase = 20ms;
        return std::make_unique<CatalogRepository>(std::make_unique<XtreamClient>(profile(), timing), profile(),
                                                   refreshInterval, store);
    }

    // The cache file of the playlist's cache `name`, e.g. "live_all_c".
    QString cacheFile(const QString& name) const { return store.cacheFile(u"p_p1_"_s + name); }
    bool cacheExists(const QString& name) const { return QFileInfo::exists(cacheFile(name)); }

    // Moves the file's modification time into the past.
    void makeOlder(const QString& name, std::chrono::hours age) const
    {
        // setFileTime needs an open file, and ReadWrite opens it without truncating the cached
        // content.
        QFile file(cacheFile(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-std::chrono::seconds(age).count()),
                                     QFileDevice::FileModificationTime));
    }

    static bool logged(LogLevel level, const QString& tag, const QString& message)
    {
        for (const LogEntry& entry : log().entries()) {
            // Only the start of the message has to match, so a caller can leave out details that
            // vary at its end.
            if (entry.level == level && entry.tag == tag && entry.message.startsWith(message))
                return true;
        }
        return false;
    }

    static bool compacted(const QString& label)
    {
        return logged(LogLevel::info, u"catalog"_s, u"compacted \""_s + label + u"\" for faster launches"_s);
    }

    qsizetype listingRequests(const QString& action = u"get_live_streams"_s) const
    {
        return panel->apiRequests(action).size();
    }

    std::unique_ptr<FakePanel> panel;
};
