/*
 * Pins down the error model: the failures built by the standard factories, the Result type that
 * carries either a value or a failure, and the guard that turns exceptions from a coroutine into a
 * Result. A failure holds a kind, an English message and, where there is one, a key for the
 * message. The guard tests run their coroutine to completion and then read the shared log, because
 * what was logged is part of the behaviour under test.
 */
#include "core/failures.h"
#include "core/result.h"
#include "support/taskrunner.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

TEST(Failures, StandardFactoriesCarryMessageKeyAndKind)
{
    // An empty key means that the message has to be shown as it stands, since there is no key to
    // look up in its place.
    struct Row
    {
        const char* name;
        Failure failure;
        FailureKind kind;
        QString message;
        std::optional<QString> key;
        bool retryable;
    };
    // The key belongs to the standard wording: auth() carries one, but auth() with a message of
    // its own does not, as the key would bring back the default text. badResponse and notAPlaylist
    // share a kind and differ only in message and key, so the kind alone cannot tell them apart.
    // Rejected credentials, missing items and storage trouble are the cases that are not
    // retryable.
    const std::vector<Row> rows = {
        {"network", Failures::network(), FailureKind::network,
         u"Could not reach the server. Check your internet connection."_s, u"failure.network.body"_s, true},
        {"timeout", Failures::timeout(), FailureKind::timeout, u"The server took too long to respond."_s,
         u"failure.timeout.body"_s, true},
        {"auth default", Failures::auth(), FailureKind::auth, u"Your username or password was rejected."_s,
         u"failure.auth.body"_s, false},
        {"auth own message", Failures::auth(u"Account banned"_s), FailureKind::auth, u"Account banned"_s,
         std::nullopt, false},
        {"notFound", Failures::notFound(u"That film"_s), FailureKind::notFound, u"That film could not be found."_s,
         std::nullopt, false},
        {"badResponse", Failures::badResponse(), FailureKind::badResponse,
         u"The server sent a response this app could not read."_s, u"failure.badResponse.body"_s, true},
        {"notAPlaylist", Failures::notAPlaylist(), FailureKind::badResponse,
         u"That address answered, but it was not a playlist. Check the link."_s,
         u"failure.badResponse.notPlaylist"_s, true},
        {"storage", Failures::storage(), FailureKind::storage, u"Could not read or write local data."_s,
         u"failure.storage.body"_s, false},
        {"playback", Failures::playback(u"Stream lost"_s, u"raw"_s, u"failure.playback.lost"_s),
         FailureKind::playback, u"Stream lost"_s, u"failure.playback.lost"_s, true},
        {"unknown", Failures::unknown(), FailureKind::unknown, u"Something went wrong."_s,
         u"failure.unknown.body"_s, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.failure.kind(), row.kind);
        EXPECT_EQ(row.failure.message(), row.message);
        EXPECT_EQ(row.failure.messageKey(), row.key);
        EXPECT_EQ(row.failure.isRetryable(), row.retryable);
    }
}

TEST(Failures, ServerKeepsStatusAndPlaceholder)
{
    // The status is kept as a number, as the "status" argument for filling a message found by key,
    // and inside the English text. toString() adds it after the kind, "server 503", while a
    // failure without a status shows the kind alone.
    const Failure failure = Failures::server(503);
    EXPECT_EQ(failure.status(), 503);
    EXPECT_EQ(failure.messageArgs().value(u"status"_s), u"503"_s);
    EXPECT_EQ(failure.messageKey(), u"failure.server.body"_s);
    EXPECT_EQ(failure.toString(), u"Failure(server 503): The server reported an error (503)."_s);
    EXPECT_EQ(Failures::timeout().toString(), u"Failure(timeout): The server took too long to respond."_s);
}

TEST(Failures, CopyWithKeepsKeyUnlessGivenOne)
{
    const Failure original = Failures::network(u"socket closed"_s);
    // Changing the words leaves the key and the cause as they were, so text looked up by key is
    // unaffected. Only a second argument replaces the key.
    const Failure reworded = original.copyWith(u"Other words for the log"_s);
    EXPECT_EQ(reworded.message(), u"Other words for the log"_s);
    EXPECT_EQ(reworded.messageKey(), u"failure.network.body"_s);
    EXPECT_EQ(reworded.cause(), u"socket closed"_s);
    EXPECT_EQ(original.copyWith(u"x"_s, u"failure.other"_s).messageKey(), u"failure.other"_s);
    EXPECT_EQ(failureTitleKey(FailureKind::badResponse), u"failure.badResponse.title"_s);
}

