#pragma once

// One line on standard error per state change and per command the game acts on, for checks
// of the running program from outside. Written only when the environment variable
// BRINDLEMOOR_TRACE is set to something other than "0".
class g_trace {
public:
    // Reads the variable; the game calls it when it starts.
    static void start();
    static bool enabled() { return enabled_; }
    static void line(const char* format, ...) __attribute__((format(printf, 1, 2)));

private:
    static bool enabled_;
};
