/*
 * Runs coroutines that nobody awaits and turns whatever escapes them into an error log entry.
 */
#include "core/zone.h"

#include "core/errortext.h"
#include "core/log.h"

using namespace Qt::StringLiterals;

void logZoneError(std::exception_ptr error)
{
    log().error(u"zone"_s, describeException(error), StackTrace::current(2));
}

namespace {

QCoro::Task<void> guarded(QCoro::Task<void> task)
{
    // Holds the failure past the handler, so logging starts only once the catch block has ended.
    std::exception_ptr error;
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logZoneError(error);
}

} // namespace

void runDetached(QCoro::Task<void> task)
{
    guarded(std::move(task)); // the coroutine frame outlives the discarded task handle
}
