/*
 * Keeps the saved playlists in memory and in one stored document, with the active id in a second
 * one. Readers go through all(), which loads the list on first use. save, touch and remove each
 * describe their edit as a function and pass it to change, which waits for its turn, edits a copy,
 * has persist write it and only then replaces m_list. The repository can be destroyed during a
 * wait, so code that uses members afterwards checks a QPointer or relies on holding the turn.
 */
#include "data/repo/profilerepository.h"

#include "core/json/json.h"
#include "core/log.h"
#include "data/models/jsontext.h"
#include "data/secrets/passwordvault.h"
#include "data/store/localstore.h"

#include <QPointer>
#include <algorithm>
#include <boost/json/array.hpp>

using namespace Qt::StringLiterals;

ProfileRepository::ProfileRepository(LocalStore store, std::shared_ptr<PasswordVault> vault, QObject* parent)
    : QObject(parent), m_store(std::move(store)),
      m_vault(vault ? std::move(vault) : std::make_shared<PasswordVault>())
{
}

ProfileRepository::~ProfileRepository() = default;

// QCoro 0.8 moves from a non-const lvalue given to co_return, so members are returned as copies.

QCoro::Task<QList<Profile>> ProfileRepository::all()
{
    if (m_loaded)
        co_return QList<Profile>(m_list);
    QPointer self = this;
    auto vault = m_vault;
    const std::optional<JsonDocument> document = co_await m_store.read(documentName);
    if (!self)
        co_return {};

    std::vector<Json> entries;
    if (document)
        entries = Json::listOf(document->root());
    // Only look for the key when some password needs it.
    const bool needsKey = std::any_of(entries.begin(), entries.end(), [](const Json& entry) {
        return PasswordVault::isProtected(entry.text("password"));
    });
    if (needsKey) {
        co_await vault->prepare();
        if (!self)
            co_return {};
    }
    // Another caller may have loaded (and changed) the list while this one waited.
    if (m_loaded)
        co_return QList<Profile>(m_list);

    // Nothing below waits, so no other caller can run between building the list and setting
    // m_loaded.
    QList<Profile> list;
    for (const Json& entry : entries) {
        std::optional<Profile> profile = Profile::fromJson(entry, *vault);
        if (!profile)
            continue;
        const QString stored = entry.text("password");
        // An empty password beside a protected stored text means the text could not be opened,
        // unlike a profile saved without a password. The stored text is kept for persist to write
        // back.
        if (profile->password.isEmpty() && PasswordVault::isProtected(stored)) {
            log().warn(u"profiles"_s,
                       u"the password of "_s + profile->redacted() + u" could not be unprotected"_s);
            m_unreadable.insert(profile->id, stored);
        }
        list.append(std::move(*profile));
    }
    // Stable, so profiles with equal activity keep their order from the document. The sort runs
    // only at load; touch changes lastUsedAt but leaves the profile's place in m_list alone.
    std::stable_sort(list.begin(), list.end(),
                     [](const Profile& a, const Profile& b) { return a.lastActivity() > b.lastActivity(); });
    m_list = std::move(list);
    m_loaded = true;
    co_return QList<Profile>(m_list);
}

