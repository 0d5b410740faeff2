/*
 * Sorts the end of a transfer into a Failure, timeouts first, then connection errors, and logs
 * only what is left over.
 */
#include "data/net/networkfailure.h"

#include "core/failures.h"
#include "core/log.h"

using namespace Qt::StringLiterals;

namespace NetworkFailure {

Failure of(const HttpTransferEnd& end, const QString& unexpectedTag, const Failure& unexpected)
{
    // Tested before the connection check: a timeout aborts the reply, which leaves
    // OperationCanceledError, and isConnectionError would accept that too.
    if (end.how == HttpTransferEnd::How::timedOut)
        return Failures::timeout(end.errorText);
    if (end.isConnectionError())
        return Failures::network(end.errorText);
    const StackTrace stack = StackTrace::current();
    log().error(unexpectedTag, end.errorText, stack);
    return unexpected;
}

Failure tls(const HttpTransferEnd& end)
{
    return Failures::network(end.errorText)
        .copyWith(u"Could not establish a secure connection. If the panel is http-only, use http:// rather than https://."_s);
}

} // namespace NetworkFailure
