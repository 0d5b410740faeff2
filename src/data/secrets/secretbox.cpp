/*
 * Encrypts texts with libsodium's secretbox under one key that lives as long as the object. seal()
 * produces the prefix and the Base64 of nonce, authentication tag and ciphertext; open() takes the
 * same layout apart and gives absent when a step fails.
 */
#include "data/secrets/secretbox.h"

#include <sodium.h>

namespace {

void startSodium()
{
    // sodium_init() returns 1 when the library is already running, so only a negative result is a
    // failure and repeated calls are fine.
    if (sodium_init() < 0)
        qFatal("libsodium could not start");
}

const unsigned char* bytes(const QByteArray& array)
{
    return reinterpret_cast<const unsigned char*>(array.constData());
}

} // namespace

SecretBox::SecretBox(QByteArray key) : m_key(std::move(key))
{
    startSodium();
    Q_ASSERT(std::size_t(m_key.size()) == keySize);
    // Copies of a QByteArray share one buffer. Detaching gives the box its own, which the
    // destructor wipes.
    m_key.detach();
}

SecretBox::~SecretBox()
{
    sodium_memzero(m_key.data(), std::size_t(m_key.size()));
}

QByteArray SecretBox::newKey()
{
    startSodium();
    QByteArray key(qsizetype(keySize), Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

QString SecretBox::seal(const QString& plain) const
{
    QByteArray message = plain.toUtf8();
    // 24 bytes of nonce and 16 of tag come before the text, so a 10-byte password takes 50 bytes
    // before Base64.
    QByteArray sealed(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + message.size(),
                      Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A nonce must not repeat under the same key. A random one also makes equal passwords give
    // different stored texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, bytes(message),
                          static_cast<unsigned long long>(message.size()), nonce, bytes(m_key));
    sodium_memzero(message.data(), std::size_t(message.size()));
    return prefix.toString() + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> SecretBox::open(QStringView stored) const
{
    if (!isSealed(stored))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(prefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray& sealed = *decoded;
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter would make the message size below negative. Exactly 40 bytes is a sealed
    // empty text.
    if (sealed.size() < overhead)
        return std::nullopt;
    QByteArray message(sealed.size() - overhead, Qt::Uninitialized);
    const unsigned char* nonce = bytes(sealed);
    // The length covers tag and ciphertext, without the nonce. A wrong key or a changed byte fails
    // the tag check.
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
            bytes(m_key)) != 0)
        return std::nullopt;
    QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), std::size_t(message.size()));
    return plain;
}
