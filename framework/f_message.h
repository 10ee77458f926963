#pragma once

class f_display_platform;

// Every fixed text of the game by index; formats follow printf rules.
const char* message_text(int index);
constexpr int message_count = 109;

// Set on the way to the end of the process: the display then drops input and ticks.
extern volatile unsigned char input_blocked;
// The game window as the platform knows it; null until the display exists.
extern void* main_window_handle;

// An information box owned by the display's window; the game goes on afterwards.
int show_info(f_display_platform* display, const char* format, ...) __attribute__((format(printf, 2, 3)));
// An error box owned by the display's window, then the end of the process with exit code 0.
[[noreturn]] void fatal_error(f_display_platform* display, int index, ...);
// As fatal_error, owned by the main window (which may not exist yet), with the warning icon.
[[noreturn]] void fatal_error_main(int index, ...);
// A broken invariant: the report dialog with a stack trace, then the end of the process.
[[noreturn]] void assertion_failed(const char* file, int line);

#define F_ASSERT(condition) \
    do { \
        if (!(condition)) \
            assertion_failed(__FILE__, __LINE__); \
    } while (0)
