#pragma once

#include "data/repo/profilerepository.h"
#include "data/store/localstore.h"
#include "state/session.h"
#include "support/panel/fakepanel.h"
#include "support/taskrunner.h"

#include <QDateTime>
#include <memory>

// A session started on the panel's account, saved as the one active playlist "a"; null when the
// store could not take the playlist.
inline std::unique_ptr<Session> readySession(FakePanel& panel, const SessionOptions& options)
{
    using namespace Qt::StringLiterals;
    Result<LocalStore> store = runTask(LocalStore::open(*options.storeDirectory));
    if (!store.isOk())
        return nullptr;
    {
        ProfileRepository repository(store.value(), options.vault);
        Profile p;
        p.id = u"a"_s;
        p.name = u"Playlist"_s;
        p.kind = PlaylistKind::xtream;
        p.baseUrl = panel.baseUrl();
        p.username = panel.username();
        p.password = panel.password();
        p.format = StreamFormat::ts;
        p.createdAt = QDateTime::currentDateTimeUtc();
        if (!runTask(repository.save(p)).isOk())
            return nullptr;
        runTask(repository.setActive(u"a"_s));
    }
    auto session = std::make_unique<Session>(options);
    runTask(session->start());
    return session;
}
