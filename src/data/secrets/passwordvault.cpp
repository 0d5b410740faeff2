/*
 * Turns passwords into prefixed texts for storage and back again. On Windows each call goes to the
 * system's data protection. Elsewhere prepare() must first obtain the keys and make a SecretBox
 * for each; until then protect() gives absent. Both builds know both prefixes, so a value
 * protected on the other platform gives absent instead of being handed out as if it were the
 * password.
 */
#include "data/secrets/passwordvault.h"

#include "data/secrets/secretbox.h"

#include <QByteArray>

#ifdef Q_OS_WIN
// clang-format off
#include <windows.h> // before dpapi.h, which needs its types
#include <dpapi.h>
// clang-format on
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView sealedPrefix = u"enc1:";
constexpr QStringView dpapiPrefix = u"dpapi1:";

#ifdef Q_OS_WIN
// The current user's data protection: only this Windows account on this machine can open it.
std::optional<QByteArray> dpapi(const QByteArray& input, bool protect)
{
    DATA_BLOB in{DWORD(input.size()), reinterpret_cast<BYTE*>(const_cast<char*>(input.constData()))};
    DATA_BLOB out{};
    // With UI forbidden the call fails where it would otherwise show a prompt.
    const BOOL done = protect ? CryptProtectData(&in, L"Talvero Ondril", nullptr, nullptr, nullptr,
                                                 CRYPTPROTECT_UI_FORBIDDEN, &out)
                              : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr,
                                                   CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (!done)
        return std::nullopt;
    // The system allocates the output buffer and the caller must free it. The bytes are copied
    // first, then the buffer is wiped, because it may hold the plain password.
    QByteArray result(reinterpret_cast<const char*>(out.pbData), qsizetype(out.cbData));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return result;
}
#endif

} // namespace

PasswordVault::PasswordVault(UserKey::Location location) : m_location(std::move(location)) {}

// Defined here because the header only declares SecretBox, and destroying the boxes needs the
// complete type.
PasswordVault::~PasswordVault() = default;

bool PasswordVault::isProtected(QStringView stored)
{
    return stored.startsWith(sealedPrefix) || stored.startsWith(dpapiPrefix);
}

#ifdef Q_OS_WIN

QCoro::Task<void> PasswordVault::prepare()
{
    // There is no key to fetch on Windows.
    m_prepared = true;
    co_return;
}

std::optional<QString> PasswordVault::protect(const QString& plain) const
{
    const auto sealed = dpapi(plain.toUtf8(), true);
    if (!sealed)
        return std::nullopt;
    return dpapiPrefix.toString() + QString::fromLatin1(sealed->toBase64());
}

std::optional<QString> PasswordVault::unprotect(const QString& stored) const
{
    if (!isProtected(stored))
        return stored;
    // A value sealed with a key file or Secret Service key cannot be opened by this build.
    if (!stored.startsWith(dpapiPrefix))
        return std::nullopt;
    // Strict decoding: a stray character gives absent instead of being skipped.
    const auto bytes = QByteArray::fromBase64Encoding(QStringView(stored).mid(dpapiPrefix.size()).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    const auto plain = dpapi(*bytes, false);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

#else

QCoro::Task<void> PasswordVault::prepare()
{
    if (m_prepared)
        co_return;
    const QList<QByteArray> keys = co_await UserKey::obtain(m_location);
    // Another caller may have finished first while this one waited.
    if (m_prepared)
        co_return;
    // The order of the keys matters, since protect() seals with the first box.
    for (const QByteArray& key : keys)
        m_boxes.push_back(std::make_unique<SecretBox>(key));
    // Set even when no key was obtained. Later calls then return at once and protect() keeps
    // giving absent.
    m_prepared = true;
}

std::optional<QString> PasswordVault::protect(const QString& plain) const
{
    if (m_boxes.empty())
        return std::nullopt;
    return m_boxes.front()->seal(plain);
}

std::optional<QString> PasswordVault::unprotect(const QString& stored) const
{
    if (!isProtected(stored))
        return stored;
    for (const auto& box : m_boxes) {
        // A box with the wrong key fails the authentication check and gives absent, so the next
        // one is tried.
        if (auto plain = box->open(stored))
            return plain;
    }
    return std::nullopt;
}

#endif
