#pragma once

#include "core/failure.h"
#include "data/accountinfo.h"
#include "data/models/appsettings.h"
#include "data/models/mediakind.h"
#include "data/models/profile.h"
#include "data/store/localstore.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

class CatalogRepository;
class PasswordVault;
class ProfileRepository;
class UserDataRepository;
class ViewerRepository;

// Where the session keeps its things; the defaults are the program's own.
struct SessionOptions
{
    // The store folder; by default the platform's application-data folder.
    std::optional<QString> storeDirectory;
    // Protects stored passwords; by default the standard per-user key.
    std::shared_ptr<PasswordVault> vault;
};

// A session accessor used in the wrong phase: a programming error, not a Failure.
class SessionStateError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// The program's central state: it opens the store, reads the settings and saved playlists,
// connects to the active playlist and owns what belongs to that connection (the catalog with its
// provider client, the viewers, the active viewer's data). A connection attempt can be overtaken
// by a newer one at any wait; a generation counter lets only the newest change the state.
// Event-loop thread only.
class Session : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    // The Failure behind the failed phase, or null.
    Q_PROPERTY(QVariant failure READ failureValue NOTIFY changed)
    Q_PROPERTY(bool hasVod READ hasVod NOTIFY changed)
    Q_PROPERTY(bool parentalUnlocked READ isParentalUnlocked NOTIFY changed)

public:
    enum class Phase { Starting, NeedsProfile, Connecting, Ready, Failed };
    Q_ENUM(Phase)

    explicit Session(SessionOptions options = {}, QObject* parent = nullptr);
    ~Session() override;

    // How old listings may get under a refresh policy; none means never stale.
    static std::optional<std::chrono::seconds> refreshIntervalFor(RefreshPolicy policy);

    QCoro::Task<void> start();
    QCoro::Task<void> use(Profile profile);
    QCoro::Task<void> reconnect();
    QCoro::Task<void> signOut();
    QCoro::Task<void> deleteProfile(QString id);
    QCoro::Task<void> switchViewer(QString viewerId);
    QCoro::Task<void> updateSettings(AppSettings settings);
    void unlockParental();
    // Whether screens must hide the category (and its items) from the active viewer.
    bool hidesCategory(MediaKind kind, const std::optional<QString>& categoryId) const;
    void dispose();

    Phase phase() const { return m_phase; }
    const std::optional<Failure>& failure() const { return m_failure; }
    QVariant failureValue() const;
    const std::optional<Profile>& profile() const { return m_profile; }
    const std::optional<AccountInfo>& account() const { return m_account; }
    const AppSettings& settings() const { return m_settings; }
    const std::optional<LocalStore>& store() const { return m_store; }
    bool hasVod() const;
    bool isParentalUnlocked() const { return m_parentalUnlocked; }
    bool isDisposed() const { return m_disposed; }
    int generation() const { return m_generation; }

    // Throw SessionStateError when used in the wrong phase.
    ProfileRepository& profiles() const;
    CatalogRepository& catalog() const;
    UserDataRepository& userData() const;
    ViewerRepository& viewers() const;
    bool hasCatalog() const { return bool(m_catalog); }

Q_SIGNALS:
    void changed();

private:
    struct DeleteLater
    {
        void operator()(QObject* object) const;
    };
    template <typename T>
    using Owned = std::unique_ptr<T, DeleteLater>;

    void setPhase(Phase phase);
    void fail(const Failure& failure);
    QCoro::Task<void> teardown();
    // The active viewer's data for the playlist becomes the user data (not loaded yet).
    UserDataRepository& makeUserData(const QString& playlistId);
    // Lock changes decide what hidesCategory answers, so they notify the session's listeners.
    void listenToLocks(UserDataRepository& data);
    void stopListeningToLocks(UserDataRepository& data);

    SessionOptions m_options;
    std::optional<LocalStore> m_store;
    std::unique_ptr<ProfileRepository> m_profiles;
    Phase m_phase = Phase::Starting;
    std::optional<Failure> m_failure;
    std::optional<Profile> m_profile;
    std::optional<AccountInfo> m_account;
    AppSettings m_settings;
    Owned<CatalogRepository> m_catalog;
    Owned<UserDataRepository> m_userData;
    Owned<ViewerRepository> m_viewers;
    bool m_parentalUnlocked = false;
    bool m_disposed = false;
    int m_generation = 0;
};

using SessionPhase = Session::Phase;
