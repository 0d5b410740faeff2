#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Seals short texts (stored passwords) with one 32-byte key: XSalsa20-Poly1305 from libsodium,
// written as "enc1:" + base64(nonce + box). The key is wiped when the box goes.
class SecretBox
{
public:
    static constexpr std::size_t keySize = 32;
    static constexpr QStringView prefix = u"enc1:";

    // The key must be keySize bytes.
    explicit SecretBox(QByteArray key);
    ~SecretBox();
    SecretBox(const SecretBox&) = delete;
    SecretBox& operator=(const SecretBox&) = delete;

    // A fresh key from the secure random generator.
    static QByteArray newKey();
    static bool isSealed(QStringView stored) { return stored.startsWith(prefix); }

    // A new random nonce each time, so sealing the same text twice gives different results.
    QString seal(const QString& plain) const;
    // Absent when the text is not sealed, is damaged, or was sealed with another key.
    std::optional<QString> open(QStringView stored) const;

private:
    QByteArray m_key;
};
