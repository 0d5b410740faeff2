/*
 * Common ground for the session tests: builds sessions and playlists over one temporary folder per
 * test and records each state a session announces. Profiles are saved first, then a session is
 * made and started; a later session in the same test finds what the earlier one stored.
 */
#pragma once

#include "core/log.h"
#include "data/repo/profilerepository.h"
#include "data/secrets/passwordvault.h"
#include "state/session.h"
#include "support/panel/fakepanel.h"
#include "support/qtprinters.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Sessions over a real store folder (a new Session per launch) and playlists on fake panels.
class SessionTest : public TempDirTest
{
protected:
    // The log outlives a single test, so entries of an earlier one must not satisfy or break a
    // check here.
    void SetUp() override { log().clear(); }

    SessionOptions options() const
    {
        // Each call makes a new vault over the same key path, so passwords saved by saveProfiles()
        // can be read by a later session.
        return {path(u"store"_s), std::make_shared<PasswordVault>(UserKey::Location{path(u"key"_s), false})};
    }

    std::unique_ptr<Session> makeSession()
    {
        auto session = std::make_unique<Session>(options());
        // Connected before the caller can start the session, so the trace includes its first
        // change. No profile is noted as an empty id.
        QObject::connect(session.get(), &Session::changed, [this, s = session.get()] {
            trace.append({s->phase(), s->profile() ? s->profile()->id : QString()});
        });
        return session;
    }

    static std::unique_ptr<FakePanel> startPanel(QJsonObject scenario = {})
    {
        auto panel = FakePanel::start({.scenario = std::move(scenario)});
        EXPECT_TRUE(panel);
        return panel;
    }

    static Profile xtreamProfile(const QString& id, const FakePanel& panel)
    {
        Profile profile;
        profile.id = id;
        profile.name = u"Playlist "_s + id;
        profile.kind = PlaylistKind::xtream;
        profile.baseUrl = panel.baseUrl();
        profile.username = panel.username();
        profile.password = panel.password();
        profile.createdAt = QDateTime::currentDateTimeUtc();
        return profile;
    }

    // Saves playlists as the playlists screen would, before the session starts.
    void saveProfiles(const QList<Profile>& profiles)
    {
        // The store is local to this helper and released on return, before a session opens the
        // folder.
        Result<LocalStore> store = runTask(LocalStore::open(path(u"store"_s)));
        ASSERT_TRUE(store.isOk());
        ProfileRepository repository(store.value(), options().vault);
        for (const Profile& profile : profiles)
            ASSERT_TRUE(runTask(repository.save(profile)).isOk());
    }

    // Returns once the start has ended, in whatever phase, so callers check the phase themselves.
    std::unique_ptr<Session> startedSession()
    {
        auto session = makeSession();
        runTask(session->start());
        return session;
    }

    struct Step
    {
        Session::Phase phase;
        QString profileId;
        bool operator==(const Step&) const = default;
    };
    // Collects the changes of all sessions a test makes, in order; a test clears it to look at a
    // later part alone.
    QList<Step> trace;
};
