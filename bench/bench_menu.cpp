// The menu screen as a player meets it.
//
// menu_frame: one frame of the idle menu (the title background scrolls, so the whole screen
// is composed and handed to the display), in-process on SDL's dummy video driver.
//
// The others run the real game binary and need an X server (run the program under
// xvfb-run -a -s "-screen 0 800x600x24"):
//   start_to_first_frame   process start to the menu's first presented frame (the game's
//                          trace marks it), and the game's processor time until then;
//   idle_menu_cpu          the game's CPU time over 10 s of the idle menu, in % of one core;
//   memory_after_panels    after start and ten panel changes: resident and private memory,
//                          and the part of both held by the GL driver's mapped files.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <mikmod.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

#include "f_event.h"
#include "f_sound.h"
#include "f_window.h"
#include "g_game.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

const char* const game_binary = BRINDLEMOOR_BUILD_DIR "/brindlemoor";

void register_silent_driver()
{
    MikMod_RegisterDriver(&drv_nos);
}

// Sets an environment variable and puts the earlier value back at the end of the scope: the
// games the later benchmarks start inherit the environment, and on SDL's dummy video driver
// they would run without the X server they are meant to be measured on.
class scoped_environment {
public:
    scoped_environment(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        old_ = had_ ? old : "";
        setenv(name, value, 1);
    }
    ~scoped_environment()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    scoped_environment(const scoped_environment&) = delete;
    scoped_environment& operator=(const scoped_environment&) = delete;

private:
    const char* name_;
    bool had_;
    std::string old_;
};

void menu_frame(benchmark::State& state)
{
    scoped_environment driver("SDL_VIDEODRIVER", "dummy");
    fs::path config = fs::temp_directory_path() / ("brindlemoor_bench_" + std::to_string(getpid()));
    scoped_environment config_home("XDG_CONFIG_HOME", config.c_str());
    fs::path previous = fs::current_path();
    fs::current_path(BRINDLEMOOR_BUILD_DIR);
    f_sound_platform::set_driver_setup(&register_silent_driver, "");
    auto* game = new g_game;
    // Past the menu's rise: from here on every frame only scrolls the background.
    for (int i = 0; i < 60; ++i)
        f_window::dispatch({event_tick, 0, 0, 20});
    for (auto _ : state)
        f_window::dispatch({event_tick, 0, 0, 20});
    delete game;
    fs::current_path(previous);
    fs::remove_all(config);
}
BENCHMARK(menu_frame)->Unit(benchmark::kMillisecond);

// The real game with its trace on, in a settings folder of its own.
struct running_game {
    pid_t pid = -1;
    std::string trace_path;
    fs::path folder;

    bool start()
    {
        folder = fs::temp_directory_path() / ("brindlemoor_bench_run_" + std::to_string(getpid()));
        fs::create_directories(folder);
        trace_path = (folder / "trace.txt").string();
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("BRINDLEMOOR_TRACE", "1", 1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, trace_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char* argv[] = {const_cast<char*>(game_binary), nullptr};
        int failed = posix_spawn(&pid, game_binary, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        unsetenv("BRINDLEMOOR_TRACE");
        return failed == 0;
    }

    int count(const char* line) const
    {
        std::ifstream in(trace_path);
        std::string l;
        int n = 0;
        while (std::getline(in, l))
            n += l == line ? 1 : 0;
        return n;
    }

    // Polls the trace every millisecond until it holds the line n times.
    bool wait_for(const char* line, int n = 1, int timeout_ms = 20000) const
    {
        auto end = clock_type::now() + std::chrono::milliseconds(timeout_ms);
        while (clock_type::now() < end) {
            if (count(line) >= n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // User and system time in clock ticks.
    long long cpu_ticks() const
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string f;
        long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14)
                utime = std::atoll(f.c_str());
            if (i == 15)
                stime = std::atoll(f.c_str());
        }
        return utime + stime;
    }

    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status;
            waitpid(pid, &status, 0);
        }
        pid = -1;
        fs::remove_all(folder);
    }

    ~running_game() { stop(); }
};

bool have_x_server(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X server: run under xvfb-run -a -s \"-screen 0 800x600x24\"");
        return false;
    }
    return true;
}

