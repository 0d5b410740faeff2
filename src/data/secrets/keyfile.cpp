/*
 * Reads and replaces a raw key kept in one file. read() accepts exactly SecretBox::keySize bytes,
 * and write() creates the folder if needed and puts the new file in place as a whole.
 */
#include "data/secrets/keyfile.h"

#include "data/secrets/secretbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto othersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

std::optional<QByteArray> KeyFile::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte more than a key exposes a file that is too long, which would otherwise
    // be cut to a valid-looking key.
    QByteArray key = file.read(qint64(SecretBox::keySize) + 1);
    if (std::size_t(key.size()) != SecretBox::keySize)
        return std::nullopt;
    // A key file others can read is tightened rather than trusted as it is.
    if (file.permissions() & othersAccess)
        file.setPermissions(ownerOnly);
    return key;
}

bool KeyFile::write(const QByteArray& key, QString* error) const
{
    const QFileInfo info(m_path);
    QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        if (!folder.mkpath(u"."_s)) {
            if (error)
                *error = u"cannot create "_s + folder.path();
            return false;
        }
        // A folder needs the execute bit for its owner to enter it. Only a folder created here is
        // narrowed; an existing one keeps its permissions.
        QFile::setPermissions(folder.path(), ownerOnly | QFileDevice::ExeOwner);
    }
    // The bytes go to a temporary file that commit() renames over the target, so a failure before
    // that leaves an earlier key file untouched.
    QSaveFile file(m_path);
    // Narrow the permissions before any byte of the key is in the file.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) ||
        file.write(key) != key.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
