/*
 * Checks how profiles are stored, ordered, marked as used or active and removed, and how their
 * passwords are kept out of the document in readable form. Tests act through the fixture's
 * repository and then often call restart(), whose repository shares no memory with the first and
 * so shows what reached the disk. Its vault uses the same key path, which is what lets it open
 * passwords sealed before. Where the stored form itself matters, tests read or plant the document
 * text directly.
 */
#include "data/repo/profilerepository.h"
#include "data/secrets/passwordvault.h"
#include "repotestbase.h"

#include <QSignalSpy>
#include <QUrl>
#include <boost/json.hpp>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Readable failures: the stored form of a profile, with the password in memory.
void PrintTo(const Profile& p, std::ostream* os)
{
    *os << p.id.toStdString() << " " << p.name.toStdString() << " " << p.baseUrl.toString().toStdString()
        << " " << p.username.toStdString() << "/" << p.password.toStdString()
        << " epg=" << (p.epgUrl ? p.epgUrl->toString().toStdString() : "(none)")
        << " created=" << p.createdAt.toMSecsSinceEpoch()
        << " used=" << (p.lastUsedAt ? p.lastUsedAt->toMSecsSinceEpoch() : -1);
}

namespace {

class ProfileRepositoryTest : public StoreTest
{
protected:
    // A repository as a new run makes it: a fresh store handle and vault over the same folders.
    std::unique_ptr<ProfileRepository> restart() const
    {
        return std::make_unique<ProfileRepository>(openStore(), newVault());
    }

    std::shared_ptr<PasswordVault> newVault() const
    {
        // All vaults made here share one key path, so any of them can open what another sealed. A
        // test that needs a different user gives a different path, as the stranger repository
        // does.
        return std::make_shared<PasswordVault>(UserKey::Location{path(u"config/password.key"_s), false});
    }

    // The creation time is the same for every profile and no last use is set, so a test about
    // ordering must set its own times.
    static Profile profile(const QString& id, const QString& password = u"pw-"_s + QString::number(7))
    {
        Profile p;
        p.id = id;
        p.name = u"Playlist "_s + id;
        p.baseUrl = QUrl(u"http://tv.example.com:8080"_s);
        p.username = u"user"_s;
        p.password = password;
        p.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000000);
        return p;
    }

    static QStringList ids(const QList<Profile>& list)
    {
        QStringList ids;
        for (const Profile& p : list)
            ids << p.id;
        return ids;
    }

    // Must stay declared before repository: members are initialised in declaration order, and
    // repository is built from this pointer.
    std::shared_ptr<PasswordVault> vault = newVault();
    ProfileRepository repository{store, vault};
};

