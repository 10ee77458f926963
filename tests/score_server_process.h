#pragma once

// The score server program (build/brindlemoor-scores) started on a free port of 127.0.0.1,
// with its log collected from a pipe.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// The server program, started with its log on a pipe that a thread collects.
class server_process {
public:
    server_process(const std::string& database, int posts_per_minute)
    {
        const std::string program = std::string(BRINDLEMOOR_BUILD_DIR) + "/brindlemoor-scores";
        int ends[2];
        // When the pipe cannot be made nothing is started: pid_ stays -1 and port() returns 0.
        if (pipe(ends) != 0)
            return;
        std::string limit = std::to_string(posts_per_minute);
        pid_ = fork();
        if (pid_ == 0) {
            // In the child, standard error becomes the pipe's write end, so everything the server
            // logs reaches the parent's reader.
            dup2(ends[1], 2);
            close(ends[0]);
            close(ends[1]);
            // Port 0 lets the system pick a free port, which the server's log line then reports;
            // 127 is the child's exit status if exec fails.
            execl(program.c_str(), program.c_str(), "--listen", "127.0.0.1:0", "--database",
                  database.c_str(), "--posts-per-minute", limit.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent must drop its own write end, or read() in collect() would never see end of
        // file after the child exits.
        close(ends[1]);
        log_fd_ = ends[0];
        reader_ = std::thread([this] { collect(); });
        // Checks the log every 5 ms; it stops early when the reader reports end of file, since no
        // port line can come after that.
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20); std::chrono::steady_clock::now() < end && port_ == 0;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::lock_guard<std::mutex> guard(lock_);
            std::smatch m;
            static const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
            if (std::regex_search(log_, m, listening))
                port_ = std::stoi(m[1]);
            if (exited_)
                break;
        }
    }

    ~server_process()
    {
        // status_ is set by stop(), so a server already stopped is not signalled or joined twice.
        if (pid_ > 0 && status_ < 0)
            stop();
    }

    int port() const { return port_; }

    // SIGTERM and the exit status.
    int stop()
    {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        reader_.join();
        // Follows the shell convention: a server killed by SIGTERM (15) gives 143, one that exits
        // normally gives its own code.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

    std::string log()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return log_;
    }

    // Log lines of requests (they start with the year).
    std::vector<std::string> request_lines()
    {
        std::vector<std::string> lines;
        std::string text = log();
        std::size_t start = 0;
        // Only newline-terminated lines are examined, so a final partial line is skipped.
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            if (text.compare(start, 2, "20") == 0)
                lines.push_back(text.substr(start, end - start));
        return lines;
    }

private:
    void collect()
    {
        char buffer[4096];
        ssize_t n;
        while ((n = read(log_fd_, buffer, sizeof buffer)) > 0) {
            std::lock_guard<std::mutex> guard(lock_);
            log_.append(buffer, static_cast<std::size_t>(n));
        }
        close(log_fd_);
        std::lock_guard<std::mutex> guard(lock_);
        // Set under the lock so the constructor's wait loop sees it consistently.
        exited_ = true;
    }

    pid_t pid_ = -1;
    int log_fd_ = -1;
    int port_ = 0;
    int status_ = -1;
    bool exited_ = false;
    std::mutex lock_;
    std::string log_;
    std::thread reader_;
};
