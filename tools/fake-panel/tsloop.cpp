/*
 * Turns a clip of 188-byte transport packets into an endless stream that is computed on demand.
 * load() reads the file once and notes where the keyframe chunks start, their times, and how many
 * payload packets each PID has. The const methods then split a global chunk number into a loop
 * index and a chunk within the loop. chunk() copies the stored bytes and patches the copy, so the
 * loaded clip stays unchanged and the same number gives the same bytes each time.
 */
#include "tsloop.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

constexpr std::size_t packetSize = 188;
// PTS, DTS and the PCR base are 33-bit counters, so sums are taken modulo this value: 2^33 - 1
// plus 90 ticks becomes 89.
constexpr std::int64_t wrap = 1LL << 33;

int pidOf(const unsigned char* p)
{
    return ((p[1] & 0x1F) << 8) | p[2];
}

// The 33 bits lie in five bytes as 3, 8, 7, 8 and 7 bits; the lowest bit of the first, third and
// fifth byte is a marker and is shifted out.
std::int64_t readTimestamp(const unsigned char* t)
{
    return (static_cast<std::int64_t>(t[0] >> 1 & 0x07) << 30) | (static_cast<std::int64_t>(t[1]) << 22) |
           (static_cast<std::int64_t>(t[2] >> 1) << 15) | (static_cast<std::int64_t>(t[3]) << 7) |
           static_cast<std::int64_t>(t[4] >> 1);
}

void writeTimestamp(unsigned char* t, std::int64_t value)
{
    value %= wrap;
    t[0] = static_cast<unsigned char>((t[0] & 0xF1) | ((value >> 29) & 0x0E));
    t[1] = static_cast<unsigned char>(value >> 22);
    t[2] = static_cast<unsigned char>(((value >> 14) & 0xFE) | 1);
    t[3] = static_cast<unsigned char>(value >> 7);
    t[4] = static_cast<unsigned char>(((value << 1) & 0xFE) | 1);
}

// Offset of the payload in a packet, or packetSize when it has none.
std::size_t payloadOffset(const unsigned char* p)
{
    const int control = p[3] >> 4 & 3;
    if (!(control & 1))
        return packetSize;
    // The adaptation field's length byte is p[4] and its content follows, so a length of 7 puts
    // the payload at 12, and 183 gives 188, which means none.
    if (control & 2)
        return std::min<std::size_t>(packetSize, 5 + p[4]);
    return 4;
}

// The PES timestamp fields of a packet that starts a PES: pointers to PTS and DTS (or null).
void pesTimestamps(unsigned char* p, unsigned char*& pts, unsigned char*& dts)
{
    pts = dts = nullptr;
    if (!(p[1] & 0x40))
        return;
    const std::size_t at = payloadOffset(p);
    if (at + 14 > packetSize)
        return;
    unsigned char* pes = p + at;
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1)
        return;
    const int flags = pes[7] >> 6;
    if (flags & 2)
        pts = pes + 9;
    if (flags == 3)
        dts = pes + 14;
}

bool isVideoPes(const unsigned char* p)
{
    const std::size_t at = payloadOffset(p);
    return at + 4 <= packetSize && (p[at + 3] & 0xF0) == 0xE0;
}

} // namespace

std::shared_ptr<const TsLoop> TsLoop::load(const std::string& path, std::int64_t loopTicks)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::shared_ptr<TsLoop> loop(new TsLoop);
    loop->m_data = bytes.str();
    loop->m_loopTicks = loopTicks;
    const std::size_t packets = loop->m_data.size() / packetSize;
    // chunkAt() divides by loopTicks, so zero must not get past here.
    if (packets == 0 || loopTicks <= 0)
        return nullptr;
    loop->m_data.resize(packets * packetSize);
    auto* data = reinterpret_cast<unsigned char*>(loop->m_data.data());

    std::size_t lastPat = 0;
    bool seenPat = false;
    for (std::size_t i = 0; i < packets; ++i) {
        unsigned char* p = data + i * packetSize;
        if (p[0] != 0x47)
            return nullptr;
        const int pid = pidOf(p);
        // The continuity counter advances only on packets with payload, so only those count
        // towards the per-loop step.
        if (payloadOffset(p) < packetSize)
            ++loop->m_payloadPackets[pid];
        if (pid == 0) {
            lastPat = i;
            seenPat = true;
        }
        unsigned char *pts, *dts;
        pesTimestamps(p, pts, dts);
        if (!pts)
            continue;
        // The flags byte p[5] exists only when the adaptation field is longer than zero.
        const bool randomAccess = (p[3] & 0x20) && p[4] > 0 && (p[5] & 0x40);
        // Video keyframes carry the random access flag; a chunk begins at the PAT/PMT before one.
        if (randomAccess && isVideoPes(p)) {
            // The first chunk takes in whatever precedes its keyframe. Later, a PAT at packet 100
            // with the keyframe at 102 starts the chunk at 100; with the keyframe at 110 the PAT
            // is too far back and the chunk starts at 110.
            const std::size_t start =
                loop->m_chunkStarts.empty() ? 0 : (seenPat && i - lastPat < 8 ? lastPat : i);
            loop->m_chunkStarts.push_back(start);
            loop->m_chunkTicks.push_back(readTimestamp(pts));
        }
    }
    if (loop->m_chunkStarts.empty())
        return nullptr;
    const std::int64_t base = loop->m_chunkTicks.front();
    for (auto& t : loop->m_chunkTicks)
        t -= base;
    loop->m_chunkTicks.front() = 0;
    return loop;
}

