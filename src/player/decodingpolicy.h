#pragma once

#include "data/models/settingsenums.h"
#include "player/playbackphase.h"
#include "player/playbackstats.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class MediaEngine;

// One engine property and the value to give it.
using EngineSetting = std::pair<QString, QString>;

// How the engine decodes under the settings' decoding mode. Reads the engine's statistics while
// something plays and reacts: when sound plays without a picture it asks for one reopen with
// hardware decoding off, when a large picture is decoded in software it warns and, under `auto`,
// switches cheaper decoding on. Holds the per-item flags; the playback controller owns it, starts
// it after each open and resets it on each load. Event-loop only.
class DecodingPolicy : public QObject
{
    Q_OBJECT

public:
    // What one reading calls for.
    struct Verdict
    {
        // Reopen the item with hardware decoding off (once per item); nothing else this time.
        bool retryInSoftware = false;
        std::optional<PlaybackWarning> warning;
        // Switch cheaper decoding on now (it is new for this item).
        bool applyFastDecoding = false;
    };

    // `position` answers the controller's playback position (for the sound-without-picture check).
    DecodingPolicy(DecodeMode mode, MediaEngine* engine, std::chrono::milliseconds readingInterval,
                   std::function<qint64()> position, QObject* parent = nullptr);

    DecodeMode mode() const { return m_mode; }

    // A new item: forget what the last one needed.
    void reset();
    // The properties every open sets, and under `performance` cheaper decoding first.
    QCoro::Task<void> prepareOpen();
    QList<EngineSetting> openSettings() const;
    // Readings every interval from now on, starting with no statistics.
    void startReadings();
    void stopReadings() { m_timer.stop(); }
    // For good: no reading, property or signal follows.
    void dispose();

    // Cheaper decoding, at most once per item; failures are logged and the next property tried.
    QCoro::Task<void> applyFastDecoding();
    // Sets hwdec to "no" for the software retry; false (logged) when the engine refused.
    QCoro::Task<bool> disableHardwareDecoding();

    // The decision for one reading; `audioOnly`: sound advances while the picture has no width.
    Verdict judge(const PlaybackStats& stats, bool audioOnly);
    static QList<EngineSetting> fastDecodingSettings();

    const std::optional<PlaybackStats>& stats() const { return m_stats; }
    bool isAudioOnly() const;
    bool softwareDecodingForced() const { return m_softwareForced; }
    bool fastDecodingApplied() const { return m_fastApplied; }

Q_SIGNALS:
    void readingTaken();
    void warningRaised(PlaybackWarning warning);
    // Hardware decoding was switched off; the item must be opened again to take effect.
    void reopenNeeded();

private:
    QCoro::Task<void> read();
    QCoro::Task<void> retryInSoftware();
    bool isActive() const;

    DecodeMode m_mode;
    QPointer<MediaEngine> m_engine;
    std::function<qint64()> m_position;
    QTimer m_timer;
    std::optional<PlaybackStats> m_stats;
    bool m_logged = false;
    bool m_softwareForced = false;
    bool m_fastApplied = false;
    int m_audioOnlyCount = 0;
    bool m_disposed = false;
};
