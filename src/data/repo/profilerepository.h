#pragma once

#include "core/result.h"
#include "data/models/profile.h"
#include "data/store/localstore.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <coroutine>
#include <deque>
#include <memory>

class PasswordVault;

// The saved playlists and which one is active. The list is read once per run and kept in
// memory; every change writes the whole "profiles" document. Changes run one at a time, so two
// quick saves cannot undo each other.
class ProfileRepository : public QObject
{
    Q_OBJECT

public:
    static inline const QString documentName = QStringLiteral("profiles");
    static inline const QString activeDocumentName = QStringLiteral("active_profile");

    // Without a vault, passwords are protected with the standard per-user key.
    explicit ProfileRepository(LocalStore store, std::shared_ptr<PasswordVault> vault = {},
                               QObject* parent = nullptr);
    ~ProfileRepository() override;

    // Most recently used first, as read at the first call; later additions at the end.
    QCoro::Task<QList<Profile>> all();
    QCoro::Task<std::optional<Profile>> byId(QString id);
    QCoro::Task<std::optional<QString>> activeId();
    QCoro::Task<std::optional<Profile>> active();
    // A failed write is logged only.
    QCoro::Task<void> setActive(std::optional<QString> id);

    // Replaces the profile with the same id in its place, or appends it. The list in memory changes
    // only when the document was written.
    QCoro::Task<Result<void>> save(Profile profile);
    // Marks the profile as used now; Ok without a write when there is none.
    QCoro::Task<Result<void>> touch(QString id);
    // Drops the profile and every file of its playlist, and moves the active mark when needed.
    QCoro::Task<Result<void>> remove(QString id);

Q_SIGNALS:
    // After each change of the list.
    void changed();

private:
    using Change = std::function<bool(QList<Profile>&)>;

    // Waits until no other change runs; the turn then belongs to the caller until endTurn.
    struct Turn
    {
        ProfileRepository* repository;
        bool await_ready() const noexcept { return !repository->m_busy; }
        void await_suspend(std::coroutine_handle<> waiter) { repository->m_waiting.push_back(waiter); }
        void await_resume() const noexcept { repository->m_busy = true; }
    };
    void endTurn();

    QCoro::Task<Result<void>> change(Change edit);
    QCoro::Task<Result<void>> persist(QList<Profile> list);

    LocalStore m_store;
    std::shared_ptr<PasswordVault> m_vault;
    QList<Profile> m_list;
    bool m_loaded = false;
    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
    // Stored passwords that could not be opened, by profile id: written back as they were while the
    // profile still has no new password, so a passing key outage does not erase them.
    QHash<QString, QString> m_unreadable;
};
