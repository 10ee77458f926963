// How late an effect sounds, and what the sound thread costs.
//
//   bench_sound OUTPUT [SECONDS] [PACKAGE] [trace]
//
// OUTPUT is pulseaudio, alsa or nosound (the game's outputs), or one of them prefixed with
// "library-" for libmikmod's own driver of that kind. Except for the silent ones the program
// starts a PulseAudio server of its own with a null sink (in a private folder, stopped at the
// end); ALSA's default device goes to that server through ALSA's PulseAudio plugin. It plays "ingame.xm"
// from the package (the build's data.gpk by default) with "sndclub.wav" once a second, for
// SECONDS (60 by default; a module of the corpus, looped, where the package has no tune),
// and reports (trace: every latency sample as well):
//   - the stream's buffer latency and the sink's latency as the server reports them, sampled
//     four times a second after a warm-up (see warm_up_ms): their sum plus the wait for the
//     next update is the delay from play_sample to the sink;
//   - the longest time the game thread waited for the library's lock (taken every 5 ms, as a
//     play_sample takes it) and for a play_sample;
//   - the processor time of every thread but the main one (the update thread, the server
//     connection's thread).
#include <mikmod.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "f_resource_package.h"
#include "f_sound.h"
#include "f_sound_output.h"
#include "pulse_server.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr int effect_slot = 1;
constexpr int latency_samples_per_second = 4;
// An idle null sink renders two seconds ahead at a time: a stream that starts then is late
// until that block has played, whatever the stream asks for. Latency is sampled after it.
constexpr int warm_up_ms = 2500;
constexpr int lock_probe_ms = 5;
constexpr double long_wait_ms = 5.0;

const char* const fallback_music = BRINDLEMOOR_CORPUS "/music/openmpt-test.xm";

MDRIVER* chosen_output = nullptr;

void register_chosen_output()
{
    MikMod_RegisterDriver(chosen_output);
}

MDRIVER* output_named(const std::string& name)
{
    if (name == "pulseaudio")
        return &sound_output_pulse;
    if (name == "alsa")
        return &sound_output_alsa;
    if (name == "nosound")
        return &sound_output_silent;
    // The library's own drivers, fed every 20 ms whatever they take, for comparison.
    if (name == "library-pulseaudio")
        return &drv_pulseaudio;
    if (name == "library-alsa")
        return &drv_alsa;
    if (name == "library-nosound")
        return &drv_nos;
    return nullptr;
}

double since_ms(clock_type::time_point start)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

struct latency_sample {
    double buffer_ms;
    double sink_ms;
};

// The first playback stream's buffer and sink latency, from the server's own report.
bool read_latency(latency_sample& sample)
{
    FILE* pipe = popen("pactl list sink-inputs 2>/dev/null", "r");
    if (pipe == nullptr)
        return false;
    bool have_buffer = false;
    bool have_sink = false;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        double usec = 0;
        if (!have_buffer && std::sscanf(line, " Buffer Latency: %lf usec", &usec) == 1) {
            sample.buffer_ms = usec / 1000.0;
            have_buffer = true;
        } else if (!have_sink && std::sscanf(line, " Sink Latency: %lf usec", &usec) == 1) {
            sample.sink_ms = usec / 1000.0;
            have_sink = true;
        }
    }
    pclose(pipe);
    return have_buffer && have_sink;
}

struct figures {
    double minimum;
    double median;
    double p95;
    double maximum;
};

figures summarise(std::vector<double> values)
{
    if (values.empty())
        return {0, 0, 0, 0};
    std::sort(values.begin(), values.end());
    auto at = [&](double share) { return values[static_cast<std::size_t>(share * (values.size() - 1))]; };
    return {values.front(), at(0.5), at(0.95), values.back()};
}

void print_figures(const char* what, const std::vector<double>& values)
{
    figures f = summarise(values);
    std::printf("%-28s min %7.1f  median %7.1f  p95 %7.1f  max %7.1f ms  (%zu samples)\n", what, f.minimum,
                f.median, f.p95, f.maximum, values.size());
}

