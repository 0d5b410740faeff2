#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The states of a playback controller and the warnings it can show, as QML enumerations.
namespace PlaybackEnums {
Q_NAMESPACE
QML_NAMED_ELEMENT(Playback)

enum class PlaybackPhase
{
    idle,
    opening,
    buffering,
    playing,
    paused,
    ended,
    failed
};
Q_ENUM_NS(PlaybackPhase)

enum class PlaybackWarning
{
    audioOnly,       // sound plays but no picture is decoded, even in software
    softwareDecoding // a large picture is decoded in software and may drop frames
};
Q_ENUM_NS(PlaybackWarning)

} // namespace PlaybackEnums

using PlaybackPhase = PlaybackEnums::PlaybackPhase;
using PlaybackWarning = PlaybackEnums::PlaybackWarning;
