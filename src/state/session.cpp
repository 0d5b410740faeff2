/*
 * Takes the program from opening the store to a connected playlist and back. start() picks a
 * profile and hands it to use(), which tears down the old connection, signs in, builds the catalog
 * and the viewer's data, and announces Ready last. These steps are coroutines sharing the
 * session's members, so state can change during a co_await; before touching members again they
 * check that the session still exists and has not been disposed or, where a generation was taken,
 * overtaken. Listeners learn of changes through the single changed() signal.
 */
#include "state/session.h"
#include "core/zone.h"

#include "core/log.h"
#include "data/clientfor.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/profilerepository.h"
#include "data/repo/userdatarepository.h"
#include "data/repo/viewerrepository.h"

#include <QMetaEnum>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

const QString settingsDocument = u"settings"_s;

} // namespace

void Session::DeleteLater::operator()(QObject* object) const
{
    // A coroutine of the object may still be on the stack that let it go.
    if (object)
        object->deleteLater();
}

Session::Session(SessionOptions options, QObject* parent) : QObject(parent), m_options(std::move(options)) {}

Session::~Session()
{
    dispose();
}

std::optional<std::chrono::seconds> Session::refreshIntervalFor(RefreshPolicy policy)
{
    switch (policy) {
    case RefreshPolicy::daily: return std::chrono::seconds(86400);
    case RefreshPolicy::weekly: return std::chrono::seconds(604800);
    case RefreshPolicy::manual: return std::nullopt;
    }
    // Reached only for a value outside the enum, which counts as daily.
    return std::chrono::seconds(86400);
}

QVariant Session::failureValue() const
{
    return m_failure ? QVariant::fromValue(*m_failure) : QVariant();
}

bool Session::hasVod() const
{
    // Without a catalog there is no client to ask, and the answer is yes.
    return m_catalog ? m_catalog->client().hasVod() : true;
}

ProfileRepository& Session::profiles() const
{
    if (!m_profiles)
        throw SessionStateError("Session.start() has not completed");
    return *m_profiles;
}

CatalogRepository& Session::catalog() const
{
    if (!m_catalog)
        throw SessionStateError("No active profile; guard on phase == ready");
    return *m_catalog;
}

UserDataRepository& Session::userData() const
{
    if (!m_userData)
        throw SessionStateError("No active profile; guard on phase == ready");
    return *m_userData;
}

ViewerRepository& Session::viewers() const
{
    if (!m_viewers)
        throw SessionStateError("No active profile; guard on phase == ready");
    return *m_viewers;
}

void Session::setPhase(Phase phase)
{
    if (m_disposed)
        return;
    m_phase = phase;
    log().info(u"session"_s, u"phase "_s + QString::fromLatin1(QMetaEnum::fromType<Phase>().valueToKey(int(phase))));
    Q_EMIT changed();
}

void Session::fail(const Failure& failure)
{
    if (m_disposed)
        return;
    m_failure = failure;
    m_phase = Phase::Failed;
    log().warn(u"session"_s, u"connection failed: "_s + failure.message());
    Q_EMIT changed();
}

UserDataRepository& Session::makeUserData(const QString& playlistId)
{
    // Needs the store and the viewers. Data held before is let go here without a flush, so
    // flushing it is the caller's job.
    m_userData.reset(new UserDataRepository(*m_store, m_viewers->active().storageIdFor(playlistId)));
    return *m_userData;
}

void Session::listenToLocks(UserDataRepository& data)
{
    // The unique connection makes a second call for the same object harmless; otherwise one lock
    // change would notify twice.
    connect(&data, &UserDataRepository::categoryLocksChanged, this, &Session::changed, Qt::UniqueConnection);
}

void Session::stopListeningToLocks(UserDataRepository& data)
{
    disconnect(&data, &UserDataRepository::categoryLocksChanged, this, &Session::changed);
}

QCoro::Task<void> Session::teardown()
{
    QPointer self = this;
    if (m_userData) {
        QPointer<UserDataRepository> data = m_userData.get();
        stopListeningToLocks(*data);
        auto flush = data->flushNow();
        // Waiting here means that whatever the caller loads next starts only after this flush has
        // ended.
        co_await std::move(flush);
        if (!self)
            co_return;
        // Another teardown that ran meanwhile may have let it go already.
        if (data && m_userData.get() == data.data()) {
            data->dispose();
            m_userData.reset();
        }
    }
    if (m_catalog) {
        m_catalog->dispose();
        m_catalog.reset();
    }
}

