#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A short MPEG-TS clip played as an endless live stream: split into chunks at its keyframes and sent
// loop after loop with PTS/DTS/PCR moved on and continuity counters kept running, so players see one
// unbroken stream. A chunk's bytes depend only on its global number (TS and HLS agree). Immutable.
class TsLoop
{
public:
    static constexpr std::int64_t ticksPerSecond = 90000;

    // Reads the clip; loopTicks is the clip's length in 90 kHz ticks. Null when it is not usable TS.
    static std::shared_ptr<const TsLoop> load(const std::string& path, std::int64_t loopTicks);

    int chunksPerLoop() const { return static_cast<int>(m_chunkStarts.size()); }
    std::int64_t loopMs() const { return m_loopTicks / 90; }
    // Start of a global chunk on the stream's own clock, in milliseconds.
    std::int64_t chunkStartMs(std::int64_t globalChunk) const;
    // The global chunk playing at ms on the stream's clock.
    std::int64_t chunkAt(std::int64_t ms) const;
    std::string chunk(std::int64_t globalChunk) const;
    std::int64_t chunkSize(std::int64_t globalChunk) const;
    std::int64_t loopBytes() const { return static_cast<std::int64_t>(m_data.size()); }

private:
    TsLoop() = default;

    std::string m_data;
    std::int64_t m_loopTicks = 0;
    std::vector<std::size_t> m_chunkStarts; // packet index of each chunk
    std::vector<std::int64_t> m_chunkTicks; // keyframe time of each chunk, from the clip's start
    std::map<int, int> m_payloadPackets;    // per PID, packets carrying payload in one loop
};
