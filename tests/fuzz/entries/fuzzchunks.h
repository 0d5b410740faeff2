#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

// Deterministic chunk boundaries for one input: the same bytes always give the same cuts, so a kept
// input replays exactly, while every mutation of the input also moves the cuts.
class FuzzChunks
{
public:
    explicit FuzzChunks(std::span<const std::uint8_t> input, std::uint64_t salt = 0)
    {
        std::uint64_t h = 1469598103934665603ULL ^ salt;
        for (std::uint8_t b : input)
            h = (h ^ b) * 1099511628211ULL;
        m_state = h ^ (input.size() * 0x9E3779B97F4A7C15ULL);
    }

    std::uint64_t next()
    {
        // splitmix64
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Sizes from 1 to maxChunk (small ones more often) that add up to `total`.
    std::vector<std::size_t> sizes(std::size_t total, std::size_t maxChunk)
    {
        std::vector<std::size_t> out;
        while (total > 0) {
            const std::size_t limit = (next() & 3) == 0 ? maxChunk : 8;
            const std::size_t n = std::min<std::size_t>(total, 1 + next() % limit);
            out.push_back(n);
            total -= n;
        }
        return out;
    }

private:
    std::uint64_t m_state = 0;
};
