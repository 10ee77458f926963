#pragma once

#include <cstdint>

// Milliseconds of a monotonic clock as a 32-bit count that wraps around.
std::uint32_t tick_count();
// Replaces the clock (tests make tick counts deterministic); null restores the real one.
void set_tick_source(std::uint32_t (*source)());
