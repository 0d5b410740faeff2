/*
 * Checks the chain that protects stored passwords: a box that seals text with a key, a key file
 * that keeps this key for its owner, the lookup that finds or makes the key, and the vault that
 * joins them. Control runs from the vault's prepare, which must finish before protect or
 * unprotect, through the key lookup to the box. The key tests share one key file path in a fresh
 * temporary folder, so a second lookup or a second vault there plays the part of a later run.
 */
#include "data/secrets/keyfile.h"
#include "data/secrets/passwordvault.h"
#include "data/secrets/secretbox.h"
#include "data/secrets/userkey.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SecretBox, sealsAndOpens)
{
    const SecretBox box(SecretBox::newKey());
    for (const QString& plain : {u"hunter2"_s, u""_s, u"pässwörd 🔑 with spaces"_s, QString(500, u'x')}) {
        // Shortened so that the 500-character text does not flood a failure message.
        SCOPED_TRACE(plain.left(20).toStdString());
        const QString sealed = box.seal(plain);
        EXPECT_TRUE(SecretBox::isSealed(sealed));
        // Texts of up to three characters are left out: every string contains the empty one, and a
        // very short one could turn up in the sealed text by chance.
        EXPECT_FALSE(plain.size() > 3 && sealed.contains(plain));
        EXPECT_EQ(box.open(sealed), plain);
    }
    // A fresh nonce each time.
    EXPECT_NE(box.seal(u"same"_s), box.seal(u"same"_s));
}

TEST(SecretBox, refusesWhatItDidNotSeal)
{
    const SecretBox box(SecretBox::newKey());
    const SecretBox other(SecretBox::newKey());
    const QString sealed = box.seal(u"secret"_s);
    // The first five characters are the "enc1:" prefix; the rest is Base64.
    QByteArray bytes = QByteArray::fromBase64(sealed.mid(5).toLatin1());
    // One bit changes while the length and the Base64 stay valid, so the refusal has to come from
    // a check of the sealed content and not from decoding.
    bytes[bytes.size() - 2] = char(bytes[bytes.size() - 2] ^ 0x01);
    const QString flipped = u"enc1:"_s + QString::fromLatin1(bytes.toBase64());
    const struct
    {
        const char* name;
        QString stored;
    } cases[] = {
        {"otherKey", other.seal(u"secret"_s)},
        {"tampered", flipped},
        {"truncated", sealed.left(20)},
        {"notBase64", u"enc1:***"_s},
        {"prefixOnly", u"enc1:"_s},
        {"plainText", u"secret"_s},
        {"otherVersion", u"enc2:"_s + sealed.mid(5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(box.open(c.stored));
    }
}

class KeyTest : public TempDirTest
{
protected:
    // The folders config/sub do not exist yet, so whoever writes the key has to make them.
    UserKey::Location location() const { return {path(u"config/sub/password.key"_s), false}; }
};

TEST_F(KeyTest, keyFileIsMadeOnceAndOnlyForItsOwner)
{
    const QList<QByteArray> first = UserKey::obtainBlocking(location());
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first().size(), 32);
    const QFileInfo info(location().keyFilePath);
    ASSERT_TRUE(info.exists());
    // Qt also reports what the current user may do, which repeats the owner's bits here. These two
    // are masked out; any group or other bit would still fail the comparison.
    EXPECT_EQ(info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The next run finds the same key.
    EXPECT_EQ(UserKey::obtainBlocking(location()), first);
    EXPECT_EQ(runTask(UserKey::obtain(location())), first);
}

TEST_F(KeyTest, looseKeyFileIsTightened)
{
    const QByteArray key = SecretBox::newKey();
    ASSERT_TRUE(KeyFile(location().keyFilePath).write(key));
    QFile::setPermissions(location().keyFilePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The read has to come before the permission check, because reading is what tightens the file.
    EXPECT_EQ(KeyFile(location().keyFilePath).read(), key);
    EXPECT_FALSE(QFileInfo(location().keyFilePath).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST_F(KeyTest, damagedKeyFileReadsAsNone)
{
    QDir().mkpath(path(u"config/sub"_s));
    QFile file(location().keyFilePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Five bytes, where a key has 32.
    file.write("short");
    file.close();
    EXPECT_FALSE(KeyFile(location().keyFilePath).read());
}

TEST_F(KeyTest, unreachableSecretServiceFallsBackToTheFile)
{
    // A session bus address that leads nowhere: the probe must give up and use the key file.
    const QByteArray old = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path(u"no-bus"_s).toUtf8());
    UserKey::Location withService = location();
    withService.useSecretService = true;
    const QList<QByteArray> keys = runTask(UserKey::obtain(withService));
    // Put back before the assertions, since a failing ASSERT_EQ returns at once and would leave
    // the dead address to later tests.
    qputenv("DBUS_SESSION_BUS_ADDRESS", old);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(KeyFile(location().keyFilePath).read(), keys.first());
}

TEST_F(KeyTest, noPlaceForAKeyMeansNoProtection)
{
    // A plain file named config stands where the folder is needed, so config/sub cannot be made
    // and no key can be kept.
    QFile blocker(path(u"config"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(UserKey::obtainBlocking(location()).isEmpty());

    PasswordVault vault(location());
    runTask(vault.prepare());
    EXPECT_FALSE(vault.protect(u"secret"_s));
    // Without a key, text that was never sealed still passes through unchanged, while a sealed
    // form gives nothing instead of its raw text.
    EXPECT_EQ(vault.unprotect(u"typed"_s), u"typed"_s);
    EXPECT_FALSE(vault.unprotect(u"enc1:AAAA"_s));
}

TEST_F(KeyTest, vaultOpensWhatAnEarlierRunSealed)
{
    QString stored;
    {
        PasswordVault vault(location());
        runTask(vault.prepare());
        // The vault ends with this block, so the later one can only get the key from the file.
        stored = *vault.protect(u"s3cret"_s);
    }
    PasswordVault later(location());
    runTask(later.prepare());
    EXPECT_EQ(later.unprotect(stored), u"s3cret"_s);

    // Another user's key (another file) cannot open it.
    PasswordVault stranger(UserKey::Location{path(u"elsewhere/password.key"_s), false});
    runTask(stranger.prepare());
    EXPECT_FALSE(stranger.unprotect(stored));
}

TEST(PasswordVault, recognisesProtectedForms)
{
    EXPECT_TRUE(PasswordVault::isProtected(u"enc1:abc"_s));
    EXPECT_TRUE(PasswordVault::isProtected(u"dpapi1:abc"_s));
    EXPECT_FALSE(PasswordVault::isProtected(u"hunter2"_s));
    // The prefix counts only at the very start; one leading space makes it ordinary text.
    EXPECT_FALSE(PasswordVault::isProtected(u" enc1:abc"_s));
    EXPECT_FALSE(PasswordVault::isProtected(QString()));
}

} // namespace
