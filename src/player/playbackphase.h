#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The states of a playback controller and the warnings it can show, as QML enumerations.
namespace PlaybackEnums {
Q_NAMESPACE
QML_NAMED_ELEMENT(Playback)

enum class PlaybackPhase
{
    Idle,
    Opening,
    Buffering,
    Playing,
    Paused,
    Ended,
    Failed
};
Q_ENUM_NS(PlaybackPhase)

enum class PlaybackWarning
{
    AudioOnly,       // sound plays but no picture is decoded, even in software
    SoftwareDecoding // a large picture is decoded in software and may drop frames
};
Q_ENUM_NS(PlaybackWarning)

} // namespace PlaybackEnums

using PlaybackPhase = PlaybackEnums::PlaybackPhase;
using PlaybackWarning = PlaybackEnums::PlaybackWarning;
