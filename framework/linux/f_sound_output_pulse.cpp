#include "f_sound_output_pulse.h"

#include <mikmod.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <time.h>

#include <new>

namespace {

// Mixed per update; the lead is what the server holds (its buffer and the sink's) when the
// next chunk is mixed. The server is asked for a latency a chunk longer than the lead, so a
// write never waits; it splits that between the sink and the stream's buffer, and starts
// the stream once the buffer is full.
constexpr int chunk_ms = 5;
constexpr int lead_ms = 25;
constexpr int server_buffer_ms = 30;
constexpr int microseconds_per_ms = 1000;
constexpr int bytes_per_frame = 4;

uint32_t bytes_for(int milliseconds, int rate)
{
    return static_cast<uint32_t>(rate / 1000 * milliseconds * bytes_per_frame);
}

void sleep_microseconds(pa_usec_t microseconds)
{
    timespec pause{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000};
    nanosleep(&pause, nullptr);
}

} // namespace

MDRIVER sound_output_pulse = f_sound_output::make_driver("PulseAudio", "pulseaudio", f_sound_output_pulse::create);

int f_sound_output_pulse::create()
{
    return start(new (std::nothrow) f_sound_output_pulse);
}

f_sound_output_pulse::~f_sound_output_pulse()
{
    if (stream_ != nullptr)
        pa_simple_free(stream_);
}

bool f_sound_output_pulse::open(int rate)
{
    pa_sample_spec format{};
    format.format = PA_SAMPLE_S16NE;
    format.rate = static_cast<uint32_t>(rate);
    format.channels = 2;
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<uint32_t>(-1);
    buffer.tlength = bytes_for(server_buffer_ms, rate);
    buffer.prebuf = static_cast<uint32_t>(-1);
    buffer.minreq = bytes_for(chunk_ms, rate);
    buffer.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    stream_ = pa_simple_new(nullptr, "Brindlemoor", PA_STREAM_PLAYBACK, nullptr, "Music and effects", &format,
                            nullptr, &buffer, &error);
    if (stream_ == nullptr)
        return false;
    rate_ = rate;
    chunk_frames_ = rate * chunk_ms / 1000;
    return true;
}

bool f_sound_output_pulse::wait_for_room()
{
    int error = 0;
    pa_usec_t lead = static_cast<pa_usec_t>(lead_ms) * microseconds_per_ms;
    pa_usec_t held = pa_simple_get_latency(stream_, &error);
    if (held == static_cast<pa_usec_t>(-1))
        return false;
    if (held > lead)
        sleep_microseconds(held - lead);
    return true;
}

void f_sound_output_pulse::write(const short* frames, int count)
{
    int error = 0;
    pa_simple_write(stream_, frames, static_cast<size_t>(count) * bytes_per_frame, &error);
}