void start_to_first_frame(benchmark::State& state)
{
    if (!have_x_server(state))
        return;
    for (auto _ : state) {
        running_game game;
        auto begin = clock_type::now();
        if (!game.start() || !game.wait_for("frame: first")) {
            state.SkipWithError("the game did not start");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(clock_type::now() - begin).count());
        // The game's own processor time to that frame: what the start costs on a machine
        // that does nothing else.
        state.counters["game_cpu_ms"] = 1000.0 * static_cast<double>(game.cpu_ticks()) / sysconf(_SC_CLK_TCK);
    }
}
BENCHMARK(start_to_first_frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void idle_menu_cpu(benchmark::State& state)
{
    if (!have_x_server(state))
        return;
    for (auto _ : state) {
        running_game game;
        if (!game.start() || !game.wait_for("frame: first")) {
            state.SkipWithError("the game did not start");
            return;
        }
        // The menu has risen after 700 ms.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        long long before = game.cpu_ticks();
        auto begin = clock_type::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        long long used = game.cpu_ticks() - before;
        double seconds = std::chrono::duration<double>(clock_type::now() - begin).count();
        state.SetIterationTime(seconds);
        state.counters["cpu_percent"] = 100.0 * static_cast<double>(used) / sysconf(_SC_CLK_TCK) / seconds;
    }
}
BENCHMARK(idle_menu_cpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void click(const std::string& window, int x, int y)
{
    std::string command = "xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
                          std::to_string(y) + " click 1";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "xdotool failed\n");
}

// The visible window of the given game process: a window of an earlier run that the server
// has not yet removed would make every click fail.
std::string game_window(int pid)
{
    std::string command =
        "xdotool search --onlyvisible --pid " + std::to_string(pid) + " --name '^Brindlemoor$' 2>/dev/null | head -n1";
    std::FILE* p = popen(command.c_str(), "r");
    char line[64] = {};
    if (p != nullptr) {
        if (std::fgets(line, sizeof line, p) == nullptr)
            line[0] = 0;
        pclose(p);
    }
    line[std::strcspn(line, "\n")] = 0;
    return line;
}

// Whether a mapped file belongs to the GL driver (Mesa's loaders, its DRI driver, LLVM).
bool gl_driver_file(const std::string& path)
{
    for (const char* part : {"/dri/", "libGL", "libEGL", "libglapi", "libgallium", "libLLVM", "mesa", "libdrm"})
        if (path.find(part) != std::string::npos)
            return true;
    return false;
}

void memory_after_panels(benchmark::State& state)
{
    if (!have_x_server(state))
        return;
    // Ten panel changes: main menu to 4, back, 5, back, 8, back, 4, 1, 2, 4.
    const int clicks[][2] = {{400, 398}, {400, 494}, {400, 446}, {400, 522 + 20}, {400, 494},
                             {400, 546}, {400, 398}, {400, 398}, {400, 498}, {400, 498}};
    for (auto _ : state) {
        running_game game;
        if (!game.start() || !game.wait_for("frame: first")) {
            state.SkipWithError("the game did not start");
            return;
        }
        std::string window = game_window(game.pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        for (auto& c : clicks) {
            click(window, c[0], c[1]);
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        }
        if (game.count("panel: 0") + game.count("panel: 4") + game.count("panel: 5") + game.count("panel: 8") +
                game.count("panel: 1") + game.count("panel: 2") !=
            11) {
            state.SkipWithError("the clicks did not make ten panel changes");
            return;
        }
        std::ifstream in("/proc/" + std::to_string(game.pid) + "/smaps");
        std::string line, path;
        double rss = 0, private_kb = 0, gl_rss = 0, gl_private = 0;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string first;
            fields >> first;
            if (first.find(':') == std::string::npos || first.find('-') != std::string::npos) {
                // A mapping's first line: address range, then five fields, then the path.
                std::string skip;
                for (int i = 0; i < 4 && fields >> skip; ++i) {
                }
                std::getline(fields, path);
                path.erase(0, path.find_first_not_of(' '));
                continue;
            }
            double kb = 0;
            fields >> kb;
            bool gl = gl_driver_file(path);
            if (first == "Rss:") {
                rss += kb;
                gl_rss += gl ? kb : 0;
            } else if (first == "Private_Clean:" || first == "Private_Dirty:") {
                private_kb += kb;
                gl_private += gl ? kb : 0;
            }
        }
        state.SetIterationTime(1);
        state.counters["rss_MB"] = rss / 1024;
        state.counters["private_MB"] = private_kb / 1024;
        state.counters["gl_driver_rss_MB"] = gl_rss / 1024;
        state.counters["gl_driver_private_MB"] = gl_private / 1024;
        state.counters["rss_without_gl_MB"] = (rss - gl_rss) / 1024;
        state.counters["private_without_gl_MB"] = (private_kb - gl_private) / 1024;
    }
}
BENCHMARK(memory_after_panels)->UseManualTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
