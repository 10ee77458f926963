#include "f_sound_output_silent.h"

#include <mikmod.h>

#include <cerrno>
#include <new>

namespace {

constexpr int chunk_ms = 20;
constexpr long nanoseconds_per_second = 1000000000L;
constexpr long nanoseconds_per_ms = 1000000L;
// Behind by more than this (the output was off, the machine stalled): the clock starts again
// instead of mixing the missed time at once.
constexpr long resync_ms = 200;

long milliseconds_between(const timespec& from, const timespec& to)
{
    return (to.tv_sec - from.tv_sec) * 1000 + (to.tv_nsec - from.tv_nsec) / nanoseconds_per_ms;
}

} // namespace

MDRIVER sound_output_silent = f_sound_output::make_driver("Silent output", "nosound", f_sound_output_silent::create);

int f_sound_output_silent::create()
{
    return start(new (std::nothrow) f_sound_output_silent);
}

bool f_sound_output_silent::open(int rate)
{
    rate_ = rate;
    chunk_frames_ = rate * chunk_ms / 1000;
    clock_gettime(CLOCK_MONOTONIC, &due_);
    return true;
}

bool f_sound_output_silent::wait_for_room()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (milliseconds_between(due_, now) > resync_ms)
        due_ = now;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due_, nullptr) == EINTR) {
    }
    return true;
}

// The next chunk is due when this one would have been played.
void f_sound_output_silent::write(const short*, int count)
{
    due_.tv_nsec += static_cast<long>(count) * nanoseconds_per_second / rate_;
    due_.tv_sec += due_.tv_nsec / nanoseconds_per_second;
    due_.tv_nsec %= nanoseconds_per_second;
}
