#pragma once

#include <cstdint>
#include <string_view>

// A small deterministic random source (splitmix64): the same seed, stream and index always give the
// same sequence, so any item of a listing can be made on its own without generating the ones before.
class Rng
{
public:
    Rng(std::uint64_t seed, std::uint64_t stream, std::uint64_t index)
        : m_state(mix(seed ^ mix(stream * 0x9E3779B97F4A7C15ull + index)))
    {
    }

    std::uint64_t next()
    {
        m_state += 0x9E3779B97F4A7C15ull;
        return mix(m_state);
    }

    // 0 .. n-1; n must be above 0.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    double unit() { return static_cast<double>(next() >> 11) / static_cast<double>(1ull << 53); }

    template <typename List> const auto& pick(const List& list)
    {
        return list[static_cast<std::size_t>(below(static_cast<int>(std::size(list))))];
    }

    static std::uint64_t hash(std::string_view text)
    {
        std::uint64_t h = 1469598103934665603ull;
        for (unsigned char c : text) {
            h ^= c;
            h *= 1099511628211ull;
        }
        return h;
    }

private:
    static std::uint64_t mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t m_state;
};