std::int64_t TsLoop::chunkStartMs(std::int64_t globalChunk) const
{
    // With 3 chunks in a 900000-tick loop and chunk 1 at 270000, global chunk 7 is loop 2, chunk
    // 1: (1800000 + 270000) / 90 = 23000 ms.
    const std::int64_t n = chunksPerLoop();
    const std::int64_t loopIndex = globalChunk / n;
    const std::int64_t c = globalChunk % n;
    return (loopIndex * m_loopTicks + m_chunkTicks[static_cast<std::size_t>(c)]) / 90;
}

std::int64_t TsLoop::chunkAt(std::int64_t ms) const
{
    const std::int64_t ticks = ms * 90;
    const std::int64_t loopIndex = ticks / m_loopTicks;
    const std::int64_t within = ticks % m_loopTicks;
    // Finds the last chunk starting at or before this moment, which needs the keyframe times in
    // ascending order. In the example of chunkStartMs(), 23000 ms leaves 270000 ticks, so c is 1
    // and the result 7.
    const auto after = std::upper_bound(m_chunkTicks.begin(), m_chunkTicks.end(), within);
    const std::int64_t c = std::max<std::int64_t>(0, (after - m_chunkTicks.begin()) - 1);
    return loopIndex * chunksPerLoop() + c;
}

std::int64_t TsLoop::chunkSize(std::int64_t globalChunk) const
{
    const std::size_t c = static_cast<std::size_t>(globalChunk % chunksPerLoop());
    const std::size_t end = c + 1 < m_chunkStarts.size() ? m_chunkStarts[c + 1] : m_data.size() / packetSize;
    return static_cast<std::int64_t>((end - m_chunkStarts[c]) * packetSize);
}

std::string TsLoop::chunk(std::int64_t globalChunk) const
{
    const std::int64_t loopIndex = globalChunk / chunksPerLoop();
    const std::size_t c = static_cast<std::size_t>(globalChunk % chunksPerLoop());
    const std::size_t begin = m_chunkStarts[c] * packetSize;
    std::string out = m_data.substr(begin, static_cast<std::size_t>(chunkSize(globalChunk)));
    const std::int64_t shift = loopIndex * m_loopTicks;
    auto* data = reinterpret_cast<unsigned char*>(out.data());
    for (std::size_t at = 0; at + packetSize <= out.size(); at += packetSize) {
        unsigned char* p = data + at;
        const int pid = pidOf(p);
        // Each loop adds this PID's packet count to its counters, which keeps them continuous.
        if (payloadOffset(p) < packetSize) {
            const auto packets = m_payloadPackets.find(pid);
            const std::int64_t step = packets == m_payloadPackets.end() ? 0 : packets->second;
            // A counter of 14 with 37 payload packets per loop becomes (14 + 37) % 16 = 3 in loop
            // 1.
            p[3] = static_cast<unsigned char>((p[3] & 0xF0) | ((p[3] & 0x0F) + loopIndex * step) % 16);
        }
        if (shift == 0)
            continue;
        // The PCR needs the flags byte plus six bytes, hence a length of at least 7. Moving by
        // whole 90 kHz ticks changes only its 33-bit base; the 27 MHz extension in the low bits
        // stays.
        if ((p[3] & 0x20) && p[4] >= 7 && (p[5] & 0x10)) {
            unsigned char* pcr = p + 6;
            std::int64_t value = (static_cast<std::int64_t>(pcr[0]) << 25) | (pcr[1] << 17) | (pcr[2] << 9) |
                                 (pcr[3] << 1) | (pcr[4] >> 7);
            value = (value + shift) % wrap;
            pcr[0] = static_cast<unsigned char>(value >> 25);
            pcr[1] = static_cast<unsigned char>(value >> 17);
            pcr[2] = static_cast<unsigned char>(value >> 9);
            pcr[3] = static_cast<unsigned char>(value >> 1);
            pcr[4] = static_cast<unsigned char>((pcr[4] & 0x7F) | ((value & 1) << 7));
        }
        unsigned char *pts, *dts;
        pesTimestamps(p, pts, dts);
        if (pts)
            writeTimestamp(pts, readTimestamp(pts) + shift);
        if (dts)
            writeTimestamp(dts, readTimestamp(dts) + shift);
    }
    return out;
}