TEST(Result, OkAndErrAccessors)
{
    const Result<int> ok = Ok(5);
    const Result<int> err = Err{Failures::timeout()};
    EXPECT_TRUE(ok.isOk());
    EXPECT_EQ(ok.valueOrNull(), 5);
    EXPECT_FALSE(ok.failureOrNull());
    EXPECT_FALSE(err.isOk());
    EXPECT_FALSE(err.valueOrNull());
    EXPECT_EQ(err.failureOrNull()->kind(), FailureKind::timeout);
    EXPECT_EQ(err.valueOr(7), 7);
    EXPECT_EQ(ok.toString(), u"Ok(5)"_s);
    EXPECT_EQ(err.toString(), u"Err(Failure(timeout): The server took too long to respond.)"_s);

    // map may change the type: 5 becomes 10 and then the text "10". On a failed result there is no
    // value to pass to the function, so the failure moves over unchanged into the new type.
    const Result<QString> mapped = ok.map([](int v) { return QString::number(v * 2); });
    EXPECT_EQ(mapped.valueOrNull(), u"10"_s);
    const Result<QString> mappedErr = err.map([](int v) { return QString::number(v); });
    EXPECT_EQ(mappedErr.failureOrNull()->kind(), FailureKind::timeout);

    // Just one of the two functions is run, the first for a value: 5 + 1 gives 6.
    EXPECT_EQ(ok.fold([](int v) { return v + 1; }, [](const Failure&) { return -1; }), 6);
    // Hands a failure on from a Result<int> to a Result<void>, using the err factory itself as the
    // second function. The first lambda spells out its return type so that both branches agree.
    const Result<void> passedOn = err.fold([](int) -> Result<void> { return Ok(); }, Result<void>::err);
    EXPECT_EQ(passedOn.failureOrNull()->kind(), FailureKind::timeout);
    const Result<void> done = Ok();
    EXPECT_TRUE(done.isOk());
    EXPECT_EQ(done.toString(), u"Ok()"_s);
}

class GuardTest : public ::testing::Test
{
protected:
    // The guard writes to the shared log, so the tests can count entries only if they start from
    // an empty one.
    void SetUp() override { log().clear(); }
};

TEST_F(GuardTest, ThrownFailurePassesThroughUnlogged)
{
    const Failure thrown = Failures::auth(u"Banned"_s);
    const Result<int> result = runTask(Result<int>::guard(
        [thrown]() -> QCoro::Task<int> {
            // The co_return below is never reached, but it is what makes this lambda a coroutine.
            // Without it the lambda would be an ordinary function and throw while being called,
            // not from inside the task that the guard awaits.
            throw thrown;
            co_return 1;
        },
        u"store.write:x"_s, [](const QString&, const StackTrace&) { return Failures::storage(); }));
    ASSERT_FALSE(result.isOk());
    // The converter would have given storage, so auth shows that a thrown Failure skips it. Such
    // an error already has its kind and message, and it leaves no log entry.
    EXPECT_EQ(result.failure().kind(), FailureKind::auth);
    EXPECT_EQ(result.failure().message(), u"Banned"_s);
    EXPECT_TRUE(log().entries().isEmpty());
}

TEST_F(GuardTest, OtherErrorsAreLoggedUnderTagAndConverted)
{
    const Result<void> result = runTask(Result<void>::guard(
        []() -> QCoro::Task<void> {
            // An exception that is not a Failure takes the other path: its what() text is logged
            // as an error under the given tag, then passed to the converter, which here stores it
            // as the cause. As above, the co_return after it only makes the lambda a coroutine.
            throw std::runtime_error("disk full");
            co_return;
        },
        u"store.write:settings"_s,
        [](const QString& error, const StackTrace& stack) { return Failures::storage(error, stack); }));
    ASSERT_FALSE(result.isOk());
    EXPECT_EQ(result.failure().kind(), FailureKind::storage);
    EXPECT_EQ(result.failure().cause(), u"disk full"_s);
    const auto entries = log().entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].level, LogLevel::error);
    EXPECT_EQ(entries[0].tag, u"store.write:settings"_s);
    EXPECT_EQ(entries[0].message, u"disk full"_s);
}

TEST_F(GuardTest, ValueComesBackOk)
{
    // The converter is there because guard requires one; a result of unknown would show that it
    // had been used for a task that did not throw.
    const Result<QString> result = runTask(Result<QString>::guard(
        []() -> QCoro::Task<QString> { co_return u"fine"_s; }, u"t"_s,
        [](const QString&, const StackTrace&) { return Failures::unknown(); }));
    EXPECT_EQ(result.valueOrNull(), u"fine"_s);
}
