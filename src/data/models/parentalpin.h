#pragma once

#include <QString>
#include <boost/json/object.hpp>
#include <optional>

class Json;

// The parental PIN as stored: a random salt and an iterated SHA-256 digest of salt and PIN. The PIN
// itself is never kept. Checking costs tens of milliseconds on purpose, to slow down guessing.
class ParentalPin
{
public:
    static constexpr int iterations = 64000;

    ParentalPin(QString salt, QString hash) : m_salt(std::move(salt)), m_hash(std::move(hash)) {}

    // A new record with a fresh salt.
    static ParentalPin create(const QString& pin);
    // 8 bytes from the secure random generator in padded base64url: 12 characters.
    static QString newSalt();
    // 4 to 8 ASCII digits.
    static bool isWellFormed(const QString& pin);
    // Base64url (padded) of SHA-256 applied `iterations` times, starting from UTF-8 of salt + ":" + pin.
    static QString derive(const QString& salt, const QString& pin);

    // Absent unless both "salt" and "hash" are there.
    static std::optional<ParentalPin> fromJson(const Json& json);
    boost::json::object toJson() const;

    bool matches(const QString& pin) const;

    const QString& salt() const { return m_salt; }
    const QString& hash() const { return m_hash; }

    bool operator==(const ParentalPin&) const = default;

private:
    QString m_salt;
    QString m_hash;
};