TEST_F(ProfileRepositoryTest, listsMostRecentlyUsedFirstAndAppendsNewOnes)
{
    const QDateTime now = QDateTime::currentDateTime();
    Profile yesterday = profile(u"a"_s);
    yesterday.createdAt = now.addDays(-1);
    Profile hourAgo = profile(u"b"_s);
    hourAgo.createdAt = now.addDays(-30);
    hourAgo.lastUsedAt = now.addSecs(-3600);
    ASSERT_TRUE(runTask(repository.save(yesterday)).isOk());
    ASSERT_TRUE(runTask(repository.save(hourAgo)).isOk());
    // The order of this run stays as loaded; a new profile goes last even when newest.
    EXPECT_EQ(ids(runTask(repository.all())), (QStringList{u"a"_s, u"b"_s}));

    auto next = restart();
    // Now b leads, because it was used an hour ago while a has never been used. Creation dates
    // alone would give the opposite order, since a is one day old and b thirty.
    EXPECT_EQ(ids(runTask(next->all())), (QStringList{u"b"_s, u"a"_s}));
    Profile newest = profile(u"c"_s);
    newest.createdAt = now;
    newest.lastUsedAt = now;
    ASSERT_TRUE(runTask(next->save(newest)).isOk());
    EXPECT_EQ(ids(runTask(next->all())), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    // Saving an existing id replaces it in its place.
    ASSERT_TRUE(runTask(next->save(yesterday.copyWith({.name = u"Renamed"_s}))).isOk());
    const QList<Profile> list = runTask(next->all());
    EXPECT_EQ(ids(list), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    EXPECT_EQ(list[1].name, u"Renamed"_s);
}

TEST_F(ProfileRepositoryTest, profilesSurviveARestartWithTheirPasswords)
{
    Profile a = profile(u"a"_s, u"first secret"_s);
    a.epgUrl = QUrl(u"http://guide.example.com/x.xml"_s);
    a.userAgent = u"Agent/2"_s;
    a.format = StreamFormat::ts;
    // The final 1 shows whether milliseconds survive: stored in whole seconds, this would come
    // back as 1700000500000 and the comparison would fail.
    a.lastUsedAt = QDateTime::fromMSecsSinceEpoch(1700000500001);
    // The second profile covers the sparse case: no password, no user name, and an address whose
    // query must come back whole.
    Profile b = profile(u"b"_s, QString());
    b.kind = PlaylistKind::m3u;
    b.username.clear();
    b.baseUrl = QUrl(u"https://lists.example.com/get.m3u?token=abc"_s);
    // No guide address reads back as an empty one.
    b.epgUrl = QUrl();
    ASSERT_TRUE(runTask(repository.save(a)).isOk());
    ASSERT_TRUE(runTask(repository.save(b)).isOk());

    auto next = restart();
    // Only a has been used, so it comes first after the reload as well, and the lists can be
    // compared profile by profile.
    EXPECT_EQ(runTask(next->all()), (QList<Profile>{a, b}));
    EXPECT_EQ(runTask(next->byId(u"b"_s)), b);
    EXPECT_FALSE(runTask(next->byId(u"zz"_s)));
}

TEST_F(ProfileRepositoryTest, passwordsNeverReachTheDiskInAnyForm)
{
    // The space, slash, plus, at sign and non-ASCII letter are all changed by percent-encoding, so
    // the encoded search below differs from the raw one. The digits cover a password that
    // percent-encoding leaves as it is.
    const QStringList passwords{u"correct horse battery"_s, u"p@ss/wörd+1"_s, u"12345678"_s};
    for (qsizetype i = 0; i < passwords.size(); ++i)
        ASSERT_TRUE(runTask(repository.save(profile(QString::number(i), passwords[i]))).isOk());
    // Writes the document once more without a new password, so the search also covers a write that
    // only carries stored passwords along.
    ASSERT_TRUE(runTask(repository.touch(u"1"_s)).isOk());

    const QByteArray onDisk = documentText(u"profiles"_s);
    // With an empty text every search below would succeed without having looked at anything.
    ASSERT_FALSE(onDisk.isEmpty());
    for (const QString& password : passwords) {
        SCOPED_TRACE(password.toStdString());
        const QByteArray utf8 = password.toUtf8();
        for (const QByteArray& form : {utf8, utf8.toBase64(), utf8.toBase64(QByteArray::Base64UrlEncoding),
                                       utf8.toHex(), utf8.toPercentEncoding(),
                                       QByteArray::fromStdString(boost::json::serialize(
                                           boost::json::value(password.toStdString())))}) {
            EXPECT_FALSE(onDisk.contains(form)) << form.toStdString();
        }
        // Nor in the JSON escape of its non-ASCII letters.
        EXPECT_FALSE(onDisk.contains("\\u00f6"));
    }
    // Three saved passwords must give three sealed values, which shows that they were stored and
    // not just dropped. The search text has no space after the colon, so it depends on the
    // document being written compactly.
    EXPECT_EQ(onDisk.count("\"password\":\"enc1:"), passwords.size());
}

TEST_F(ProfileRepositoryTest, handTypedPasswordIsProtectedAtTheNextSave)
{
    // Planting works here although the fixture has already built its repository, because the list
    // is read at the first request and not in the constructor. A repository that had loaded
    // earlier would not see this text.
    plantDocument(u"profiles"_s,
                  R"([{"id": "a", "baseUrl": "http://h:1", "username": "u", "password": "typed-in"}])");
    EXPECT_EQ(runTask(repository.all()).first().password, u"typed-in"_s);
    // touch changes only the time of use, but it writes the document, and the plain password is
    // sealed in that write.
    ASSERT_TRUE(runTask(repository.touch(u"a"_s)).isOk());
    EXPECT_FALSE(documentText(u"profiles"_s).contains("typed-in"));
    EXPECT_EQ(runTask(restart()->all()).first().password, u"typed-in"_s);
}

TEST_F(ProfileRepositoryTest, unreadablePasswordReadsEmptyButIsNotErased)
{
    ASSERT_TRUE(runTask(repository.save(profile(u"a"_s, u"old secret"_s))).isOk());
    const QByteArray sealed = documentText(u"profiles"_s);
    // Another user (another key) reads the document.
    ProfileRepository stranger(
        openStore(), std::make_shared<PasswordVault>(UserKey::Location{path(u"other/key"_s), false}));
    // The other key cannot open the sealed value, so the password comes back empty while the
    // profile itself stays in the list.
    const QList<Profile> seen = runTask(stranger.all());
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().password.isEmpty());

    // Touching keeps the stored value as it was, so the right key still opens it.
    ASSERT_TRUE(runTask(stranger.touch(u"a"_s)).isOk());
    EXPECT_EQ(runTask(restart()->all()).first().password, u"old secret"_s);
    // A password typed again replaces it.
    ASSERT_TRUE(runTask(stranger.save(seen.first().copyWith({.password = u"new secret"_s}))).isOk());
    // restart() would not do here: the new password was sealed with the stranger's key, so reading
    // it back takes a vault over that same key path.
    EXPECT_EQ(runTask(ProfileRepository(openStore(), std::make_shared<PasswordVault>(
                                                         UserKey::Location{path(u"other/key"_s), false}))
                          .all())
                  .first()
                  .password,
              u"new secret"_s);
    EXPECT_NE(documentText(u"profiles"_s), sealed);
}

TEST_F(ProfileRepositoryTest, failedWriteKeepsTheListInMemory)
{
    ASSERT_TRUE(runTask(repository.save(profile(u"a"_s))).isOk());
    // A folder where the temporary file must go makes every write of the document fail.
    ASSERT_TRUE(QDir(store.directory()).mkdir(u"profiles.json.writing"_s));
    // Created after the successful save, so it would count only signals from the two failed
    // changes. Neither may show in memory: b is not added, a is not taken out, and no change is
    // announced.
    QSignalSpy changed(&repository, &ProfileRepository::changed);
    const Result<void> saved = runTask(repository.save(profile(u"b"_s)));
    ASSERT_FALSE(saved.isOk());
    EXPECT_EQ(saved.failure().kind(), FailureKind::storage);
    EXPECT_EQ(ids(runTask(repository.all())), QStringList{u"a"_s});
    EXPECT_FALSE(runTask(repository.remove(u"a"_s)).isOk());
    EXPECT_EQ(ids(runTask(repository.all())), QStringList{u"a"_s});
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ProfileRepositoryTest, overlappingSavesKeepEachOther)
{
    // All three changes are requested before the first is waited for. If one of them wrote a list
    // read before its neighbour's change, a profile or the time of use would be missing after the
    // restart. The touch also needs a to be in the list by its turn, or it would be ignored as an
    // unknown id.
    auto first = repository.save(profile(u"a"_s));
    auto second = repository.save(profile(u"b"_s));
    auto third = repository.touch(u"a"_s);
    EXPECT_TRUE(runTask(std::move(first)).isOk());
    EXPECT_TRUE(runTask(std::move(second)).isOk());
    EXPECT_TRUE(runTask(std::move(third)).isOk());
    const QList<Profile> list = runTask(restart()->all());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, u"a"_s);
    EXPECT_TRUE(list[0].lastUsedAt);
}

TEST_F(ProfileRepositoryTest, touchMarksUseAndIgnoresUnknownIds)
{
    ASSERT_TRUE(runTask(repository.save(profile(u"a"_s))).isOk());
    // Taken between the save and the touch, this is the lower bound for the new time. The check
    // allows equality because both clock readings can fall in the same millisecond.
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(runTask(repository.touch(u"a"_s)).isOk());
    const auto touched = runTask(repository.byId(u"a"_s));
    ASSERT_TRUE(touched && touched->lastUsedAt);
    EXPECT_GE(*touched->lastUsedAt, before);

    QSignalSpy changed(&repository, &ProfileRepository::changed);
    EXPECT_TRUE(runTask(repository.touch(u"nobody"_s)).isOk());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ProfileRepositoryTest, activeMark)
{
    EXPECT_FALSE(runTask(repository.activeId()));
    EXPECT_FALSE(runTask(repository.active()));
    ASSERT_TRUE(runTask(repository.save(profile(u"a"_s))).isOk());
    runTask(repository.setActive(u"a"_s));
    EXPECT_EQ(runTask(restart()->active())->id, u"a"_s);
    // The mark is just an id and is not checked against the list. activeId gives "gone" back,
    // while active finds no profile for it and returns nothing.
    runTask(repository.setActive(u"gone"_s));
    EXPECT_EQ(runTask(repository.activeId()), u"gone"_s);
    EXPECT_FALSE(runTask(repository.active()));
    runTask(repository.setActive(std::nullopt));
    // Clearing the mark writes an explicit null; the document itself stays.
    EXPECT_EQ(documentText(u"active_profile"_s), R"({"id":null})");
}

TEST_F(ProfileRepositoryTest, removeDeletesThePlaylistFilesAndMovesTheActiveMark)
{
    // The id 42 is also the beginning of 420, so a removal that matched files by "p_42" without
    // the following underscore would delete the other playlist's data too.
    for (const QString& id : {u"42"_s, u"420"_s, u"7"_s})
        ASSERT_TRUE(runTask(repository.save(profile(id))).isOk());
    runTask(repository.setActive(u"42"_s));
    const QDir folder(store.directory());
    const QStringList files{u"p_42_userdata.json"_s,      u"p_42_m1_userdata.json"_s, u"p_42_live.jsonz"_s,
                            u"p_42_live.jsonz.writing"_s, u"p_420_userdata.json"_s,   u"settings.json"_s};
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }

    ASSERT_TRUE(runTask(repository.remove(u"42"_s)).isOk());
    // Three files of playlist 42 are gone, including the one with the extra "m1" part, while the
    // ".writing" file stays. In the sorted listing p_420 comes before p_42_ because the character
    // 0 sorts before the underscore.
    EXPECT_EQ(folder.entryList({u"p_*"_s, u"settings*"_s}, QDir::Files, QDir::Name),
              (QStringList{u"p_420_userdata.json"_s, u"p_42_live.jsonz.writing"_s, u"settings.json"_s}));
    // The removed playlist was the active one, so the mark moves to 420, the first of those left.
    EXPECT_EQ(runTask(repository.activeId()), u"420"_s);
    EXPECT_EQ(ids(runTask(restart()->all())), (QStringList{u"420"_s, u"7"_s}));

    // Removing another playlist leaves the mark alone; removing the last leaves none.
    ASSERT_TRUE(runTask(repository.remove(u"7"_s)).isOk());
    EXPECT_EQ(runTask(repository.activeId()), u"420"_s);
    ASSERT_TRUE(runTask(repository.remove(u"420"_s)).isOk());
    EXPECT_FALSE(runTask(repository.activeId()));
    EXPECT_EQ(documentText(u"active_profile"_s), R"({"id":null})");
}

TEST_F(ProfileRepositoryTest, unreadableDocumentGivesNoProfiles)
{
    plantDocument(u"profiles"_s, "not json at all");
    EXPECT_TRUE(runTask(repository.all()).isEmpty());
    // An object with numbered keys is read like an array, and the entry without a baseUrl is
    // dropped, so x remains. This needs restart(), because the first repository already holds its
    // empty list.
    plantDocument(u"profiles"_s, R"({"0": {"id": "x", "baseUrl": "http://h"}, "1": {"id": "y"}})");
    EXPECT_EQ(ids(runTask(restart()->all())), QStringList{u"x"_s});
}

} // namespace
