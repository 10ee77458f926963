// Play as the game runs it, in-process on SDL's dummy video driver with the silent sound
// driver and a clock that only the benchmark moves, on the play tests' package of short holes.
//
// play_frame     one frame while the ball rolls and the view scrolls after it: the frame
//                clock's callbacks (ball, sprites, view, power bar) and the composition of
//                the screen, the latter also reported alone as compose_ms (goal: at most 2 ms),
//                the callbacks as timers_ms; the rest is the headless driver's presentation.
// course_9_holes a 9-hole course from "Start playing" to the course end screen, every hole
//                holed with one full stroke, banner and score sheet dismissed as soon as they
//                are still: holes per second of processor time, no real time waited.
#include <benchmark/benchmark.h>

#include <mikmod.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "f_clock_platform.h"
#include "f_display.h"
#include "f_event.h"
#include "f_process_platform.h"
#include "f_resource_package.h"
#include "f_sound.h"
#include "f_timer.h"
#include "f_window.h"
#include "g_commands.h"
#include "g_game.h"
#include "play_package.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr int frame_ms = 20;
constexpr int full_swing_ticks = 31;

std::uint32_t now = 1000;
std::uint32_t fake_clock()
{
    return now;
}

void register_silent_driver()
{
    MikMod_RegisterDriver(&drv_nos);
}

// The game on its own package (course A hole 1 replaced as given), ticked by hand.
class session {
public:
    explicit session(const std::map<std::string, std::string>& overrides = {})
    {
        folder_ = fs::temp_directory_path() / ("brindlemoor_bench_play_" + std::to_string(getpid()));
        play_package::write(fs::path(BRINDLEMOOR_BUILD_DIR) / "data.gpk", folder_ / "data", overrides);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        previous_ = fs::current_path();
        fs::current_path(folder_ / "data");
        f_sound_platform::set_driver_setup(&register_silent_driver, "");
        set_tick_source(&fake_clock);
        game_ = new g_game;
        settle();
    }

    ~session()
    {
        delete game_;
        while (f_resource_package* p = resource_providers().first_element()) {
            resource_providers().remove(p);
            delete p;
        }
        set_tick_source(nullptr);
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    static void deliver()
    {
        int code;
        handle_pending_messages(&code);
    }

    static void tick(int ms = frame_ms)
    {
        now += static_cast<std::uint32_t>(ms);
        deliver();
    }

    // Until nothing moves and nothing is posted.
    static void settle()
    {
        for (int i = 0; i < 200; ++i) {
            deliver();
            if (f_window::running_animations() == 0)
                return;
            tick(100);
        }
    }

    static void command(int number)
    {
        game_display->post_command(number);
        deliver();
        settle();
    }

    // Holds the button for held ticks where the pointer is, then releases it.
    static void strike(int held)
    {
        f_window::dispatch({event_button_down, 400, 300, 0});
        for (int i = 0; i < held; ++i)
            tick();
        f_window::dispatch({event_button_up, 400, 300, 0});
        deliver();
    }

private:
    fs::path folder_, previous_;
    g_game* game_ = nullptr;
};

void play_frame(benchmark::State& state)
{
    // A long corridor of par 30 whose cup no stroke reaches: the ball rolls a full stroke
    // at a time and the view follows it.
    session s({{"hole1.txt", play_package::corridor(30, 20)}});
    // The menu starts on course A, hole 1: practice it.
    session::command(command_start_practice);
    double compose_seconds = 0, timer_seconds = 0;
    for (auto _ : state) {
        if (g_game::state() != g_state::ball_moving) {
            state.PauseTiming();
            if (g_game::state() != g_state::aiming)
                break;
            session::strike(full_swing_ticks);
            state.ResumeTiming();
        }
        now += frame_ms;
        // The frame as the tick event runs it, with the composition timed apart.
        f_window::begin_update();
        auto timers = clock_type::now();
        run_timers(take_tick_elapsed());
        timer_seconds += std::chrono::duration<double>(clock_type::now() - timers).count();
        f_window::end_update();
        auto start = clock_type::now();
        f_window::end_update();
        compose_seconds += std::chrono::duration<double>(clock_type::now() - start).count();
        f_window::begin_update();
        session::deliver();
    }
    state.counters["compose_ms"] = benchmark::Counter(compose_seconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["timers_ms"] = benchmark::Counter(timer_seconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(play_frame)->Unit(benchmark::kMillisecond);

void course_9_holes(benchmark::State& state)
{
    session s;
    int holes = 0;
    for (auto _ : state) {
        session::command(command_play_course);
        session::command(command_course_a);
        session::command(command_first_nine);
        session::command(command_start_course);
        while (g_game::state() == g_state::aiming) {
            session::strike(full_swing_ticks);
            while (g_game::state() == g_state::ball_moving)
                session::tick();
            session::settle();
            session::command(command_show_score);
            session::command(command_next_hole);
            ++holes;
        }
        if (g_game::state() != g_state::course_end) {
            state.SkipWithError("the course did not reach its end");
            break;
        }
        session::command(command_main_menu);
    }
    state.counters["holes_per_s"] = benchmark::Counter(holes, benchmark::Counter::kIsRate);
}
BENCHMARK(course_9_holes)->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
