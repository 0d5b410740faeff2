#pragma once

#include "core/failure.h"

#include <QString>

// The failures a playback ends with, put into words the viewer can act on. The engine's own text
// or the reconnect reason stays with the failure as its cause, for the log and diagnostics.
namespace PlaybackFailures {

// Reads the engine's error text for the likely reason (refused, gone, timed out, ...).
Failure fromEngineText(const QString& text);
// A live stream that kept dropping and did not come back.
Failure lost(const QString& reason);

} // namespace PlaybackFailures
