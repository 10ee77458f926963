#pragma once

// A PulseAudio server of the program's own with a null sink, in a private folder, for the
// sound outputs' tests and benchmarks. Starting it points PULSE_SERVER at it; the destructor
// stops it and removes the folder.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

class pulse_server {
public:
    // False when the server is not installed or does not answer within 10 s.
    bool start()
    {
        namespace fs = std::filesystem;
        folder_ = fs::temp_directory_path() / ("brindlemoor_pulse_" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "home");
        std::string socket = (folder_ / "native").string();
        std::string home = "HOME=" + (folder_ / "home").string();
        std::string runtime = "XDG_RUNTIME_DIR=" + folder_.string();
        std::string pulse_runtime = "PULSE_RUNTIME_PATH=" + folder_.string();
        std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket;
        const char* argv[] = {"pulseaudio", "--daemonize=no", "--system=false", "--exit-idle-time=-1", "-n",
                              "--use-pid-file=false", "--log-level=error", "-L",
                              "module-null-sink sink_name=null_sink", "-L", protocol.c_str(), nullptr};
        const char* envp[] = {home.c_str(), runtime.c_str(), pulse_runtime.c_str(), "PATH=/usr/bin:/bin", nullptr};
        // The server ends with the program, also when the program ends without its destructors.
        pid_t parent = getpid();
        pid_ = fork();
        if (pid_ < 0) {
            pid_ = 0;
            return false;
        }
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            execvpe("pulseaudio", const_cast<char**>(argv), const_cast<char**>(envp));
            _exit(127);
        }
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        for (int i = 0; i < 100; ++i) {
            if (std::system("pactl info > /dev/null 2>&1") == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    ~pulse_server()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        unsetenv("PULSE_SERVER");
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }

private:
    pid_t pid_ = 0;
    std::filesystem::path folder_;
};
