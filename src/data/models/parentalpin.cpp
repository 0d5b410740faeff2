/*
 * Creates, stores and checks the salted digest that stands for a PIN. create() draws a salt and
 * derives the digest from it; matches() repeats the derivation with the stored salt and compares
 * the results. The iteration count is not part of the stored record, so changing it, the separator
 * or the encoding makes existing PINs stop matching.
 */
#include "data/models/parentalpin.h"

#include "core/json/json.h"
#include "data/models/jsontext.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace

ParentalPin ParentalPin::create(const QString& pin)
{
    QString salt = newSalt();
    // The digest must be derived before the salt is moved into the record.
    QString hash = derive(salt, pin);
    return ParentalPin(std::move(salt), std::move(hash));
}

QString ParentalPin::newSalt()
{
    quint32 words[2];
    QRandomGenerator::system()->fillRange(words);
    return base64Url(QByteArray(reinterpret_cast<const char*>(words), sizeof words));
}

bool ParentalPin::isWellFormed(const QString& pin)
{
    if (pin.size() < 4 || pin.size() > 8)
        return false;
    // Comparing with '0' to '9' leaves out the digits of other scripts, which QChar::isDigit would
    // accept.
    return std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString ParentalPin::derive(const QString& salt, const QString& pin)
{
    QCryptographicHash sha(QCryptographicHash::Sha256);
    sha.addData((salt + u':' + pin).toUtf8());
    QByteArray digest = sha.result();
    // Starts at 1 because the salted hash above is the first round.
    for (int i = 1; i < iterations; ++i) {
        sha.reset();
        // Later rounds hash the raw 32 bytes, not their base64url text.
        sha.addData(digest);
        digest = sha.result();
    }
    return base64Url(digest);
}

std::optional<ParentalPin> ParentalPin::fromJson(const Json& json)
{
    auto salt = json.str("salt");
    auto hash = json.str("hash");
    if (!salt || !hash)
        return std::nullopt;
    return ParentalPin(std::move(*salt), std::move(*hash));
}

boost::json::object ParentalPin::toJson() const
{
    return {{"salt", jsonText(m_salt)}, {"hash", jsonText(m_hash)}};
}

bool ParentalPin::matches(const QString& pin) const
{
    if (pin.isEmpty())
        return false;
    const QString derived = derive(m_salt, pin);
    // A derived digest has 44 characters (32 bytes, padded); a stored text of another length
    // cannot match and would break the indexing below.
    if (derived.size() != m_hash.size())
        return false;
    // Look at every character so the time taken does not tell where the first difference is.
    char16_t difference = 0;
    for (qsizetype i = 0; i < derived.size(); ++i)
        difference |= derived[i].unicode() ^ m_hash[i].unicode();
    return difference == 0;
}