QCoro::Task<std::optional<Profile>> ProfileRepository::byId(QString id)
{
    const QList<Profile> list = co_await all();
    for (const Profile& profile : list) {
        if (profile.id == id)
            co_return profile;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ProfileRepository::activeId()
{
    const std::optional<JsonDocument> document = co_await m_store.read(activeDocumentName);
    if (!document)
        co_return std::nullopt;
    co_return Json::of(document->root()).str("id");
}

QCoro::Task<std::optional<Profile>> ProfileRepository::active()
{
    QPointer self = this;
    const std::optional<QString> id = co_await activeId();
    if (!self || !id)
        co_return std::nullopt;
    co_return co_await byId(*id);
}

QCoro::Task<void> ProfileRepository::setActive(std::optional<QString> id)
{
    boost::json::object document;
    document["id"] = id ? jsonText(*id) : boost::json::value(nullptr);
    const Result<void> written = co_await m_store.write(activeDocumentName, std::move(document));
    if (!written.isOk())
        log().warn(u"profiles"_s, u"could not record the active playlist"_s);
}

// GCC 12 destroys a temporary twice when it is made from another temporary inside a co_await
// expression (a lambda turned into a std::function, for one), so such arguments are named first.

QCoro::Task<Result<void>> ProfileRepository::save(Profile profile)
{
    Change edit = [profile](QList<Profile>& list) {
        auto same =
            std::find_if(list.begin(), list.end(), [&](const Profile& p) { return p.id == profile.id; });
        if (same != list.end())
            *same = profile;
        else
            list.append(profile);
        return true;
    };
    co_return co_await change(std::move(edit));
}

QCoro::Task<Result<void>> ProfileRepository::touch(QString id)
{
    // Taken at the call, so time spent waiting for other changes does not shift it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Change edit = [id, now](QList<Profile>& list) {
        auto found = std::find_if(list.begin(), list.end(), [&](const Profile& p) { return p.id == id; });
        if (found == list.end())
            return false;
        *found = found->copyWith({.lastUsedAt = now});
        return true;
    };
    co_return co_await change(std::move(edit));
}

QCoro::Task<Result<void>> ProfileRepository::remove(QString id)
{
    QPointer self = this;
    Change edit = [id](QList<Profile>& list) {
        list.removeIf([&](const Profile& p) { return p.id == id; });
        return true;
    };
    const Result<void> removed = co_await change(std::move(edit));
    // While the playlist is still listed its data stays: removing files of a kept playlist would
    // lose its user data.
    if (!self || !removed.isOk())
        co_return removed;
    // Only now, with the profile gone from the document, is the kept password text no longer
    // needed; after a failed write it still would be.
    m_unreadable.remove(id);

    // The closing underscore keeps ids apart: for id 1 the prefix is p_1_, which does not match a
    // name starting with p_12_.
    const QString prefix = u"p_"_s + id + u'_';
    std::function<bool(const QString&)> ofThisPlaylist = [prefix](const QString& stem) {
        return stem.startsWith(prefix);
    };
    co_await m_store.deleteWhere(std::move(ofThisPlaylist));
    if (!self)
        co_return removed;
    const std::optional<QString> current = co_await activeId();
    if (!self)
        co_return removed;
    // change has already replaced m_list without the removed profile, so its first entry becomes
    // the active one; with no profiles left the active id is cleared.
    if (current == id) {
        std::optional<QString> next;
        if (!m_list.isEmpty())
            next = m_list.first().id;
        co_await setActive(std::move(next));
    }
    co_return removed;
}

void ProfileRepository::endTurn()
{
    m_busy = false;
    if (m_waiting.empty())
        return;
    // The turn passes straight to the next waiter, from the event loop so stacks do not nest.
    // Waiters of a repository that is gone are never resumed.
    m_busy = true;
    // m_busy stays set until the resumed waiter runs, so a change that arrives in between joins
    // the back of the queue instead of overtaking.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    QMetaObject::invokeMethod(
        this, [next] { next.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<Result<void>> ProfileRepository::change(Change edit)
{
    QPointer self = this;
    // The list must be loaded before the edit: a change made to an unloaded, empty list would be
    // written over the stored profiles.
    co_await all();
    if (!self)
        co_return Err{Failures::storage(u"the playlists were closed"_s)};
    // No check of self is needed after this: a free turn does not suspend, and a queued waiter is
    // resumed only while the repository exists.
    co_await Turn{this};

    // Copied after the turn begins, so it includes the change before it. Editing a copy leaves
    // m_list untouched if the write fails.
    QList<Profile> next = m_list;
    Result<void> outcome = Ok();
    if (edit(next)) {
        outcome = co_await persist(next);
        if (!self)
            co_return outcome;
        if (outcome.isOk()) {
            m_list = std::move(next);
            Q_EMIT changed();
        }
    }
    // Also needed after a failed write or an edit that returned false; without it m_busy would
    // stay set and later changes would wait forever.
    endTurn();
    co_return outcome;
}

QCoro::Task<Result<void>> ProfileRepository::persist(QList<Profile> list)
{
    QPointer self = this;
    auto vault = m_vault;
    const bool needsKey =
        std::any_of(list.begin(), list.end(), [](const Profile& p) { return !p.password.isEmpty(); });
    if (needsKey) {
        co_await vault->prepare();
        if (!self)
            co_return Err{Failures::storage(u"the playlists were closed"_s)};
    }

    boost::json::array document;
    for (const Profile& profile : list) {
        std::optional<boost::json::object> entry = profile.toJson(*vault);
        // One password that cannot be protected stops the whole save before anything is written,
        // so the stored document stays as it was.
        if (!entry) {
            log().warn(u"profiles"_s, u"no key to protect the password of "_s + profile.redacted());
            co_return Err{Failures::storage(u"the password could not be protected"_s)};
        }
        const auto unreadable = m_unreadable.constFind(profile.id);
        if (profile.password.isEmpty() && unreadable != m_unreadable.cend())
            (*entry)["password"] = jsonText(*unreadable);
        document.push_back(std::move(*entry));
    }
    const Result<void> written = co_await m_store.write(documentName, std::move(document));
    // Kept texts are dropped only after the new password has been written; a failed write leaves
    // them for the next attempt.
    if (self && written.isOk()) {
        for (const Profile& profile : list) {
            if (!profile.password.isEmpty())
                m_unreadable.remove(profile.id);
        }
    }
    co_return written;
}
