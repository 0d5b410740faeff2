#pragma once

#include "core/result.h"
#include "player/mediatrack.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the playback controller needs from a media player: commands, engine properties, the state
// it reads directly and the event streams (as signals). The controller owns exactly one engine;
// tests give it a scripted one. Every command answers asynchronously and never blocks the loop.
// After dispose() no signal is emitted and every command answers with an error at once.
class MediaEngine : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A media engine is created by its playback controller")

public:
    using QObject::QObject;

    // Loads the address and starts playing it; the headers go with every HTTP request (none when
    // the map is empty). Answers once the engine has taken the request, not when playback starts:
    // buffering is reported from here until the first frame, and playing only from that frame.
    virtual QCoro::Task<Result<void>> open(QString address, QMap<QString, QString> headers) = 0;
    virtual QCoro::Task<Result<void>> playPause() = 0;
    // Pauses without toggling, for callers that must not resume by accident.
    virtual QCoro::Task<Result<void>> pause() = 0;
    virtual QCoro::Task<Result<void>> seek(qint64 positionMs) = 0;
    // 0.25 to 4.
    virtual QCoro::Task<Result<void>> setRate(double factor) = 0;
    // 0 to 100.
    virtual QCoro::Task<Result<void>> setVolume(double level) = 0;
    virtual QCoro::Task<Result<void>> setAudioTrack(MediaTrack track) = 0;
    virtual QCoro::Task<Result<void>> setSubtitleTrack(MediaTrack track) = 0;

    // Whether the engine understands libmpv property names; without it callers skip property steps.
    virtual bool hasPropertyAccess() const = 0;
    // The value is handed to the engine as text; the engine's error comes back as the failure's message.
    virtual QCoro::Task<Result<void>> setEngineProperty(QString name, QString value) = 0;
    // The value as text, empty when the engine has none right now.
    virtual QCoro::Task<Result<QString>> engineProperty(QString name) = 0;

    // Stops playback and all deliveries. Safe to call more than once.
    virtual void dispose() = 0;
    virtual bool isDisposed() const = 0;

    virtual bool isPlaying() const = 0;
    virtual bool isBuffering() const = 0;
    virtual bool isCompleted() const = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual QList<MediaTrack> audioTracks() const = 0;
    virtual QList<MediaTrack> subtitleTracks() const = 0;
    virtual MediaTrack selectedAudioTrack() const = 0;
    virtual MediaTrack selectedSubtitleTrack() const = 0;

    // The failure a command reports for an engine error text.
    static Failure engineFailure(const QString& errorText);

Q_SIGNALS:
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    // How far the engine has read ahead (absolute, in milliseconds of media time).
    void bufferChanged(qint64 bufferedUntilMs);
    // True from open until the first frame and while playback waits for data. It goes up before
    // playing goes down when a new item replaces a playing one, and playing goes up before it goes
    // down at the first frame. After a failed open it stays up until the next open.
    void bufferingChanged(bool buffering);
    // True while an item's frames advance: its first frame was shown, it is not paused and not at
    // its end.
    void playingChanged(bool playing);
    void completedChanged(bool completed);
    // The engine's own error text, for example "loading failed: http: HTTP error 404 Not Found".
    void errorOccurred(const QString& text);
    // Track lists or the selected tracks changed.
    void tracksChanged();
};
