#pragma once

#include "core/failure.h"
#include "data/net/httptransfer.h"

// Turns a transfer that ended without a usable answer into the failure the user sees.
namespace NetworkFailure {

// A timeout gives the timeout failure, a connection problem the network failure. Anything else is
// logged at level error under `unexpectedTag` and answered with `unexpected`.
Failure of(const HttpTransferEnd& end, const QString& unexpectedTag, const Failure& unexpected);

// The network failure with the advice for panels that only speak plain http.
Failure tls(const HttpTransferEnd& end);

} // namespace NetworkFailure
