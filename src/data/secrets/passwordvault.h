#pragma once

#include "data/secrets/userkey.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class SecretBox;

// Protects stored passwords with the per-user protection of the system: on Windows the data
// protection API of the signed-in user; elsewhere a per-user key (Secret Service or a 0600 file)
// sealing each value with libsodium. Stored forms are versioned texts ("enc1:…", "dpapi1:…").
class PasswordVault
{
public:
    explicit PasswordVault(UserKey::Location location = UserKey::Location::standard());
    ~PasswordVault();
    PasswordVault(const PasswordVault&) = delete;
    PasswordVault& operator=(const PasswordVault&) = delete;

    // Finds the key once; later calls return at once. Call before protect/unprotect.
    QCoro::Task<void> prepare();

    // Whether a stored value is in one of the protected forms (of any platform).
    static bool isProtected(QStringView stored);

    // The stored form; absent when no protection is available (no key could be kept).
    std::optional<QString> protect(const QString& plain) const;
    // A value in no protected form is taken as typed by hand and is returned as it is. A protected
    // one that cannot be opened (other user, other machine, lost key) gives absent.
    std::optional<QString> unprotect(const QString& stored) const;

private:
    UserKey::Location m_location;
    bool m_prepared = false;
    std::vector<std::unique_ptr<SecretBox>> m_boxes;
};
