#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How the picture fills the video view; the playback controller chooses it.
namespace VideoFitType {
Q_NAMESPACE
QML_NAMED_ELEMENT(VideoFit)

enum class VideoFit {
    Fit,     // the whole picture is visible, bars where the shapes differ
    Fill,    // the picture covers the view and is cropped
    Stretch, // the picture is stretched to the view
};
Q_ENUM_NS(VideoFit)

} // namespace VideoFitType

using VideoFit = VideoFitType::VideoFit;