// Processor time of every thread of the process but the main one, in milliseconds.
void print_thread_times(double wall_ms)
{
    long ticks_per_second = sysconf(_SC_CLK_TCK);
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::string id = task.path().filename().string();
        if (id == std::to_string(getpid()))
            continue;
        std::ifstream stat_file(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
        std::size_t close = stat.rfind(')');
        std::size_t open = stat.find('(');
        if (close == std::string::npos || open == std::string::npos)
            continue;
        std::string name = stat.substr(open + 1, close - open - 1);
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        unsigned long long utime = 0;
        unsigned long long stime = 0;
        // Fields after the name: state is the 3rd of the line; utime and stime the 14th and 15th.
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                utime = std::stoull(field);
            if (i == 15)
                stime = std::stoull(field);
        }
        double cpu_ms = static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(ticks_per_second);
        std::printf("thread %-16s cpu %8.0f ms  (%5.2f %% of one core)\n", name.c_str(), cpu_ms,
                    100.0 * cpu_ms / wall_ms);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || output_named(argv[1]) == nullptr) {
        std::fprintf(stderr, "usage: bench_sound [library-]pulseaudio|alsa|nosound [seconds] [package] [trace]\n");
        return 2;
    }
    std::string output = argv[1];
    int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    std::string package = argc > 3 ? argv[3] : BRINDLEMOOR_BUILD_DIR "/data.gpk";
    bool trace = argc > 4 && std::strcmp(argv[4], "trace") == 0;
    if (add_package(package.c_str()) != result_ok) {
        std::fprintf(stderr, "cannot open the package %s\n", package.c_str());
        return 1;
    }

    pulse_server server;
    bool with_server = output.find("nosound") == std::string::npos;
    if (with_server && !server.start()) {
        std::fprintf(stderr, "the PulseAudio server did not start\n");
        return 1;
    }

    chosen_output = output_named(output);
    f_sound_platform::set_driver_setup(register_chosen_output, "");
    auto start = clock_type::now();
    {
        f_sound sound(nullptr);
        std::printf("output: %s\n", md_driver != nullptr ? md_driver->Name : "none");
        // The game's tune, or a module of the corpus played in a loop where the package has none.
        if (sound.play_music("ingame.xm") != result_ok || !Player_Active()) {
            sound.play_music(fallback_music);
            if (Player_GetModule() != nullptr)
                Player_GetModule()->wrap = 1;
        }
        std::printf("music playing: %s\n", Player_Active() ? "yes" : "no");
        sound.load_sample("sndclub.wav", effect_slot);
        if (!sound.has_sample(effect_slot))
            std::fprintf(stderr, "sndclub.wav did not load\n");

        std::vector<double> buffer_ms, sink_ms, total_ms, lock_wait_ms, play_ms;
        int long_waits = 0;
        auto next_effect = clock_type::now();
        auto next_latency = clock_type::now() + std::chrono::milliseconds(warm_up_ms);
        auto end = clock_type::now() + std::chrono::seconds(seconds);
        while (clock_type::now() < end) {
            auto now = clock_type::now();
            if (now >= next_effect) {
                auto before = clock_type::now();
                sound.play_sample(effect_slot);
                play_ms.push_back(since_ms(before));
                next_effect += std::chrono::seconds(1);
            }
            if (with_server && now >= next_latency) {
                latency_sample sample{};
                if (read_latency(sample)) {
                    buffer_ms.push_back(sample.buffer_ms);
                    sink_ms.push_back(sample.sink_ms);
                    total_ms.push_back(sample.buffer_ms + sample.sink_ms);
                    if (trace)
                        std::printf("%8.0f ms: buffer %6.1f sink %6.1f\n", since_ms(start), sample.buffer_ms,
                                    sample.sink_ms);
                }
                next_latency += std::chrono::milliseconds(1000 / latency_samples_per_second);
            }
            auto before = clock_type::now();
            MikMod_Lock();
            MikMod_Unlock();
            double waited = since_ms(before);
            lock_wait_ms.push_back(waited);
            if (waited > long_wait_ms)
                ++long_waits;
            std::this_thread::sleep_for(std::chrono::milliseconds(lock_probe_ms));
        }
        if (with_server) {
            print_figures("stream buffer latency", buffer_ms);
            print_figures("sink latency", sink_ms);
            print_figures("buffer + sink", total_ms);
        }
        print_figures("game thread: lock wait", lock_wait_ms);
        std::printf("%-28s %d of %zu over %.0f ms\n", "game thread: long waits", long_waits, lock_wait_ms.size(),
                    long_wait_ms);
        print_figures("game thread: play_sample", play_ms);
        print_thread_times(since_ms(start));
        sound.stop_music();
    }
    f_sound_platform::shut_down();
    return 0;
}