QCoro::Task<void> Session::start()
{
    QPointer self = this;
    auto open = LocalStore::open(m_options.storeDirectory);
    Result<LocalStore> opened = co_await std::move(open);
    if (!self || m_disposed)
        co_return;
    // Without a store m_store stays empty, so a later use() fails with a storage failure too.
    if (!opened.isOk()) {
        fail(opened.failure());
        co_return;
    }
    m_store = opened.value();
    m_profiles = std::make_unique<ProfileRepository>(*m_store, m_options.vault);
    auto readSettings = m_store->read(settingsDocument);
    const std::optional<JsonDocument> settings = co_await std::move(readSettings);
    if (!self || m_disposed)
        co_return;
    m_settings = AppSettings::fromJson(settings ? Json::of(settings->root()) : Json());

    auto readActive = m_profiles->active();
    std::optional<Profile> profile = co_await std::move(readActive);
    if (!self || m_disposed)
        co_return;
    // With no profile marked active the first saved one is used; only an empty list leads to
    // NeedsProfile.
    if (!profile) {
        auto readAll = m_profiles->all();
        const QList<Profile> all = co_await std::move(readAll);
        if (!self || m_disposed)
            co_return;
        if (all.isEmpty()) {
            setPhase(Phase::NeedsProfile);
            co_return;
        }
        profile = all.first();
    }
    auto connecting = use(*profile);
    co_await std::move(connecting);
}

QCoro::Task<void> Session::use(Profile profile)
{
    QPointer self = this;
    if (!m_store) {
        fail(Failures::storage());
        co_return;
    }
    // Raised before the first wait, so older attempts stop at their next check. If this call takes
    // 1 and another use() takes 2 during the sign-in, this one wakes, sees 2 instead of 1 and
    // returns.
    const int generation = ++m_generation;
    // The self test must come first: the other two read members, which are gone once the session
    // is deleted.
    const auto overtaken = [this, self, generation] { return !self || m_disposed || m_generation != generation; };

    auto down = teardown();
    co_await std::move(down);
    if (overtaken())
        co_return;
    m_profile = profile;
    // Cleared before the phase is announced, so listeners told of Connecting do not read the
    // previous account or failure.
    m_account.reset();
    m_failure.reset();
    setPhase(Phase::Connecting);
    // From here on the client may put request details into the log; the credentials must not show.
    log().setSecrets(profile.secrets());

    // The client stays local until the sign-in succeeds, so an overtaken or failed attempt closes
    // its own client and leaves m_catalog alone.
    std::unique_ptr<PlaylistClient> client = clientFor(profile);
    auto signIn = client->authenticate();
    const Result<AccountInfo> account = co_await std::move(signIn);
    if (overtaken()) {
        client->close();
        co_return;
    }
    if (!account.isOk()) {
        client->close();
        fail(account.failure());
        co_return;
    }
    m_account = account.value();
    // Must precede the catalog's creation, which moves the client away and leaves this pointer
    // null.
    client->applyAccountLimits(*m_account);
    m_catalog.reset(new CatalogRepository(std::move(client), profile, refreshIntervalFor(m_settings.refreshPolicy),
                                          *m_store));

    // teardown() keeps the viewers, so a later use() finds them here and does not connect their
    // signal again.
    if (!m_viewers) {
        m_viewers.reset(new ViewerRepository(*m_store));
        connect(m_viewers.get(), &ViewerRepository::changed, this, &Session::changed);
    }
    // Tested apart from the creation, because an attempt overtaken during the load can leave
    // viewers that exist but are not loaded.
    if (!m_viewers->isLoaded()) {
        auto load = m_viewers->load();
        co_await std::move(load);
        if (overtaken())
            co_return;
    }

    UserDataRepository& data = makeUserData(profile.id);
    auto loadData = data.load();
    co_await std::move(loadData);
    if (overtaken())
        co_return;
    // switchViewer() does not raise the generation and may have replaced the data during the load,
    // so m_userData is read afresh instead of using the earlier reference.
    listenToLocks(*m_userData);

    // Marked only after sign-in and loading, so a playlist that could not connect does not become
    // the one opened at the next start.
    auto markActive = m_profiles->setActive(profile.id);
    co_await std::move(markActive);
    if (overtaken())
        co_return;
    runDetached(m_profiles->touch(profile.id));

    log().info(u"session"_s, u"connected to "_s + profile.redacted());
    setPhase(Phase::Ready);
}

QCoro::Task<void> Session::reconnect()
{
    if (!m_profile) {
        setPhase(Phase::NeedsProfile);
        co_return;
    }
    // A failed sign-in leaves m_profile set, so this also serves as the retry. use() takes its own
    // copy, which outlasts a reset of m_profile.
    auto again = use(*m_profile);
    co_await std::move(again);
}

QCoro::Task<void> Session::signOut()
{
    QPointer self = this;
    const int generation = ++m_generation;
    // A use() started after this one is newer than the sign-out and keeps its state.
    const auto overtaken = [this, self, generation] { return !self || m_disposed || m_generation != generation; };
    auto down = teardown();
    co_await std::move(down);
    if (overtaken())
        co_return;
    m_profile.reset();
    m_account.reset();
    m_failure.reset();
    // Null when signing out before start() has opened the store; there is then no stored mark to
    // remove.
    if (m_profiles) {
        auto unmark = m_profiles->setActive(std::nullopt);
        co_await std::move(unmark);
        if (overtaken())
            co_return;
    }
    setPhase(Phase::NeedsProfile);
}

