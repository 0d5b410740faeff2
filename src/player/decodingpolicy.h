#pragma once

#include "data/models/settingsenums.h"
#include "player/playbackphase.h"
#include "player/playbackstats.h"

#include <QList>
#include <QString>
#include <utility>

// One engine property and the value to give it.
using EngineSetting = std::pair<QString, QString>;

// Decides how the engine decodes under the settings' decoding mode, and what each statistics
// reading calls for: a reopen without hardware decoding when no picture comes, a warning and
// cheaper decoding when a large picture is decoded in software. Holds the per-item flags; the
// playback controller carries the decisions out.
class DecodingPolicy
{
public:
    explicit DecodingPolicy(DecodeMode mode = DecodeMode::automatic) : m_mode(mode) {}

    // What one reading calls for.
    struct Verdict
    {
        // Reopen the item with hardware decoding off (once per item); nothing else this time.
        bool retryInSoftware = false;
        std::optional<PlaybackWarning> warning;
        // Switch cheaper decoding on now (it is new for this item).
        bool applyFastDecoding = false;
    };

    DecodeMode mode() const { return m_mode; }

    // A new item: forget what the last one needed.
    void reset();

    // Hardware decoding and picture quality for each open. Under `performance` the fast settings
    // come first (see takeFastDecoding).
    QList<EngineSetting> openSettings() const;
    // Marks cheaper decoding as applied for this item; false when it already was.
    bool takeFastDecoding();
    static QList<EngineSetting> fastDecodingSettings();

    // `audioOnly`: sound advances while the reading has no picture width.
    Verdict judge(const PlaybackStats& stats, bool audioOnly);

    bool softwareDecodingForced() const { return m_softwareForced; }
    bool fastDecodingApplied() const { return m_fastApplied; }
    int audioOnlyCount() const { return m_audioOnlyCount; }
    // The software retry is under way: the count starts again for the reopened item.
    void restartAudioOnlyCount() { m_audioOnlyCount = 0; }

private:
    DecodeMode m_mode;
    bool m_softwareForced = false;
    bool m_fastApplied = false;
    int m_audioOnlyCount = 0;
};
