#pragma once

#include "player/mediaengine.h"

#include <QMap>
#include <QSet>
#include <QStringList>
#include <chrono>

// A scripted media engine: every command is written to `calls` and answers at once; the test
// moves its state and sends its events with the helpers below.
class FakeMediaEngine final : public MediaEngine
{
    Q_OBJECT

public:
    using MediaEngine::MediaEngine;

    // "open URL", "set NAME=VALUE", "get NAME", "seek MS", "playPause", "pause", "rate X",
    // "volume X", "audio ID", "subtitle ID", "dispose"; commands after dispose are written too.
    QStringList calls;
    // What engineProperty answers; a missing name answers empty text.
    QMap<QString, QString> properties;
    // Names whose reads and writes fail with "property unavailable".
    QSet<QString> refused;
    bool propertyAccess = true;
    // How long property writes take to answer; zero answers at once. A slow engine lets a test
    // overtake an open that is still setting its properties.
    std::chrono::milliseconds propertyDelay{0};

    // The calls that start with `prefix`, e.g. "set " or "open ".
    QStringList callsStartingWith(const QString& prefix) const;
    int openCount() const { return int(callsStartingWith(QStringLiteral("open ")).size()); }

    // Events, with the state that goes with them.
    void startBuffering();
    // First frame: playing goes up, then buffering ends (as libmpv reports it).
    void showFirstFrame();
    void setPlaying(bool playing);
    void setPosition(qint64 ms);
    void setDuration(qint64 ms);
    void complete();
    void fail(const QString& text);
    void setTracks(QList<MediaTrack> audio, QList<MediaTrack> subtitles);

    QCoro::Task<Result<void>> open(QString address, QMap<QString, QString> headers) override;
    QCoro::Task<Result<void>> playPause() override;
    QCoro::Task<Result<void>> pause() override;
    QCoro::Task<Result<void>> seek(qint64 positionMs) override;
    QCoro::Task<Result<void>> setRate(double factor) override;
    QCoro::Task<Result<void>> setVolume(double level) override;
    QCoro::Task<Result<void>> setAudioTrack(MediaTrack track) override;
    QCoro::Task<Result<void>> setSubtitleTrack(MediaTrack track) override;
    bool hasPropertyAccess() const override { return propertyAccess; }
    QCoro::Task<Result<void>> setEngineProperty(QString name, QString value) override;
    QCoro::Task<Result<QString>> engineProperty(QString name) override;
    void dispose() override;
    bool isDisposed() const override { return m_disposed; }

    bool isPlaying() const override { return m_playing; }
    bool isBuffering() const override { return m_buffering; }
    bool isCompleted() const override { return m_completed; }
    qint64 position() const override { return m_position; }
    qint64 duration() const override { return m_duration; }
    QList<MediaTrack> audioTracks() const override { return m_audio; }
    QList<MediaTrack> subtitleTracks() const override { return m_subtitles; }
    MediaTrack selectedAudioTrack() const override { return MediaTrack::automatic(); }
    MediaTrack selectedSubtitleTrack() const override { return MediaTrack::automatic(); }

private:
    Result<void> answer(const QString& call);

    bool m_disposed = false;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_completed = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    QList<MediaTrack> m_audio{MediaTrack::automatic(), MediaTrack::none()};
    QList<MediaTrack> m_subtitles{MediaTrack::automatic(), MediaTrack::none()};
};
