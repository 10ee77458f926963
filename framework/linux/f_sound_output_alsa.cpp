#include "f_sound_output_alsa.h"

#include <alsa/asoundlib.h>
#include <mikmod.h>

#include <cerrno>
#include <new>

namespace {

constexpr unsigned period_us = 10000;
constexpr unsigned buffer_us = 50000;
constexpr int output_channels = 2;
// Longest sleep in the device's poll before the thread looks at the device again.
constexpr int poll_timeout_ms = 100;
// A write that the device keeps refusing is dropped after this many sleeps.
constexpr int write_attempts = 4;

void silent_alsa_error(const char*, int, const char*, int, const char*, ...) {}

} // namespace

MDRIVER sound_output_alsa = f_sound_output::make_driver("ALSA", "alsa", f_sound_output_alsa::create);

int f_sound_output_alsa::create()
{
    return start(new (std::nothrow) f_sound_output_alsa);
}

f_sound_output_alsa::~f_sound_output_alsa()
{
    if (device_ != nullptr)
        snd_pcm_close(device_);
}

bool f_sound_output_alsa::open(int rate)
{
    // Without a sound card the library would print its complaints: the silent output follows.
    snd_lib_error_set_handler(silent_alsa_error);
    bool opened = snd_pcm_open(&device_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) == 0;
    snd_lib_error_set_handler(nullptr);
    if (!opened) {
        device_ = nullptr;
        return false;
    }
    snd_pcm_hw_params_t* hardware = nullptr;
    snd_pcm_sw_params_t* software = nullptr;
    snd_pcm_hw_params_alloca(&hardware);
    snd_pcm_sw_params_alloca(&software);
    unsigned actual_rate = static_cast<unsigned>(rate);
    unsigned period_time = period_us;
    unsigned buffer_time = buffer_us;
    snd_pcm_uframes_t period = 0;
    snd_pcm_uframes_t buffer = 0;
    if (snd_pcm_hw_params_any(device_, hardware) < 0 ||
        snd_pcm_hw_params_set_access(device_, hardware, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(device_, hardware, SND_PCM_FORMAT_S16) < 0 ||
        snd_pcm_hw_params_set_channels(device_, hardware, output_channels) < 0 ||
        snd_pcm_hw_params_set_rate_near(device_, hardware, &actual_rate, nullptr) < 0 ||
        snd_pcm_hw_params_set_buffer_time_near(device_, hardware, &buffer_time, nullptr) < 0 ||
        snd_pcm_hw_params_set_period_time_near(device_, hardware, &period_time, nullptr) < 0 ||
        snd_pcm_hw_params(device_, hardware) < 0 || snd_pcm_hw_params_get_period_size(hardware, &period, nullptr) < 0 ||
        snd_pcm_hw_params_get_buffer_size(hardware, &buffer) < 0 || period == 0 || buffer < period)
        return false;
    // Playback starts once two periods are there and the thread wakes for every period of room.
    if (snd_pcm_sw_params_current(device_, software) < 0 ||
        snd_pcm_sw_params_set_start_threshold(device_, software, buffer < 2 * period ? buffer : 2 * period) < 0 ||
        snd_pcm_sw_params_set_avail_min(device_, software, period) < 0 || snd_pcm_sw_params(device_, software) < 0)
        return false;
    rate_ = static_cast<int>(actual_rate);
    chunk_frames_ = static_cast<int>(period);
    return true;
}

bool f_sound_output_alsa::recover(long error)
{
    return snd_pcm_recover(device_, static_cast<int>(error), 1) == 0;
}

bool f_sound_output_alsa::wait_for_room()
{
    for (int attempt = 0; attempt < write_attempts; ++attempt) {
        snd_pcm_sframes_t room = snd_pcm_avail_update(device_);
        if (room < 0) {
            if (!recover(room))
                return false;
            continue;
        }
        if (room >= chunk_frames_)
            return true;
        int woken = snd_pcm_wait(device_, poll_timeout_ms);
        if (woken < 0 && !recover(woken))
            return false;
    }
    // The device took nothing for a while (a stalled server): the update goes ahead, and the
    // write drops what finds no room.
    return true;
}

void f_sound_output_alsa::write(const short* frames, int count)
{
    int done = 0;
    for (int attempt = 0; done < count && attempt < write_attempts; ++attempt) {
        snd_pcm_sframes_t written = snd_pcm_writei(device_, frames + done * output_channels,
                                                   static_cast<snd_pcm_uframes_t>(count - done));
        if (written == -EAGAIN)
            snd_pcm_wait(device_, poll_timeout_ms);
        else if (written < 0 && !recover(written))
            return;
        else if (written > 0)
            done += static_cast<int>(written);
    }
}
