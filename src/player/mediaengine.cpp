/*
 * Builds a playback failure that carries the engine's error text twice.
 */
#include "player/mediaengine.h"

Failure MediaEngine::engineFailure(const QString& errorText)
{
    return Failure(FailureKind::playback, errorText, std::nullopt, {}, errorText);
}
