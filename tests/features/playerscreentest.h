/*
 * Gives player screen tests a working base: a session started on a fake panel, and screens whose
 * engines are fakes the test can reach. SetUp() installs the engine setup on the PlayerScreenModel
 * class, not on one screen, and TearDown() takes it away again. The small builders turn numbers
 * and fixed texts into playable items, using the playlist client of the running session, so they
 * need a finished SetUp(). A test can build an item, hand it to open(), and then look at the
 * newest engine through engine().
 */
#pragma once

#include "readysession.h"
#include "app/fullscreen.h"
#include "core/log.h"
#include "data/models/serverurl.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/profilerepository.h"
#include "data/repo/userdatarepository.h"
#include "data/secrets/passwordvault.h"
#include "features/player/playerscreenmodel.h"
#include "player/fakemediaengine.h"
#include "state/session.h"
#include "support/panel/fakepanel.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A ready session on the fake panel and player screens whose controllers play on scripted engines
// with fast clocks; `engines` holds every engine made, newest last.
class PlayerScreenTestBase : public TempDirTest
{
protected:
    static constexpr PlaybackController::Timing fast{.watchdog = 100ms,
                                                     .statistics = 40ms,
                                                     .errorSettling = 60ms,
                                                     .reconnectBase = 20ms,
                                                     .resumeSpacing = 16ms};

    // A failed ASSERT here returns from SetUp() at once. GoogleTest then skips the test body but
    // still runs TearDown(), which is why TearDown() checks the session for null.
    void SetUp() override
    {
        log().clear();
        panel = FakePanel::start();
        ASSERT_TRUE(panel);
        const SessionOptions options{path(u"store"_s),
                                     std::make_shared<PasswordVault>(UserKey::Location{path(u"key"_s), false})};
        session = readySession(*panel, options);
        ASSERT_TRUE(session);
        ASSERT_EQ(session->phase(), Session::Phase::Ready);
        PlayerScreenModel::setEngineSetupForTests(PlayerScreenModel::EngineSetup{
            [this] {
                auto* engine = new FakeMediaEngine;
                // The delay is copied when an engine is made, so a test has to set propertyDelay
                // before that. A later change reaches only engines made afterwards.
                engine->propertyDelay = propertyDelay;
                engines.append(engine);
                return engine;
            },
            fast});
        // Fullscreen is one shared instance, so state left by an earlier test is reset here. The
        // stub goes in first, so that the reset runs with it in place.
        Fullscreen::instance().setWindowSwitch([](bool) { return QString(); });
        Fullscreen::instance().set(false);
    }

    void TearDown() override
    {
        // The installed function captures this fixture, so it must be gone before the fixture is
        // destroyed.
        PlayerScreenModel::setEngineSetupForTests(std::nullopt);
        if (session)
            session->dispose();
    }

    PlaylistClient& client() const { return session->catalog().client(); }
    UserDataRepository& data() const { return session->userData(); }
    // Null when no engine was made yet, and also when the newest one has already been deleted.
    FakeMediaEngine* engine() const { return engines.isEmpty() ? nullptr : engines.last().data(); }

    // Number and id differ by 100: channel(2) has stream id "102" and the name "Channel 2".
    static Channel channel(int n)
    {
        Channel c;
        c.streamId = QString::number(100 + n);
        c.name = u"Channel "_s + QString::number(n);
        return c;
    }

    // A listing of `count` channels, shown in listing order or in the given rows.
    static ChannelSequence channels(int count, ChannelSequence::Rows rows = nullptr)
    {
        auto list = std::make_shared<RecordList<Channel>>();
        for (int n = 0; n < count; ++n)
            list->push_back(channel(n));
        return ChannelSequence(std::move(list), std::move(rows));
    }

    Playable live(int n) const { return Playable::liveChannel(channel(n), client(), StreamFormat::ts); }

    Playable film(std::optional<std::chrono::milliseconds> resumeFrom = std::nullopt) const
    {
        Movie m;
        m.streamId = u"900"_s;
        m.name = u"The Film"_s;
        m.containerExtension = u"mkv"_s;
        return Playable::movie(m, client(), resumeFrom);
    }

    Playable episode() const
    {
        Episode e;
        e.id = u"5501"_s;
        e.title = u"Pilot"_s;
        e.season = 1;
        e.episodeNum = 1;
        e.containerExtension = u"mp4"_s;
        Series s;
        s.seriesId = u"77"_s;
        s.name = u"The Show"_s;
        return Playable::episode(e, s, client(), std::nullopt);
    }

    Playable catchup() const
    {
        Programme programme;
        programme.title = u"Evening News"_s;
        // A fixed time in UTC keeps the item the same on each machine: 20:30 plus 1800 seconds
        // ends at 21:00.
        programme.start = QDateTime(QDate(2024, 3, 5), QTime(20, 30), Qt::UTC);
        programme.end = programme.start.addSecs(1800);
        return Playable::catchup(channel(2), programme, client());
    }

    // A started screen for the item, with a channel list when given.
    std::unique_ptr<PlayerScreenModel> open(const Playable& playable,
                                            std::optional<ChannelSequence> list = std::nullopt, int index = -1)
    {
        auto model = std::make_unique<PlayerScreenModel>();
        model->setSession(session.get());
        model->setFullscreen(&Fullscreen::instance());
        model->setPlayable(QVariant::fromValue(playable));
        if (list)
            model->setChannels(QVariant::fromValue(*list));
        // Everything is handed over before start(), so the screen starts with its session, item
        // and list known. The index stays -1 unless the caller names one.
        model->setChannelIndex(index);
        model->start();
        return model;
    }

    std::chrono::milliseconds propertyDelay{0};
    std::unique_ptr<FakePanel> panel;
    std::unique_ptr<Session> session;
    // QPointer does not own the engines. An entry turns null when its engine is deleted, so check
    // it before use.
    QList<QPointer<FakeMediaEngine>> engines;
};
