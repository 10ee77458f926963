#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <mikmod.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "f_sound.h"
#include "pulse_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int effect_rate = 22050;
constexpr int effect_seconds = 4;

void put(std::string& s, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A file with a 16-bit mono tone of effect_seconds.
fs::path write_long_effect()
{
    std::string data;
    for (int i = 0; i < effect_rate * effect_seconds; ++i)
        put(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::sin(i * 0.1) * 20000)), 2);
    std::string wav = "RIFF";
    put(wav, static_cast<std::uint32_t>(36 + data.size()), 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);
    put(wav, 1, 2);
    put(wav, 1, 2);
    put(wav, effect_rate, 4);
    put(wav, effect_rate * 2, 4);
    put(wav, 2, 2);
    put(wav, 16, 2);
    wav += "data";
    put(wav, static_cast<std::uint32_t>(data.size()), 4);
    fs::path path = fs::temp_directory_path() / ("brindlemoor_long_effect_" + std::to_string(getpid()) + ".wav");
    std::ofstream(path, std::ios::binary) << wav << data;
    return path;
}

// The update thread's processor time so far, in clock ticks, or -1 when it is not found.
long sound_thread_ticks()
{
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "sound")
            continue;
        std::ifstream stat_file(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
        std::size_t close = stat.rfind(')');
        long utime = 0;
        long stime = 0;
        // After the name: the state, then fields 4 to 13, then user and system time.
        if (close == std::string::npos ||
            std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime,
                        &stime) != 2)
            return -1;
        return utime + stime;
    }
    return -1;
}

bool alsa_default_opens()
{
    snd_pcm_t* device = nullptr;
    if (snd_pcm_open(&device, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) != 0)
        return false;
    snd_pcm_close(device);
    return true;
}

struct effect_run {
    bool still_playing;
    double busy_share; // the update thread's processor time over the elapsed time
};

// Plays the long effect on the chosen output for a second, while the game thread sleeps.
effect_run play_for_a_second(const char* alias)
{
    f_sound_platform::choose_driver(alias);
    fs::path effect = write_long_effect();
    effect_run run{};
    {
        f_sound sound(nullptr);
        EXPECT_STREQ(md_driver->Alias, alias);
        sound.load_sample(effect.c_str(), 0);
        int voice = sound.play_sample(0);
        EXPECT_GE(voice, 0);
        long ticks_before = sound_thread_ticks();
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        long ticks_after = sound_thread_ticks();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.still_playing = !Voice_Stopped(static_cast<SBYTE>(voice));
        run.busy_share = static_cast<double>(ticks_after - ticks_before) / sysconf(_SC_CLK_TCK) / elapsed;
        EXPECT_GE(ticks_before, 0);
    }
    f_sound_platform::shut_down();
    f_sound_platform::choose_driver(nullptr);
    fs::remove(effect);
    return run;
}

} // namespace

// With the game's own drivers: a machine without a sound device (as in CI) starts the
// silent driver instead of ending with a fatal message, and everything goes on working.
TEST(sound_device, starts_with_the_first_driver_that_works)
{
    f_sound sound(nullptr);
    ASSERT_NE(md_driver, nullptr);
    const char* alias = md_driver->Alias;
    EXPECT_TRUE(std::strcmp(alias, "pulseaudio") == 0 || std::strcmp(alias, "alsa") == 0 ||
                std::strcmp(alias, "nosound") == 0)
        << alias;
    EXPECT_EQ(md_mixfreq, 44100);
    EXPECT_EQ(md_mode, 0x20F);
    EXPECT_EQ(sound.play_music("missing.xm"), 104);
    sound.load_sample("missing.wav", 0);
    EXPECT_EQ(sound.play_sample(0), -1);
    sound.set_sound(false);
    sound.set_sound(true);
    f_sound_platform::shut_down();
}

// Without a device the sound still keeps its time: a four-second effect is still playing
// after a second, where mixing as fast as the thread can would have finished it.
TEST(sound_device, silent_output_plays_in_real_time)
{
    effect_run run = play_for_a_second("nosound");
    EXPECT_TRUE(run.still_playing);
}

// Against a sound server of the test's own, through PulseAudio and through ALSA's default
// device (which goes to that server): the effect plays in real time, and while the device
// is full the update thread sleeps instead of retrying. Feeding one effect costs well under
// a percent of a core; a thread that retried a full device was busy for a sixth of the
// second and more, even on a loaded machine.
TEST(sound_device, outputs_to_a_sound_server_sleep_while_the_device_is_full)
{
    pulse_server server;
    if (!server.start())
        GTEST_SKIP() << "no PulseAudio server could be started";
    // ALSA decides once per process whether its default device goes to a server; a test that
    // opened it before the server ran would have fixed it to the sound card.
    snd_config_update_free_global();
    for (const char* alias : {"pulseaudio", "alsa"}) {
        if (std::strcmp(alias, "alsa") == 0 && !alsa_default_opens()) {
            ADD_FAILURE() << "ALSA's default device does not go to the server (is ALSA's PulseAudio plugin there?)";
            continue;
        }
        effect_run run = play_for_a_second(alias);
        EXPECT_TRUE(run.still_playing) << alias;
        EXPECT_LT(run.busy_share, 0.05) << alias;
    }
}
