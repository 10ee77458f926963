#pragma once

#include <cstddef>
#include <cstdint>

class f_display_platform;

// The program's own file name (at most size - 1 characters, always terminated).
void module_file_name(char* buffer, std::size_t size);
// The current directory (empty on failure) and a change of it (failure ignored by callers).
void current_directory(char* buffer, std::size_t size);
bool change_directory(const char* path);

// Runs the platform message loop until the quit message; returns its code.
int run_message_loop();
// Handles the messages already queued (and a tick that is due) without waiting, as one
// batch of the loop; returns true and sets code when the quit message was among them.
bool handle_pending_messages(int* code);
// Posts the quit message with code; safe from any thread.
void request_quit(int code);

// The window whose display receives the loop's messages and ticks (null: none).
void set_message_window(f_display_platform* display);

// The frame clock's timer: a deadline of the message loop, period milliseconds from now;
// setting it again restarts the period. When it passes the loop delivers a tick message.
void set_platform_timer(int period);
void stop_platform_timer();
bool platform_timer_running();

// Messages the program posts to itself.
enum class posted_message { quit, command, app, timer };
// The platform event type that carries them.
std::uint32_t posted_message_type(posted_message which);
constexpr int frame_timer_id = 101;
