/*
 * Keeps every fixed text of the program in one table indexed by id and builds message boxes from
 * it. message_text looks up a text by its index. show_info formats into 256 bytes and shows an
 * information box, after which the game goes on. fatal_error and fatal_error_main both go through
 * fatal_box, which sets input_blocked, formats the table text into 1024 bytes, shows it under
 * title 13 and exits. assertion_failed builds a stack trace, fills text 0 with the module's last
 * path component, the line and the trace, shows the report and exits the same way.
 */
#include "f_message.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "f_crash_handler_platform.h"
#include "f_message_box_platform.h"
#include "f_path.h"

namespace {

// An entry's position is its id, so inserting or removing one shifts every later id. Empty entries
// are ids with no text. Entries with %d, %s or %llx fields are formats, and the arguments passed
// with their id must match those fields.
const char* const messages[message_count] = {
    /* 0 */ "Assertion failed in Brindlemoor version 1.5.1.\r\nPlease contact support with this information.\r\n\r\nModule:\t%s\r\nLine:\t%d\r\n\r\nStack trace:\r\n%s",
    /* 1 */ "Out of memory.\nPlease close other applications and try again.",
    /* 2 */ "Error starting DirectDraw.\nPlease install DirectX 5.0 or better and restart this product.",
    /* 3 */ "DirectDraw error 0x%08x.\nPlease make sure DirectX 5.0 or better is installed.\nAlso try closing other applications and restarting the game.",
    /* 4 */ "Internal error initializing sound library.\nPlease contact support for Brindlemoor",
    /* 5 */ "%s not found.\nPlease re-install Brindlemoor and try again.",
    /* 6 */ "Unsupported pixel format (%d)",
    /* 7 */ "Unsupported image format: %d bits",
    /* 8 */ "%s is corrupted\nPlease re-install Brindlemoor and try again.",
    /* 9 */ "",
    /* 10 */ "Brindlemoor version 1.5.1 terminated due to an internal error.\r\nPlease contact support with this information.\r\n\r\nException:\t0x%08x (%s)\r\nParameters:\t0x%016llx 0x%016llx\r\n\r\nStack trace:\r\n%s",
    /* 11 */ "&E-mail to support...",
    /* 12 */ "&Quit",
    /* 13 */ "Brindlemoor error",
    /* 14 */ "Brindlemoor error report",
    /* 15 */ "",
    /* 16 */ "Brindlemoor",
    /* 17 */ "", /* 18 */ "", /* 19 */ "",
    /* 20 */ "Practice hole",
    /* 21 */ "Play course",
    /* 22 */ "",
    /* 23 */ "Credits",
    /* 24 */ "Exit game",
    /* 25 */ "Hole %d",
    /* 26 */ "Holes 1-9",
    /* 27 */ "Holes 10-18",
    /* 28 */ "Practice hole",
    /* 29 */ "First 9 holes",
    /* 30 */ "Last 9 holes",
    /* 31 */ "18 holes",
    /* 32 */ "Course A",
    /* 33 */ "Course B",
    /* 34 */ "Random course",
    /* 35 */ "Enter your name",
    /* 36 */ "Character",
    /* 37 */ "Male",
    /* 38 */ "Female",
    /* 39 */ "Ball",
    /* 40 */ "Normal",
    /* 41 */ "Light",
    /* 42 */ "Heavy",
    /* 43 */ "Start playing",
    /* 44 */ "Programmed by",
    /* 45 */ "Tamsin Harrowgate",
    /* 46 */ "Graphics and design by",
    /* 47 */ "Odile Fenwick",
    /* 48 */ "Music by",
    /* 49 */ "Barnaby Quillon",
    /* 50 */ "Version 1.5.1", /* 51 */ "",
    /* 52 */ "Par %d",
    /* 53 */ "Strokes %d",
    /* 54 */ "Hole %d",
    /* 55 */ "Score",
    /* 56 */ "Next hole",
    /* 57 */ "Finish",
    /* 58 */ "Stop playing course?",
    /* 59 */ "Play",
    /* 60 */ "",
    /* 61 */ "Congratulations!\n\nYou just completed the par %d course. Your\nfinal score is %d.\n\nPublish your score sheet on %s\nand share your score with players from all\naround the world!\n\nOnly your player name and score will be displayed.",
    /* 62 */ "Publish score",
    /* 63 */ "Main menu",
    /* 64 */ "Hole in one!",
    /* 65 */ "Albatross!",
    /* 66 */ "Eagle!",
    /* 67 */ "Birdie!",
    /* 68 */ "Par!",
    /* 69 */ "Bogey",
    /* 70 */ "Double bogey",
    /* 71 */ "Triple bogey",
    /* 72 */ "Quadruple bogey",
    /* 73 */ "Quintuple bogey",
    /* 74 */ "Too many strokes",
    /* 75 */ "Condor!",
    /* 76 */ "Score sheet",
    /* 77 */ "Hole",
    /* 78 */ "Par",
    /* 79 */ "Strokes",
    /* 80 */ "Score",
    /* 81 */ "Total",
    /* 82 */ "", /* 83 */ "", /* 84 */ "", /* 85 */ "", /* 86 */ "", /* 87 */ "", /* 88 */ "", /* 89 */ "",
    /* 90 */ "Publishing...",
    /* 91 */ "Published at %s/brindlemoor",
    /* 92 */ "Failed to connect. You may need to dial up.",
    /* 93 */ "Failed to send score to server.",
    /* 94 */ "",
    /* 95 */ "Server failure. Please try again soon.",
    /* 96 */ "Invalid request.",
    /* 97 */ "", /* 98 */ "", /* 99 */ "", /* 100 */ "", /* 101 */ "", /* 102 */ "", /* 103 */ "",
    /* 104 */ "", /* 105 */ "", /* 106 */ "", /* 107 */ "",
    /* 108 */ "Congratulations!\n\nYou just completed the par %d course. Your\nfinal score is %d.",
};

} // namespace