QCoro::Task<void> Session::deleteProfile(QString id)
{
    QPointer self = this;
    if (!m_profiles)
        co_return;
    // Worked out before any wait, since m_profile is reset below and the later branches still need
    // the answer.
    const bool current = m_profile && m_profile->id == id;
    if (current) {
        // Stops a connection attempt still running for the playlist being deleted.
        ++m_generation;
        auto down = teardown();
        co_await std::move(down);
        // Only the session's existence matters here: dispose() keeps m_profiles, so the removal
        // still goes ahead after it.
        if (!self)
            co_return;
        m_profile.reset();
        m_account.reset();
    }
    auto remove = m_profiles->remove(id);
    co_await std::move(remove);
    if (!self || m_disposed)
        co_return;
    // Deleting another playlist leaves the connection as it is; listeners only need to read the
    // list again.
    if (!current) {
        Q_EMIT changed();
        co_return;
    }
    auto readAll = m_profiles->all();
    const QList<Profile> all = co_await std::move(readAll);
    if (!self || m_disposed)
        co_return;
    if (all.isEmpty()) {
        setPhase(Phase::NeedsProfile);
        co_return;
    }
    auto next = use(all.first());
    co_await std::move(next);
}

QCoro::Task<void> Session::switchViewer(QString viewerId)
{
    QPointer self = this;
    if (!m_profile || !m_store || !m_viewers || viewerId == m_viewers->activeId())
        co_return;
    auto choose = m_viewers->setActive(viewerId);
    co_await std::move(choose);
    if (!self || m_disposed)
        co_return;
    // A PIN entered for one viewer does not carry over to the next.
    m_parentalUnlocked = false;
    if (m_userData) {
        QPointer<UserDataRepository> old = m_userData.get();
        stopListeningToLocks(*old);
        auto flush = old->flushNow();
        co_await std::move(flush);
        if (!self || m_disposed)
            co_return;
        // Letting the data go deletes it later, so the old pointer can still be set after another
        // call has replaced it; only the comparison shows that it is still the current one.
        if (old && m_userData.get() == old.data()) {
            old->dispose();
            m_userData.reset();
        }
    }
    // A sign-out or deletion may have cleared the profile during the waits above.
    if (!m_profile)
        co_return;
    UserDataRepository& data = makeUserData(m_profile->id);
    QPointer<UserDataRepository> loading = &data;
    auto load = data.load();
    co_await std::move(load);
    // A use() or another switch may have put newer data in place during the load; that call then
    // connects and announces its own.
    if (!self || m_disposed || !loading || m_userData.get() != loading.data())
        co_return;
    listenToLocks(*loading);
    Q_EMIT changed();
}

QCoro::Task<void> Session::updateSettings(AppSettings settings)
{
    if (m_disposed)
        co_return;
    // Takes effect and is announced before it is written, so a failed save is only logged and the
    // new settings hold for this run.
    m_settings = settings;
    if (m_catalog)
        m_catalog->setRefreshInterval(refreshIntervalFor(m_settings.refreshPolicy));
    Q_EMIT changed();
    if (!m_store) {
        log().warn(u"session"_s, u"could not save settings"_s);
        co_return;
    }
    auto write = m_store->write(settingsDocument, settings.toJson());
    // No member is touched after this wait, so the session may be gone by then without a check.
    const Result<void> written = co_await std::move(write);
    if (!written.isOk())
        log().warn(u"session"_s, u"could not save settings"_s);
}

void Session::unlockParental()
{
    if (m_parentalUnlocked || m_disposed)
        return;
    m_parentalUnlocked = true;
    Q_EMIT changed();
}

// Without a PIN nothing is hidden. With one, entering it lifts the locks for an unrestricted
// viewer, while a restricted viewer still has locked categories hidden.
bool Session::hidesCategory(MediaKind kind, const std::optional<QString>& categoryId) const
{
    if (!m_settings.parental.pin || !categoryId)
        return false;
    const bool restricted = m_viewers && m_viewers->active().restricted;
    if (!restricted && m_parentalUnlocked)
        return false;
    return m_userData && m_userData->isCategoryLocked(kind, *categoryId);
}

// Cannot wait, as the destructor calls it too. The flag and the generation change first, so
// suspended coroutines stop at their next check instead of rebuilding what is released here.
void Session::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_generation;
    if (m_userData) {
        stopListeningToLocks(*m_userData);
        // dispose() starts the last write itself.
        m_userData->dispose();
        m_userData.reset();
    }
    if (m_viewers) {
        // The viewers are deleted later and could still emit until then, so the connection is cut
        // by hand.
        disconnect(m_viewers.get(), nullptr, this, nullptr);
        m_viewers.reset();
    }
    if (m_catalog) {
        m_catalog->dispose();
        m_catalog.reset();
    }
    disconnect(this, nullptr, nullptr, nullptr);
}
