#pragma once

#include <cstdint>

// A small seeded generator (xorshift), so every run draws the same pictures and sounds.
class random_sequence {
public:
    explicit random_sequence(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull | 1) {}

    std::uint64_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Uniform in [lo, hi).
    double uniform(double lo, double hi) { return lo + (hi - lo) * ((next() >> 11) * 0x1.0p-53); }
    unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }

private:
    std::uint64_t state_;
};