// The volatile qualifier makes every read go to memory, so a reader elsewhere sees the store from
// fatal_box rather than a cached value.
volatile unsigned char input_blocked = 0;
void* main_window_handle = nullptr;

const char* message_text(int index)
{
    // There is no range check here, so index must lie in 0..message_count-1.
    return messages[index];
}

// The display argument is not used. Text longer than 255 characters is cut by vsnprintf, which
// still ends the buffer with a zero byte. The box title is text 16.
int show_info(f_display_platform*, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return show_message_box(message_text(16), text, message_box_icon::information);
}

namespace {

// Formats a message into at most 1023 characters, shows it in an error box and ends the process.
[[noreturn]] void fatal_box(int index, message_box_icon icon, va_list args)
{
    // This is set before the box appears, so input is already being dropped while the box is open.
    input_blocked = 1;
    char text[1024];
    // The table text is the format here, so the caller's arguments must match its fields.
    vsnprintf(text, sizeof text, message_text(index), args);
    show_message_box(message_text(13), text, icon);
    // The exit code is 0 even for an error. std::exit still runs atexit handlers, such as the
    // package cleanup, and the destructors of static objects.
    std::exit(0);
}

} // namespace

// The display pointer is not used. Only the icon distinguishes this from fatal_error_main.
void fatal_error(f_display_platform*, int index, ...)
{
    va_list args;
    va_start(args, index);
    // fatal_box is noreturn, so control never comes back here.
    fatal_box(index, message_box_icon::error, args);
}

void fatal_error_main(int index, ...)
{
    va_list args;
    va_start(args, index);
    fatal_box(index, message_box_icon::warning, args);
}

// This is kept out of line because its own address and frame are what walk_stack is given as the
// place to start.
__attribute__((noinline)) void assertion_failed(const char* file, int line)
{
    char trace[2048];
    // walk_stack is given the size of the buffer, 2048 bytes.
    walk_stack(reinterpret_cast<const void*>(&assertion_failed), __builtin_frame_address(0), trace, sizeof trace);
    char report[2304];
    char name[260];
    // The path is copied because file_name_part takes a writable string, and names over 259
    // characters are cut. For example, "src/framework/f_scene.cpp" is reported as "f_scene.cpp".
    std::snprintf(name, sizeof name, "%s", file);
    std::snprintf(report, sizeof report, message_text(0), file_name_part(name), line, trace);
    show_report(report);
    std::exit(0);
}
