#pragma once

// Runs a piece of code in a forked child whose standard error is captured, for checks that
// end the process (assertions, crash reports, fatal errors).

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

struct child_outcome {
    int status = 0;
    std::string error_output;

    bool exited_with(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool killed_by(int signal_number) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal_number; }
};

// The child runs body with SDL's dummy video driver (so no box is shown) and ends with
// exit code 99 if body returns.
template <class Body>
child_outcome run_in_child(Body body)
{
    std::fflush(nullptr);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        std::abort();
    pid_t child = fork();
    if (child == 0) {
        dup2(pipe_ends[1], 2);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        body();
        std::fflush(nullptr);
        _exit(99);
    }
    close(pipe_ends[1]);
    child_outcome outcome;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
        outcome.error_output.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    waitpid(child, &outcome.status, 0);
    return outcome;
}
