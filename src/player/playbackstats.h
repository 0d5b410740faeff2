#pragma once

#include <QCoroTask>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class MediaEngine;

// One reading of the engine's decoding figures, taken every few seconds while something plays.
// Every figure may be missing: engines leave properties empty until they know them.
struct PlaybackStats
{
    Q_GADGET
    QML_VALUE_TYPE(playbackStats)
    Q_PROPERTY(QString resolutionLabel READ resolutionLabel CONSTANT)
    Q_PROPERTY(QString decoderLabel READ decoderLabel CONSTANT)
    Q_PROPERTY(QString videoFormat READ videoFormatText CONSTANT)
    Q_PROPERTY(bool hasFps READ hasFps CONSTANT)
    Q_PROPERTY(double fps READ fpsValue CONSTANT)
    Q_PROPERTY(int droppedFrames READ droppedValue CONSTANT)
    Q_PROPERTY(bool isHardwareDecoded READ isHardwareDecoded CONSTANT)

public:
    std::optional<QString> hwdec;
    std::optional<QString> videoFormat;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<double> fps;
    std::optional<qint64> droppedFrames;

    // Builds a reading from the engine's texts; empty or unreadable texts count as missing.
    static PlaybackStats fromTexts(const QString& hwdec, const QString& videoFormat, const QString& width,
                                   const QString& height, const QString& fps, const QString& droppedFrames);
    // Reads the six properties one after the other. Nothing when the engine went away meanwhile.
    static QCoro::Task<std::optional<PlaybackStats>> read(QPointer<MediaEngine> engine);

    bool isHardwareDecoded() const;
    QString resolutionLabel() const;
    QString decoderLabel() const;
    // A large picture decoded in software.
    bool isStruggling() const;
    // One line for the log, e.g. "h264 1920x1080 @ 25fps - d3d11va (hardware)".
    QString toText() const;

    bool operator==(const PlaybackStats&) const = default;

private:
    QString videoFormatText() const { return videoFormat.value_or(QString()); }
    bool hasFps() const { return fps.has_value(); }
    double fpsValue() const { return fps.value_or(0); }
    int droppedValue() const { return int(droppedFrames.value_or(0)); }
};

Q_DECLARE_METATYPE(PlaybackStats)
