/*
 * Gives millisecond ticks from a replaceable source and falls back to the monotonic clock when
 * none is set.
 */
#include "f_clock_platform.h"

#include <time.h>

namespace {

std::uint32_t (*tick_source)() = nullptr;

} // namespace

std::uint32_t tick_count()
{
    if (tick_source != nullptr)
        return tick_source();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Computed in 64 bits, then cut to 32, so the count wraps from 4294967295 to 0 about every
    // 49.7 days.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

void set_tick_source(std::uint32_t (*source)())
{
    tick_source = source;
}
